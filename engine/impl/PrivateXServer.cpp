// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PrivateXServer.h"

#include "StaleFolders.h"

#include <X11/Xauth.h>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace OSGK {
namespace Impl {

namespace {

constexpr const char* kServer = "/usr/bin/Xvfb";
constexpr const char* kFolderPrefix = "kestu-display-";
constexpr const char* kAuthorityName = "authority";
constexpr const char* kLogName = "server.log";
constexpr const char* kCookieProtocol = "MIT-MAGIC-COOKIE-1";
// The descriptor the server writes its display number to, in the child.
constexpr int kReadinessDescriptor = 3;


// One entry that any display of this server accepts: the server reads only
// the cookie, and the display number is not known before it is ready.
bool WriteAuthority(const std::string& path, const unsigned char (&cookie)[16])
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        return false;
    }
    Xauth entry {};
    entry.family = FamilyWild;
    entry.name = const_cast<char*>(kCookieProtocol);
    entry.name_length = static_cast<unsigned short>(std::strlen(kCookieProtocol));
    entry.data = reinterpret_cast<char*>(const_cast<unsigned char*>(cookie));
    entry.data_length = sizeof cookie;
    if (XauWriteAuth(file, &entry) != 1) {
        const int saved = errno;
        std::fclose(file);
        errno = saved;
        return false;
    }
    return std::fclose(file) == 0;
}

// The server's last line on its standard error, for a failure's message.
std::string LastLine(const std::string& path)
{
    std::ifstream log(path);
    std::string line, last;
    while (std::getline(log, line))
        if (!line.empty())
            last = line;
    return last;
}

} // namespace

PrivateXServer PrivateXServer::Start()
{
    PrivateXServer server;
    if (access(kServer, X_OK) != 0) {
        server.Fail(XServerStep::Missing, errno);
        return server;
    }
    const std::string parent = g_get_user_runtime_dir();
    g_mkdir_with_parents(parent.c_str(), 0700);
    // What a killed player's server left: its authority and its log.
    RemoveStaleFolders(parent, kFolderPrefix, [](const std::string& stale) {
        unlink((stale + "/" + kAuthorityName).c_str());
        unlink((stale + "/" + kLogName).c_str());
    });
    std::string folder = parent + "/" + kFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
    // Owner-only, and never an existing name or link.
    if (!mkdtemp(&folder[0])) {
        server.Fail(XServerStep::Folder, errno);
        return server;
    }
    server.folder = folder;
    unsigned char cookie[16];
    if (getrandom(cookie, sizeof cookie, 0) != static_cast<ssize_t>(sizeof cookie)) {
        server.Fail(XServerStep::Cookie, errno);
        return server;
    }
    server.authorityPath = folder + "/" + kAuthorityName;
    if (!WriteAuthority(server.authorityPath, cookie)) {
        server.Fail(XServerStep::AuthorityFile, errno);
        return server;
    }
    server.logPath = folder + "/" + kLogName;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        server.Fail(XServerStep::Pipe, errno);
        return server;
    }
    const int log = open(server.logPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);

    // Everything the child uses is made before the fork: after it, only
    // calls that are safe in the child of a process with threads.
    const std::string readinessText = std::to_string(kReadinessDescriptor);
    // No TCP. Its socket file is what the engine binds into its sandbox;
    // the abstract socket, which a sandbox's own network namespace does not
    // reach, stays: a server that finds the abstract name of a display
    // number taken moves on to the next number, where without it it would
    // replace that display's socket file before it found the display's lock
    // taken. No GLX: nothing here draws with GL, and without it the server
    // starts sooner and smaller. No XTEST: nothing here fakes input through
    // the server, and a renderer that reaches it cannot either.
    const char* const arguments[] = {kServer,  "-displayfd", readinessText.c_str(),
                                     "-auth",  server.authorityPath.c_str(),
                                     "-nolisten", "tcp",
                                     "-noreset",
                                     "-extension", "GLX",
                                     "-extension", "XTEST",
                                     "-screen", "0", "1920x1080x24",
                                     nullptr};
    const pid_t owner = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != owner)
            _exit(127);
        sigset_t all;
        sigemptyset(&all);
        sigprocmask(SIG_SETMASK, &all, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &standard, nullptr);
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(log >= 0 ? log : nothing, STDERR_FILENO);
        if (ready[1] == kReadinessDescriptor)
            fcntl(ready[1], F_SETFD, 0);
        else
            dup2(ready[1], kReadinessDescriptor);
        closefrom(kReadinessDescriptor + 1);
        // It needs nothing of this process's environment, which may hold
        // what the host handed over privately.
        const char* const noEnvironment[] = {nullptr};
        execve(kServer, const_cast<char* const*>(arguments), const_cast<char* const*>(noEnvironment));
        _exit(127);
    }
    const int forkError = errno;
    close(ready[1]);
    if (log >= 0)
        close(log);
    if (nothing >= 0)
        close(nothing);
    if (child < 0) {
        close(ready[0]);
        server.Fail(XServerStep::Start, forkError);
        return server;
    }
    server.process = child;
    server.readiness = ready[0];
    return server;
}

bool PrivateXServer::WaitUntilReady(std::chrono::milliseconds patience)
{
    if (!displayName.empty())
        return true;
    if (failure || readiness < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The server writes its display number and a new line.
    while (received.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Fail(XServerStep::TimedOut, 0);
            return false;
        }
        pollfd watch {readiness, POLLIN, 0};
        const int polled = poll(&watch, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        char bytes[16];
        const ssize_t got = polled > 0 ? read(readiness, bytes, sizeof bytes) : 0;
        if (got < 0 && errno == EINTR)
            continue;
        if (polled > 0 && got <= 0) {
            Fail(XServerStep::Ended, 0);
            return false;
        }
        if (got > 0)
            received.append(bytes, static_cast<size_t>(got));
    }
    close(readiness);
    readiness = -1;
    char* end = nullptr;
    const long number = std::strtol(received.c_str(), &end, 10);
    if (end == received.c_str() || *end != '\n' || number < 0) {
        Fail(XServerStep::Ended, 0);
        return false;
    }
    displayName = ":" + std::to_string(number);
    return true;
}

std::string PrivateXServer::DescribeFailure() const
{
    std::string what;
    switch (failure.step) {
    case XServerStep::None:
        return std::string();
    case XServerStep::Missing:
        what = std::string(kServer) + " is missing (package xvfb)";
        break;
    case XServerStep::Folder:
        what = "no folder for its authority";
        break;
    case XServerStep::Cookie:
        what = "no random bytes for its cookie";
        break;
    case XServerStep::AuthorityFile:
        what = "its authority file cannot be written";
        break;
    case XServerStep::Pipe:
        what = "no pipe to hear it is ready";
        break;
    case XServerStep::Start:
        what = std::string(kServer) + " does not start";
        break;
    case XServerStep::Ended:
        what = std::string(kServer) + " ended before it was ready";
        break;
    case XServerStep::TimedOut:
        what = std::string(kServer) + " was not ready in time";
        break;
    }
    if (failure.error != 0)
        what += std::string(": ") + std::strerror(failure.error);
    if (failure.step == XServerStep::Ended || failure.step == XServerStep::TimedOut) {
        const std::string said = LastLine(logPath);
        if (!said.empty())
            what += ": " + said;
    }
    return what;
}

void PrivateXServer::Fail(XServerStep step, int error)
{
    failure = {step, error};
    // The log stays for DescribeFailure, until the owner goes.
    End();
}

void PrivateXServer::End()
{
    if (readiness >= 0)
        close(readiness);
    readiness = -1;
    if (process > 0) {
        // Not waited for: the process's end must not wait on the server's.
        // One that has ended already is reaped; whoever inherits a later
        // one reaps that.
        kill(process, SIGTERM);
        waitpid(process, nullptr, WNOHANG);
        process = -1;
    }
    if (!authorityPath.empty())
        unlink(authorityPath.c_str());
    authorityPath.clear();
    displayName.clear();
}

void PrivateXServer::Release()
{
    End();
    if (!logPath.empty())
        unlink(logPath.c_str());
    if (!folder.empty())
        rmdir(folder.c_str());
    logPath.clear();
    folder.clear();
    received.clear();
    failure = {};
}

PrivateXServer::~PrivateXServer()
{
    Release();
}

PrivateXServer::PrivateXServer(PrivateXServer&& other) noexcept
{
    *this = std::move(other);
}

PrivateXServer& PrivateXServer::operator=(PrivateXServer&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    failure = std::exchange(other.failure, {});
    process = std::exchange(other.process, -1);
    readiness = std::exchange(other.readiness, -1);
    folder = std::exchange(other.folder, {});
    authorityPath = std::exchange(other.authorityPath, {});
    logPath = std::exchange(other.logPath, {});
    displayName = std::exchange(other.displayName, {});
    received = std::exchange(other.received, {});
    return *this;
}

} // namespace Impl
} // namespace OSGK
