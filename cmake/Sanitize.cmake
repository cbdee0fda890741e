# SPDX-License-Identifier: LGPL-2.1-or-later
# The sanitizer tree (`make test-san`, `make fuzz`; build-san/ by default):
# everything it builds runs under AddressSanitizer and UndefinedBehaviorSanitizer
# and carries libFuzzer's coverage instrumentation, and fuzz/ adds one fuzz
# target per parser. It needs clang.
#
# It builds only the folders in KESTU_SANITIZE_SUBSYSTEMS, with their tests:
# the ones that hold the parsers and the small libraries around them (the
# engine and player folders stop after their parser libraries here). The
# rest pulls in WebKitGTK, GTK and V8, which are not built with the
# sanitizers and would only slow this tree down; their tests run in build/. A folder whose parser
# gets a fuzz target moves that parser into a library this tree can build.
# The sanitizer runtime is linked into executables only, so a shared library
# here must not be linked with -z defs (--no-undefined).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KESTU_SANITIZE needs clang: configure with "
                      "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()

# A plain variable, so that a tree configured with an older list follows
# the source.
set(KESTU_SANITIZE_SUBSYSTEMS channel client engine engine/videotap script player wrapper)
set(KESTU_SUBSYSTEMS ${KESTU_SANITIZE_SUBSYSTEMS})

set(KESTU_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# fuzzer-no-link gives the libraries the coverage feedback libFuzzer steers
# by; only the fuzz targets link libFuzzer itself.
add_compile_options(${KESTU_SANITIZE_FLAGS} -fsanitize=fuzzer-no-link)
add_link_options(${KESTU_SANITIZE_FLAGS})
