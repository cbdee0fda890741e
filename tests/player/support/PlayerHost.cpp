// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerHost.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The condition is checked at once and then every 5 ms. Even with a zero timeout it runs once
// before the function can give up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

PlayerHost::PlayerHost(PlayerOptions options) : layout(options.layout)
{
    if (options.standIn) {
        standIn.reset(new StandIn());
        options.environment.push_back(standIn->Environment());
    }
    if (!options.pageEngine)
        options.environment.emplace_back("KESTU_TEST_NO_PAGE_ENGINE", "1");
    if (options.attachFrameBuffer)
        CreateFrameBuffer();
    // The pixels are filled only when the buffer is mapped and fillPixels was set; the default of
    // -1 leaves them as created.
    if (frameBuffer.IsMapped() && options.fillPixels >= 0)
        std::memset(Pixels(), options.fillPixels, kFramePixelSpace);
    Launch(options);
}

PlayerHost::~PlayerHost()
{
    // The command pipe is closed first, then a live player is killed and reaped. Only after that
    // are both collectors destroyed.
    if (commandFd != -1)
        close(commandFd);
    if (pid > 0 && !reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    events.reset();
    diagnostics.reset();
}

void PlayerHost::CreateFrameBuffer()
{
    const int32_t crop[4] = {0, 0, 0, 0};
    // The frame is 640 × 480 with a 2560-byte pitch, which is 640 pixels × 4 bytes, and no crop.
    frameBuffer.Create(layout, 640, 480, 2560, crop);
    queueName = MakeUniqueQueueName();
    frameSignals.Init(queueName, true);
}

std::vector<std::string> PlayerHost::Arguments(const PlayerOptions& options) const
{
    // argv[0] is relative to the run directory, which the child changes into before execv.
    std::vector<std::string> arguments = {"./pagehost-" KESTU_TEST_ARCH};
    if (options.attachFrameBuffer) {
        const std::pair<std::string, std::string> channel[] = {
            {"sem", std::to_string(frameBuffer.SemaphoreKey())},
            {"mm", frameBuffer.Path()},
            {"ms", std::to_string(kFrameFileSize)},
            {"ipc_name", queueName},
        };
        // The channel parameters come first, in the order sem, mm, ms, ipc_name, and each one
        // named in omit is skipped. The caller's params and raw arguments follow unchanged.
        for (const auto& param : channel)
            if (std::find(options.omit.begin(), options.omit.end(), param.first) == options.omit.end())
                arguments.push_back(param.first + "=" + param.second);
    }
    for (const auto& param : options.params)
        arguments.push_back(param.first + "=" + param.second);
    for (const std::string& raw : options.rawArguments)
        arguments.push_back(raw);
    return arguments;
}

void PlayerHost::Launch(const PlayerOptions& options)
{
    const std::vector<std::string> arguments = Arguments(options);
    int commandPipe[2], eventPipe[2], errorPipe[2];
    // The pipes are close-on-exec, and dup2 in the child gives only the three standard descriptors
    // copies without that flag. If a pipe cannot be made, no player starts and pid stays -1.
    if (pipe2(commandPipe, O_CLOEXEC) || pipe2(eventPipe, O_CLOEXEC) || pipe2(errorPipe, O_CLOEXEC))
        return;
    pid = fork();
    if (pid == 0) {
        // Every failure in the child ends it with status 127 through _exit, which skips the test
        // process's exit handlers and stream flushes.
        if (chdir(options.runDirectory.c_str()) != 0)
            _exit(127);
        std::string preload = "./" + options.drawhook;
        if (options.standIn)
            preload += ":" KESTU_TEST_STANDIN_LIBRARY;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        setenv("LD_LIBRARY_PATH", "xulrunner-" KESTU_TEST_ARCH "/bin", 1);
        setenv(kFrameLayoutVariable, FrameHeaderLayoutName(layout), 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        // The caller's variables are set last, so they override the four set above.
        for (const auto& variable : options.environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        dup2(commandPipe[0], STDIN_FILENO);
        dup2(eventPipe[1], STDOUT_FILENO);
        dup2(errorPipe[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes the child's ends, so the collectors reach end of file once the player's
    // copies are gone.
    close(commandPipe[0]);
    close(eventPipe[1]);
    close(errorPipe[1]);
    commandFd = commandPipe[1];
    events.reset(new LineCollector(eventPipe[0]));
    diagnostics.reset(new LineCollector(errorPipe[0]));
}

void PlayerHost::Send(const std::string& line)
{
    SendRaw(line + "\n");
}

// Keeps writing until every byte is out and retries after EINTR. Any other failure, or a write of
// zero bytes, silently drops the rest. After CloseInput nothing is written.
void PlayerHost::SendRaw(const std::string& bytes)
{
    size_t written = 0;
    while (commandFd != -1 && written < bytes.size()) {
        const ssize_t count = write(commandFd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += static_cast<size_t>(count);
    }
}

void PlayerHost::CloseInput()
{
    if (commandFd != -1)
        close(commandFd);
    commandFd = -1;
}

void PlayerHost::Signal(int signal)
{
    if (pid > 0 && !reaped)
        kill(pid, signal);
}

bool PlayerHost::WaitForExit(std::chrono::milliseconds timeout, int* status)
{
    // Once the player is reaped, later calls return true at once and leave status untouched. The
    // reaped flag also keeps Signal and the destructor away from the old pid.
    return reaped || WaitUntil([&] { return reaped = waitpid(pid, status, WNOHANG) == pid; }, timeout);
}

// A player that does not start says why on its standard error.
bool PlayerHost::WaitForStart()
{
    if (events->WaitForLine("START PLAYBACK", kPatience))
        return true;
    std::fprintf(stderr, "the player did not start; it wrote:\n");
    for (const std::string& line : diagnostics->Lines())
        std::fprintf(stderr, "  %s\n", line.c_str());
    return false;
}

bool PlayerHost::Do(const std::string& standInCommand)
{
    return standIn && standIn->Run(*diagnostics, standInCommand);
}

uint32_t PlayerHost::Pixel(int x, int y, int width) const
{
    uint32_t pixel = 0;
    // The offset is (y × width + x) × 4 bytes: x 3, y 2, width 640 gives (1280 + 3) × 4 = 5132.
    // The caller must keep x and y inside the frame.
    std::memcpy(&pixel, Pixels() + (static_cast<size_t>(y) * width + x) * 4, 4);
    return pixel;
}

bool PlayerHost::WaitForFrameSignal(std::chrono::milliseconds timeout)
{
    // The timeout is passed as milliseconds × 1000, so 15 ms becomes 15000.
    return frameSignals.TimedWait(static_cast<int>(timeout.count() * 1000), nullptr) == IPC_WAIT_RECEIVED;
}

int PlayerHost::DrainFrameSignals()
{
    int count = 0;
    // A zero timeout only polls, so the loop stops at the first signal that is not already
    // pending.
    while (frameSignals.TimedWait(0, nullptr) == IPC_WAIT_RECEIVED)
        ++count;
    return count;
}
