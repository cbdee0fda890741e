// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace OSGK {
namespace Impl {

// The step of starting a private X server that failed.
enum class XServerStep {
    None,
    Missing,       // no server program
    Folder,        // the owner-only folder for its authority
    Cookie,        // no random bytes for the cookie
    AuthorityFile, // the cookie could not be written
    Pipe,
    Start,         // fork
    Ended,         // it ended before it was ready
    TimedOut,      // not ready in time
};

// What went wrong: the step, and errno of the call that failed (0 when no
// call failed). False when nothing did.
struct XServerFailure {
    XServerStep step = XServerStep::None;
    int error = 0;
    explicit operator bool() const { return step != XServerStep::None; }
};

// A headless X server (Xvfb) of this process's own: reached through its
// local sockets alone (the file /tmp/.X11-unix/X<n> and the abstract socket
// of that name; no TCP) and only with the cookie of its authority file,
// which lies in an owner-only folder of this process's. It starts in the
// background; the server ends when its owner goes, and when this process
// ends in any way (the kernel sends it SIGTERM then). The folder of a
// process that was killed is removed by the next one that starts.
//
// One owner, move-only. Made, waited for and ended on one thread, the one
// that lives as long as the process (the main thread): the kernel's notice
// of this process's end follows the thread that started the server.
class PrivateXServer {
public:
    // Starts the server; Failure() says why when it could not.
    static PrivateXServer Start();

    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(PrivateXServer&& other) noexcept;
    PrivateXServer& operator=(PrivateXServer&& other) noexcept;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Waits at most patience for the server to take connections; true once
    // it does (at once when it did already).
    bool WaitUntilReady(std::chrono::milliseconds patience);

    XServerFailure Failure() const { return failure; }
    // What Failure() means, with the server's last words when it ended.
    std::string DescribeFailure() const;
    // ":N", once ready.
    const std::string& DisplayName() const { return displayName; }
    const std::string& AuthorityPath() const { return authorityPath; }
    pid_t Process() const { return process; }

private:
    void Fail(XServerStep step, int error);
    // Ends the server and removes its authority.
    void End();
    // End, and its folder removed too.
    void Release();

    XServerFailure failure;
    pid_t process = -1;
    int readiness = -1; // where the server writes its display number when ready
    std::string folder;
    std::string authorityPath;
    std::string logPath;
    std::string displayName;
    std::string received;
};

} // namespace Impl
} // namespace OSGK
