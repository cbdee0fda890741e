// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HeadlessChromium.h"

#include <glib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sys/pidfd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kCleanUpSeconds = 5;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// In the child, before exec: a session and so a process group of its own,
// which the browser's forked processes share; killed when this process ends.
void StartOwnSession(gpointer)
{
    setsid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Whether a line of Chromium's log is the page's console message, e.g.
// `[1:1:1217/070120.157927:INFO:CONSOLE:1] "kestu-first-video-frame", source: http://... (1)`
// (older versions write `CONSOLE(1)]`).
bool IsConsoleMessage(const std::string& line, const std::string& message)
{
    return line.find(":CONSOLE") != std::string::npos && line.find("] \"" + message + "\"") != std::string::npos;
}

// Reads the log until the page's message; answers the seconds since spawned,
// or -1 with why not in error.
double WaitForMessage(int log, Clock::time_point spawned, double deadlineSeconds, std::string* error)
{
    std::string pending, lastLine;
    char buffer[4096];
    for (;;) {
        const double left = deadlineSeconds - SecondsSince(spawned);
        if (left <= 0) {
            *error = "no video frame within " + std::to_string(static_cast<int>(deadlineSeconds)) +
                     " s; the last line of its log: " + lastLine;
            return -1;
        }
        pollfd polled = {log, POLLIN, 0};
        const int ready = poll(&polled, 1, static_cast<int>(left * 1000) + 1);
        if (ready <= 0) {
            if (ready < 0 && errno != EINTR) {
                *error = std::string("cannot wait for its log: ") + std::strerror(errno);
                return -1;
            }
            continue;
        }
        const ssize_t got = read(log, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            *error = "it ended before a video frame; the last line of its log: " + lastLine;
            return -1;
        }
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (IsConsoleMessage(line, kFirstFrameMessage))
                return SecondsSince(spawned);
            if (!line.empty())
                lastLine = line;
        }
    }
}

std::string FileText(const std::string& path)
{
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return {};
    std::string text(contents, length);
    g_free(contents);
    return text;
}

// Whether a live process belongs to the run in folder: the profile's path is
// on the command lines of the browser's children, the run's HOME in every
// environment they inherit. A zombie shows neither.
bool OfRun(pid_t pid, const std::string& folder)
{
    const std::string base = "/proc/" + std::to_string(pid);
    const std::string home = "HOME=" + folder + std::string(1, '\0');
    return FileText(base + "/cmdline").find(folder) != std::string::npos ||
           FileText(base + "/environ").find(home) != std::string::npos;
}

// Kills every process of the run still alive, each through a pidfd opened
// before it is checked, so that a number taken by another process since is
// never signalled; answers how many were found.
int KillRun(const std::string& folder)
{
    GDir* proc = g_dir_open("/proc", 0, nullptr);
    if (!proc)
        return 0;
    int found = 0;
    while (const gchar* name = g_dir_read_name(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(name));
        if (pid <= 0 || pid == getpid())
            continue;
        const int process = pidfd_open(pid, 0);
        if (process < 0)
            continue;
        if (OfRun(pid, folder)) {
            ++found;
            pidfd_send_signal(process, SIGKILL, nullptr, 0);
        }
        close(process);
    }
    g_dir_close(proc);
    return found;
}

// Kills the browser's process group, reaps the browser (its number, and so
// its group's, stays taken until then), then kills what of the run lives on
// outside the group (Chromium's crash handler starts a session of its own)
// until none is left; answers how many are left after kCleanUpSeconds.
int EndRun(GPid browser, const std::string& folder)
{
    kill(-browser, SIGKILL);
    int status = 0;
    while (waitpid(browser, &status, 0) < 0 && errno == EINTR) {
    }
    const Clock::time_point start = Clock::now();
    for (;;) {
        const int left = KillRun(folder);
        if (left == 0 || SecondsSince(start) > kCleanUpSeconds)
            return left;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The run's folder and all the browser wrote there; never follows a link.
void RemoveFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

std::string InstalledChromium()
{
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (g_file_test(path, G_FILE_TEST_IS_EXECUTABLE))
            return path;
    }
    return {};
}

ChromiumFirstFrame MeasureChromiumFirstFrame(const std::string& program, const std::string& page, int width,
                                             int height, double deadlineSeconds)
{
    ChromiumFirstFrame result;
    gchar* made = g_dir_make_tmp("kestu-chromium-XXXXXX", nullptr);
    if (!made) {
        result.error = "cannot make a folder for its profile";
        return result;
    }
    const std::string folder = made;
    g_free(made);

    std::vector<std::string> arguments = {program, "--headless=new"};
    // Chromium refuses to run as root with its sandbox.
    if (geteuid() == 0)
        arguments.push_back("--no-sandbox");
    const std::vector<std::string> common = {"--user-data-dir=" + folder + "/profile",
                                             "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                             "--autoplay-policy=no-user-gesture-required", "--enable-logging=stderr",
                                             "--v=0", page + kFirstFrameProbeQuery};
    arguments.insert(arguments.end(), common.begin(), common.end());
    for (const std::string& argument : arguments)
        result.command += (result.command.empty() ? "" : " ") + argument;
    result.command.replace(result.command.find(folder), folder.size(), "<fresh folder>");
    result.command.replace(result.command.rfind(page), page.size(), "<page>");

    // Nothing of an earlier run or of this user's own browser is read: the
    // run's HOME, configuration and cache are in the fresh folder too.
    gchar** environment = g_get_environ();
    environment = g_environ_setenv(environment, "HOME", folder.c_str(), TRUE);
    environment = g_environ_setenv(environment, "XDG_CONFIG_HOME", (folder + "/config").c_str(), TRUE);
    environment = g_environ_setenv(environment, "XDG_CACHE_HOME", (folder + "/cache").c_str(), TRUE);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    GPid browser = 0;
    gint log = -1;
    GError* error = nullptr;
    const Clock::time_point spawned = Clock::now();
    const bool started = g_spawn_async_with_pipes(
        nullptr, argv.data(), environment,
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), StartOwnSession, nullptr,
        &browser, nullptr, nullptr, &log, &error);
    g_strfreev(environment);
    if (!started) {
        result.error = std::string("cannot start it: ") + error->message;
        g_error_free(error);
        RemoveFolder(folder);
        return result;
    }
    result.seconds = WaitForMessage(log, spawned, deadlineSeconds, &result.error);
    result.leftBehind = EndRun(browser, folder);
    close(log);
    RemoveFolder(folder);
    return result;
}
