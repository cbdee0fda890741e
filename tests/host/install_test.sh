#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs the whole build tree into a temporary prefix and checks what a
# media centre relies on: the player's run directory as the client expects
# it, the client library with its header and pkg-config file, the host
# programs and the demo. Then builds a host with nothing but the installed
# header and `pkg-config flashclient`, and plays with it and with the
# installed kestu-play.
# Arguments: build-dir libdir player-dir arch c++-compiler pkg-config preloader(0|1)
set -eu
build=$1 libdir=$2 playerdir=$3 arch=$4 cxx=$5 pkgconfig=$6 preloader=$7
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d /tmp/kestu-host-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

case $playerdir in /*) run=$playerdir ;; *) run=$prefix/$playerdir ;; esac
expect() {
  [ -e "$1" ] || { echo "not installed: $1"; find "$prefix" | sort; exit 1; }
}
expect "$run/pagehost-$arch"
expect "$run/drawhook-$arch.so"
expect "$run/xulrunner-$arch/bin"
expect "$run/kestu-demo.js"
[ "$preloader" = 0 ] || expect "$run/preloader.html"
expect "$prefix/$libdir/libflashclient.so"
expect "$prefix/$libdir/pkgconfig/flashclient.pc"
expect "$prefix/include/flashclient.h"
expect "$prefix/bin/kestu-play"
expect "$prefix/bin/kestu-view"
expect "$prefix/share/kestu/demo/index.html"
expect "$prefix/share/kestu/demo/feature.webm"
[ -x "$run/pagehost-$arch" ] || { echo "the player is not executable"; exit 1; }

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
export PKG_CONFIG_LIBDIR="$prefix/$libdir/pkgconfig"
# shellcheck disable=SC2046
"$cxx" -o "$prefix/installed-host" "$here/InstalledHost.cpp" $("$pkgconfig" --cflags --libs flashclient)
LD_LIBRARY_PATH="$prefix/$libdir" "$prefix/installed-host" "$run"

# The installed kestu-play finds the installed player and demo by itself.
out=$("$prefix/bin/kestu-play" --no-keys --seconds 2 --json)
echo "$out" | tail -n 1 | grep -q '"summary":{' || { echo "no summary from the installed kestu-play:"; echo "$out"; exit 1; }
echo "$out" | grep -q '"event":"CANPAUSE 1"' || { echo "the installed demo script did not run:"; echo "$out"; exit 1; }
echo "installed hosts work"
