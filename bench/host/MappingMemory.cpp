// SPDX-License-Identifier: LGPL-2.1-or-later
#include "MappingMemory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool IsMappingLine(const std::string& line)
{
    // "start-end perms offset dev inode [path]": the range holds a '-' before
    // the first space; field lines ("Pss:   12 kB") hold a ':' first.
    const size_t space = line.find(' ');
    const size_t dash = line.find('-');
    return space != std::string::npos && dash != std::string::npos && dash < space;
}

std::string PathOf(const std::string& line)
{
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    fields >> range >> perms >> offset >> device >> inode;
    std::getline(fields, path);
    const size_t start = path.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : path.substr(start);
}

} // namespace

std::string MappingGroup(const std::string& path)
{
    if (path.empty() || path == "[heap]" || Contains(path, "[anon"))
        return "heap and anonymous";
    if (Contains(path, "[stack"))
        return "stacks";
    if (path[0] == '[')
        return path;
    if (Contains(path, "libLLVM") || Contains(path, "_dri.so") || Contains(path, "libEGL_mesa") ||
        Contains(path, "libGLX_mesa") || Contains(path, "libglapi") || Contains(path, "/gbm/"))
        return "GL driver (Mesa, libLLVM)";
    if (Contains(path, "/ks-mm-"))
        return "frame buffer";
    if (Contains(path, "/dev/shm/") || Contains(path, "memfd:") || path.rfind("/SYSV", 0) == 0)
        return "shared memory";
    std::string name = path.substr(path.rfind('/') + 1);
    const size_t so = name.find(".so");
    if (so != std::string::npos)
        name = name.substr(0, so);
    if (Contains(path, "/gstreamer-1.0/"))
        return "GStreamer plug-ins";
    if (name.rfind("libflite", 0) == 0)
        return "libflite (speech)";
    if (name.rfind("libicu", 0) == 0)
        return "libicu";
    return name;
}

std::map<std::string, double> PssByMapping(pid_t pid)
{
    std::map<std::string, double> groups;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string group;
    for (std::string line; std::getline(smaps, line);) {
        if (IsMappingLine(line)) {
            group = MappingGroup(PathOf(line));
            continue;
        }
        if (line.rfind("Pss:", 0) == 0)
            groups[group] += std::atof(line.c_str() + 4) / 1024.0;
    }
    return groups;
}
