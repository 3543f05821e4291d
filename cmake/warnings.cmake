# SPDX-License-Identifier: GPL-3.0-or-later
# Every target links this. Warnings are errors only where TETHRIN_WERROR asks for it (the
# project's own test builds): another compiler or flags of a distribution may warn of more.
option(TETHRIN_WERROR "Make warnings errors" OFF)
add_library(tethrin_warnings INTERFACE)
target_compile_options(tethrin_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  $<$<BOOL:${TETHRIN_WERROR}>:-Werror>)
