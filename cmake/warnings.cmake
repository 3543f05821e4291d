# Every target links this; warnings are errors.
add_library(tethrin_warnings INTERFACE)
target_compile_options(tethrin_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  -Werror)
