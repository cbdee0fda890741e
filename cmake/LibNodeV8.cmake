# SPDX-License-Identifier: LGPL-2.1-or-later
# V8 from Debian's libnode, extracted by scripts/fetch-libnode into
# .deps/libnode. Defines the imported target V8::V8 and KESTU_LIBNODE_LIBRARY
# (the shared object to ship beside the player).
set(KESTU_LIBNODE_DIR "${CMAKE_SOURCE_DIR}/.deps/libnode" CACHE PATH "Extracted libnode packages")
set(_libnode_libdir "${KESTU_LIBNODE_DIR}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}")
find_library(KESTU_LIBNODE_LIBRARY NAMES libnode.so.108 node PATHS "${_libnode_libdir}" NO_DEFAULT_PATH)
find_path(KESTU_V8_INCLUDE_DIR v8.h PATHS "${KESTU_LIBNODE_DIR}/usr/include/node" NO_DEFAULT_PATH)
if(NOT KESTU_LIBNODE_LIBRARY OR NOT KESTU_V8_INCLUDE_DIR)
  message(FATAL_ERROR "V8 not found in ${KESTU_LIBNODE_DIR}; run scripts/fetch-libnode (make deps does)")
endif()
add_library(V8::V8 SHARED IMPORTED)
set_target_properties(V8::V8 PROPERTIES
  IMPORTED_LOCATION "${KESTU_LIBNODE_LIBRARY}"
  IMPORTED_SONAME "libnode.so.108"
  INTERFACE_INCLUDE_DIRECTORIES "${KESTU_V8_INCLUDE_DIR}")
