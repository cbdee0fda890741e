# SPDX-License-Identifier: LGPL-2.1-or-later
# The player's run directory, as the client library expects to find it:
#   pagehost-<arch>, drawhook-<arch>.so, xulrunner-<arch>/bin (the engine
#   directory, the player's working directory), and on a 64-bit build the
#   i486 names as links to the native ones, so that a 32-bit host plays too.
# The build tree keeps the same layout in KESTU_RUN_DIR.
set(KESTU_RUN_DIR "${CMAKE_BINARY_DIR}/run" CACHE INTERNAL "The player's run directory in the build tree")
set(KESTU_ENGINE_DIR "xulrunner-${KESTU_ARCH}/bin" CACHE INTERNAL "Engine directory, relative to the run directory")

# Links name to target (both relative to the run directory), in the build
# tree and at installation; nothing on a build whose own names are the i486 ones.
function(kestu_run_directory_link target name)
  if(target STREQUAL name)
    return()
  endif()
  file(MAKE_DIRECTORY "${KESTU_RUN_DIR}")
  file(CREATE_LINK "${target}" "${KESTU_RUN_DIR}/${name}" SYMBOLIC)
  install(CODE "
    set(dir \"${KESTU_PLAYER_DIR}\")
    if(NOT IS_ABSOLUTE \"\${dir}\")
      set(dir \"\${CMAKE_INSTALL_PREFIX}/\${dir}\")
    endif()
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${dir}\")
    file(CREATE_LINK \"${target}\" \"\$ENV{DESTDIR}\${dir}/${name}\" SYMBOLIC)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${dir}/${name} -> ${target}\")
  ")
endfunction()
