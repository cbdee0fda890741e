// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

// A process's proportional set size (Pss of /proc/PID/smaps) by what is
// mapped, in MiB: each library or file by its own name, the GL driver
// (Mesa's libraries and libLLVM) as one, anonymous memory as "heap and
// anonymous" (the [heap] and every unnamed mapping) and "stacks", the host's
// frame buffer as "frame buffer" and other shared memory as "shared memory".
std::map<std::string, double> PssByMapping(pid_t pid);

// The name a library is counted under: its file name without the version,
// "libwebkit2gtk-4.1.so.0" -> "libwebkit2gtk-4.1"; "GL driver" for Mesa's.
std::string MappingGroup(const std::string& path);
