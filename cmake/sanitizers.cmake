# SPDX-License-Identifier: GPL-3.0-or-later
# Every target links this; it is empty unless TETHRIN_SANITIZE names a sanitizer build.
add_library(tethrin_sanitizers INTERFACE)
if(TETHRIN_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(TETHRIN_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT TETHRIN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TETHRIN_SANITIZE must be empty, address or thread")
endif()
if(_san)
  target_compile_options(tethrin_sanitizers INTERFACE ${_san} -g)
  target_link_options(tethrin_sanitizers INTERFACE ${_san})
endif()
