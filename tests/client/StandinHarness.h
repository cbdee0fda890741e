// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Test-side helpers around the stand-in player (StandinPlayer.cpp): a
// temporary working folder that holds the stand-in under the player's program
// name, the stand-in's script and records, and a log of listener calls.
// Nothing here includes the client library's headers, so that the host test
// written from the documented interface alone can use it too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <functional>
#include <map>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace standin {

// The names the client of this build starts.
constexpr bool k64 = sizeof(void*) == 8;
constexpr const char* kProgramName = KESTU_PLAYER_PROGRAM;
constexpr const char* kPreloadName = k64 ? "drawhook-x86_64-linux.so" : "drawhook-i486-linux.so";
constexpr const char* kEngineDir = k64 ? "xulrunner-x86_64-linux/bin" : "xulrunner-i486-linux/bin";
constexpr const char* kLayoutName = k64 ? "64" : "32";

inline std::string ReadFile(const std::string& path, bool* exists = nullptr)
{
    std::ifstream in(path, std::ios::binary);
    if (exists)
        *exists = static_cast<bool>(in);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::vector<std::string> SplitNul(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\0', start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// A process that no longer exists, not even as a zombie.
inline bool ProcessGone(pid_t pid)
{
    return pid > 0 && kill(pid, 0) == -1 && errno == ESRCH;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A temporary working folder for the player, with the stand-in installed
// under the player's program name (and the stand-in preload library under the
// interposer's name), and the stand-in's record folder. The stand-in finds
// its folder and script through the environment the client passes on.
class Folder {
public:
    explicit Folder(bool withPlayer = true)
    {
        char pattern[] = "/tmp/kestu-client-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) {
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
            return;
        }
        char resolved[4096];
        path = realpath(made, resolved) ? resolved : made;
        records = path + "/record";
        mkdir(records.c_str(), 0700);
        if (withPlayer) {
            struct stat info;
            if (stat(KESTU_STANDIN_PLAYER, &info) != 0)
                ADD_FAILURE() << "stand-in player missing: " << KESTU_STANDIN_PLAYER
                              << " (build the native tree first)";
            if (symlink(KESTU_STANDIN_PLAYER, (path + "/" + kProgramName).c_str()) != 0)
                ADD_FAILURE() << "symlink: " << std::strerror(errno);
            if (symlink(KESTU_STANDIN_PRELOAD, (path + "/" + kPreloadName).c_str()) != 0)
                ADD_FAILURE() << "symlink: " << std::strerror(errno);
        }
        Script("");
    }

    ~Folder()
    {
        unsetenv("KESTU_STANDIN_DIR");
        unsetenv("KESTU_STANDIN_SCRIPT");
        if (!path.empty())
            nftw(path.c_str(), [](const char* file, const struct stat*, int, struct FTW*) { return remove(file); }, 16,
                 FTW_DEPTH | FTW_PHYS);
    }

    const std::string& Path() const { return path; }

    // Forgets what earlier players recorded, before another starts.
    void ClearRecords() const
    {
        if (DIR* folder = opendir(records.c_str())) {
            while (const dirent* entry = readdir(folder))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    unlink((records + "/" + entry->d_name).c_str());
            closedir(folder);
        }
    }

    // Writes the stand-in's script and points the environment (which the
    // client passes on to the player it starts next) at this folder.
    void Script(const std::string& text)
    {
        const std::string file = path + "/script";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        setenv("KESTU_STANDIN_DIR", records.c_str(), 1);
        setenv("KESTU_STANDIN_SCRIPT", file.c_str(), 1);
    }

    bool HasRecord(const std::string& name) const
    {
        struct stat info;
        return stat((records + "/" + name).c_str(), &info) == 0;
    }
    std::string Record(const std::string& name) const { return ReadFile(records + "/" + name); }
    bool WaitForRecord(const std::string& name, int milliseconds = 5000) const
    {
        return WaitUntil([&] { return HasRecord(name); }, milliseconds);
    }
    bool WaitForMark(const std::string& name, int milliseconds = 5000) const
    {
        return WaitForRecord("mark-" + name, milliseconds);
    }

    std::vector<std::string> Argv() const
    {
        EXPECT_TRUE(WaitForRecord("argv"));
        return SplitNul(Record("argv"));
    }
    std::map<std::string, std::string> Env() const
    {
        EXPECT_TRUE(WaitForRecord("env"));
        std::map<std::string, std::string> variables;
        for (const std::string& entry : SplitNul(Record("env"))) {
            const size_t equals = entry.find('=');
            if (equals != std::string::npos)
                variables[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        return variables;
    }
    std::string Cwd() const
    {
        EXPECT_TRUE(WaitForRecord("cwd"));
        return Record("cwd");
    }
    pid_t Pid() const
    {
        EXPECT_TRUE(WaitForRecord("pid"));
        return static_cast<pid_t>(std::atoi(Record("pid").c_str()));
    }
    std::string Commands() const { return Record("commands"); }
    // Waits until the stand-in has read exactly expected; true when it has.
    bool WaitForCommands(const std::string& expected, int milliseconds = 5000) const
    {
        return WaitUntil([&] { return Commands() == expected; }, milliseconds);
    }

private:
    std::string path;
    std::string records;
};

template <typename... Parts>
std::string Text(const Parts&... parts)
{
    std::ostringstream out;
    const char* separator = "";
    ((out << separator << parts, separator = " "), ...);
    return out.str();
}

} // namespace standin
