#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# gst-inspect-1.0 finds kestusrc, and shows every property, its URI schemes
# and its caps: from the build tree, and from a prefix the plugin and the
# client library were installed into (where the plugin finds the library
# beside it).
#   inspect_test.sh GST-INSPECT BUILD-DIR LIBDIR PLAYER-DIR ARCH
set -eu
inspect=$1
build=$2
libdir=$3
work=$(mktemp -d /tmp/kestu-gst-inspect-XXXXXX)
trap 'rm -rf "$work"' EXIT
# A registry of its own, and no system plugins: only the plugin under test.
export GST_REGISTRY="$work/registry.bin"
export GST_PLUGIN_SYSTEM_PATH_1_0="$work/none"

check() {
  if ! out=$(GST_PLUGIN_PATH="$1" "$inspect" kestusrc 2>&1); then
    echo "$out"
    echo "FAIL: gst-inspect-1.0 does not find kestusrc in $1"
    exit 1
  fi
  for word in location control-script width height params player-directory volume mute \
              user-text Source/Video/Network kestu+http kestu+https BGRx "Default: 1280" "Default: 720"; do
    if ! echo "$out" | grep -q -- "$word"; then
      echo "$out"
      echo "FAIL: gst-inspect-1.0 kestusrc from $1 does not show $word"
      exit 1
    fi
  done
  echo "ok: kestusrc from $1"
}

check "$build/gst"

cmake --install "$build" --prefix "$work/prefix" --component flashclient >/dev/null
cmake --install "$build" --prefix "$work/prefix" --component gstreamer >/dev/null
plugin="$work/prefix/$libdir/gstreamer-1.0/libgstkestu.so"
if [ ! -f "$plugin" ]; then
  echo "FAIL: the plugin is not installed as $plugin"
  exit 1
fi
check "$work/prefix/$libdir/gstreamer-1.0"
