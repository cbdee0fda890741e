#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs a build tree into a temporary prefix, then builds and runs a host
# against it with nothing but the installed header and `pkg-config flashclient`.
# Arguments: build-dir libdir c++-compiler "c++-flags" pkg-config [emulator]
set -eu
build=$1 libdir=$2 cxx=$3 flags=$4 pkgconfig=$5 emulator=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d /tmp/kestu-install-test-XXXXXX)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" --component flashclient >/dev/null
for f in "$libdir/libflashclient.so" "$libdir/pkgconfig/flashclient.pc" include/flashclient.h; do
  [ -e "$prefix/$f" ] || { echo "not installed: $prefix/$f"; find "$prefix"; exit 1; }
done

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
export PKG_CONFIG_LIBDIR="$prefix/$libdir/pkgconfig"
"$pkgconfig" --exists flashclient
# shellcheck disable=SC2046,SC2086
$cxx $flags -o "$prefix/host" "$here/InstallHost.cpp" $("$pkgconfig" --cflags --libs flashclient)
LD_LIBRARY_PATH="$prefix/$libdir" $emulator "$prefix/host"
