// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FlashClient.h"

#include "FWLog.h"
#include "PrivateParams.h"
#include "Protocol.h"
#include "StaleChannelFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <system_error>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The player's programs and engine directory for this build's word size.
#if defined(__x86_64__) || defined(__LP64__)
constexpr const char* kPlayerProgram = "./pagehost-x86_64-linux";
constexpr const char* kPreloadLibrary = "./drawhook-x86_64-linux.so";
constexpr const char* kEngineLibraryPath = "xulrunner-x86_64-linux/bin";
#else
constexpr const char* kPlayerProgram = "./pagehost-i486-linux";
constexpr const char* kPreloadLibrary = "./drawhook-i486-linux.so";
constexpr const char* kEngineLibraryPath = "xulrunner-i486-linux/bin";
#endif

// The 64-bit build tests the header's finished-frame flag after each wait.
constexpr bool kReadsNewFrameFlag = sizeof(void*) == 8;

constexpr int kImageLockTimeoutMs = 1000;
constexpr int kStopSpacingMs = 200;
constexpr int kPlayerEndGraceMs = 500;
constexpr int kSignalGraceMs = 500;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kUnopenedQueuePauseUs = 16000;
constexpr int kIdleEventPauseMs = 10;

// Client messages go to the host's standard output without a line feed.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

void CloseDescriptor(int& fd)
{
    if (fd != -1)
        close(fd);
    fd = -1;
}

std::string FormatLine(const protocol::Command& command)
{
    return protocol::FormatCommand(command);
}

protocol::Command MakeCommand(protocol::CommandType type, int32_t value = 0, int32_t y = 0)
{
    protocol::Command command;
    command.type = type;
    command.value = value;
    command.y = y;
    return command;
}

bool NameIs(const char* entry, const char* name)
{
    const size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

// Appends text to a buffer in the child, where only async-signal-safe calls
// are allowed.
size_t Append(char* buffer, size_t used, size_t size, const char* text)
{
    while (*text && used + 1 < size)
        buffer[used++] = *text++;
    buffer[used] = '\0';
    return used;
}

// Closes every descriptor from 3 up in the child.
void CloseFrom3()
{
    if (close_range(3, ~0U, 0) == 0)
        return;
    for (int fd = 3; fd <= 65535; ++fd)
        close(fd);
}

OpenFailure Failed(OpenStep step, int error = 0)
{
    OpenFailure failure;
    failure.step = step;
    failure.error = error;
    return failure;
}

} // namespace

FlashClient::FlashClient()
{
    const char* composite = std::getenv("KESTU_USE_XCOMPOSITE");
    useXComposite = composite && composite[0] == '1';
}

FlashClient::~FlashClient()
{
    if (Session open = TakeSession())
        Teardown(open);
}

FlashClient::Session FlashClient::CurrentSession() const
{
    std::lock_guard<std::mutex> hold(sessionLock);
    return session;
}

FlashClient::Session FlashClient::TakeSession()
{
    std::lock_guard<std::mutex> hold(sessionLock);
    return std::move(session);
}

int FlashClient::Open(const char* url)
{
    const char* names[] = {"src", "width", "height"};
    const char* values[] = {url ? url : "", "640", "480"};
    return Open(3, names, values);
}

// Every step's failure comes back as an OpenFailure; this is the one place
// that tells the host, as a message and, but for one step, as the end of the
// playback.
int FlashClient::Open(int count, const char* const* names, const char* const* values)
{
    // A host opens again only after Close; a client still open is closed first.
    if (Session open = TakeSession())
        Teardown(open);

    Session started;
    OpenFailure failure;
    try {
        failure = Start(count, names, values, started);
    } catch (const std::bad_alloc&) {
        failure = Failed(OpenStep::Memory, ENOMEM);
    }
    if (!failure)
        return 1;
    Say("%s", DescribeOpenFailure(failure).c_str());
    if (started)
        Teardown(started);
    if (OpenFailureEndsPlayback(failure)) {
        if (IFlashPlayerListener* current = listener.load())
            current->OnPlaybackEnded();
    }
    return 0;
}

OpenFailure FlashClient::Start(int count, const char* const* names, const char* const* values, Session& started)
{
    if (count < 0 || (count > 0 && (!names || !values)))
        return Failed(OpenStep::Parameters);

    // The requested size; every pair goes on to the player unchanged.
    long long width = kDefaultWidth;
    long long height = kDefaultHeight;
    for (int i = 0; i < count; ++i) {
        const char* name = names[i] ? names[i] : "";
        const char* value = values[i] ? values[i] : "";
        if (strcasecmp(name, "width") == 0)
            width = std::strtoll(value, nullptr, 10);
        else if (strcasecmp(name, "height") == 0)
            height = std::strtoll(value, nullptr, 10);
    }
    if (!FrameFits(width, height, kFrameFileSize))
        return {OpenStep::FrameSize, 0, FrameBufferStep::None, std::to_string(width) + "x" + std::to_string(height)};
    if (destPitch < width * 4)
        destPitch = static_cast<int>(width * 4);

    // Hosts that died without closing leave their channel behind.
    stale_channel_files::RemoveFrameFiles();
    stale_channel_files::RemoveSignalQueues();

    const Session opening = std::make_shared<OpenSession>();
    OpenSession& s = *opening;

    // The frame-buffer semaphore and file.
    const int32_t crop[4] = {cropLeft, cropTop, cropRight, cropBottom};
    if (const FrameBufferFailure failure = s.frameBuffer.Create(
            NativeFrameHeaderLayout(), static_cast<int32_t>(width), static_cast<int32_t>(height), destPitch, crop))
        return {OpenStep::FrameBuffer, failure.error, failure.step, s.frameBuffer.Path()};

    // The frame-signal queue lives from Open to Close under a name of its own.
    // Without it (the channel logs why) frames are paced by time alone.
    s.queueName = MakeUniqueQueueName();
    s.framesSignalled = s.frameWaiter.Init(s.queueName, true);

    // The player's arguments; secret-bearing pairs go in the environment.
    std::vector<std::string> arguments;
    arguments.emplace_back(kPlayerProgram);
    char text[256];
    std::snprintf(text, sizeof text, "sem=%lu", static_cast<unsigned long>(s.frameBuffer.SemaphoreKey()));
    arguments.emplace_back(text);
    arguments.emplace_back("mm=" + s.frameBuffer.Path());
    std::snprintf(text, sizeof text, "ms=%lu", static_cast<unsigned long>(s.frameBuffer.Size()));
    arguments.emplace_back(text);
    arguments.emplace_back("ipc_name=" + s.queueName);
    ParamPairs secrets;
    for (int i = 0; i < count; ++i) {
        const std::string name = names[i] ? names[i] : "";
        const std::string value = values[i] ? values[i] : "";
        if (IsPrivateParam(name))
            secrets.emplace_back(name, value);
        else
            arguments.push_back(name + "=" + value);
    }

    // The player's environment: the host's, with the preload, the engine's
    // library path, the header layout and the secrets replaced.
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        if ((!useXComposite && NameIs(*entry, "LD_PRELOAD")) || NameIs(*entry, "LD_LIBRARY_PATH") ||
            NameIs(*entry, kFrameLayoutVariable) || NameIs(*entry, kPrivateParamsVariable))
            continue;
        environment.emplace_back(*entry);
    }
    if (!useXComposite)
        environment.push_back(std::string("LD_PRELOAD=") + kPreloadLibrary);
    environment.push_back(std::string("LD_LIBRARY_PATH=") + kEngineLibraryPath);
    environment.push_back(std::string(kFrameLayoutVariable) + "=" +
                          FrameHeaderLayoutName(NativeFrameHeaderLayout()));
    if (!secrets.empty())
        environment.push_back(std::string(kPrivateParamsVariable) + "=" + EncodePrivateParams(secrets));

    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(&variable[0]);
    envp.push_back(nullptr);

    signal(SIGPIPE, SIG_IGN);
    started = opening;

    // The player's ends of the two pipes.
    int eventWriteFd = -1;
    int commandReadFd = -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return Failed(OpenStep::EventPipe, errno);
    s.eventReadFd = fds[0];
    eventWriteFd = fds[1];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        const OpenFailure failure = Failed(OpenStep::CommandPipe, errno);
        CloseDescriptor(eventWriteFd);
        return failure;
    }
    commandReadFd = fds[0];
    s.commandWriteFd = fds[1];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        const OpenFailure failure = Failed(OpenStep::WakePipe, errno);
        CloseDescriptor(eventWriteFd);
        CloseDescriptor(commandReadFd);
        return failure;
    }
    s.wakeReadFd = fds[0];
    s.wakeWriteFd = fds[1];

    const char* directory = workingPath.empty() ? nullptr : workingPath.c_str();
    sigset_t noSignals;
    sigemptyset(&noSignals);
    const pid_t pid = fork();
    if (pid == -1) {
        const OpenFailure failure = Failed(OpenStep::Fork, errno);
        CloseDescriptor(eventWriteFd);
        CloseDescriptor(commandReadFd);
        return failure;
    }
    if (pid == 0) {
        // The child: only async-signal-safe calls from here on. The player
        // starts with no signal blocked, whatever the forking thread blocked.
        sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        if (directory)
            (void)!chdir(directory); // a failed change shows as the exec failure below
        const int input = fcntl(commandReadFd, F_DUPFD, 3);
        const int output = fcntl(eventWriteFd, F_DUPFD, 3);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        CloseFrom3();
        execve(kPlayerProgram, argv.data(), envp.data());
        const char* reason = strerrordesc_np(errno);
        char line[512];
        size_t used = Append(line, 0, sizeof line, "*********EXEC (");
        used = Append(line, used, sizeof line, kPlayerProgram);
        used = Append(line, used, sizeof line, ") FAILED! <");
        used = Append(line, used, sizeof line, reason ? reason : "Unknown error");
        used = Append(line, used, sizeof line, ">\n");
        (void)!write(STDOUT_FILENO, line, used);
        _exit(0);
    }
    s.playerPid = pid;
    // The player's ends belong to the player: without the client's copies,
    // the event pipe ends when the player does.
    CloseDescriptor(eventWriteFd);
    CloseDescriptor(commandReadFd);

    // The event thread starts once the session is the client's and holds
    // its thread handle (it waits for the session lock). std::thread reports
    // its failure by exception: it becomes the step's failure here.
    std::lock_guard<std::mutex> hold(sessionLock);
    session = opening;
    try {
        s.eventThread = std::thread(&FlashClient::RunEvents, this, opening);
    } catch (const std::system_error& error) {
        session.reset();
        return Failed(OpenStep::EventThread, error.code().value());
    } catch (const std::bad_alloc&) {
        session.reset();
        return Failed(OpenStep::Memory, ENOMEM);
    }
    return {};
}

void FlashClient::Close()
{
    Cleanup();
}

void FlashClient::Cleanup()
{
    if (Session open = TakeSession()) {
        Teardown(open);
        return;
    }
    // Nothing is open: the lock of an absent semaphore fails, as it says.
    Say("Semaphore lock failed. Reason: %s", std::strerror(EINVAL));
}

void FlashClient::Teardown(const Session& closing)
{
    OpenSession& s = *closing;
    s.open = false;
    Wake(s);

    // One "STOP" per counted playback, 200 ms apart unless the player ends.
    const int playbacks = s.playbackCount.exchange(0);
    for (int i = 0; i < playbacks; ++i) {
        WriteCommand(s, FormatLine(MakeCommand(protocol::CommandType::Stop)));
        WaitForPlayerExit(s, kStopSpacingMs);
    }
    if (playbacks > 0)
        WaitForPlayerExit(s, kPlayerEndGraceMs);

    const bool locked = LockFrame(s);
    if (s.eventThread.joinable()) {
        if (s.eventThread.get_id() == std::this_thread::get_id())
            s.eventThread.detach(); // closed from a listener call: it ends when the call returns
        else
            s.eventThread.join();
    }
    {
        std::lock_guard<std::mutex> hold(s.commandLock);
        CloseDescriptor(s.commandWriteFd);
    }
    if (locked)
        ReleaseFrame(s);

    StopPlayer(s);
    s.frameBuffer.RemoveShared();
    s.frameWaiter.RemoveName();
}

bool FlashClient::WaitForPlayerExit(OpenSession& s, int milliseconds)
{
    if (s.playerPid == -1)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const pid_t result = waitpid(s.playerPid, nullptr, WNOHANG);
        if (result == s.playerPid || (result == -1 && errno == ECHILD)) {
            s.playerPid = -1;
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        usleep(static_cast<useconds_t>(std::min<long long>(left, 2000)));
    }
}

void FlashClient::StopPlayer(OpenSession& s)
{
    if (s.playerPid == -1)
        return;
    // End of input ends the player; give it the time to go by itself.
    if (WaitForPlayerExit(s, kPlayerEndGraceMs))
        return;
    kill(s.playerPid, SIGINT);
    if (WaitForPlayerExit(s, kSignalGraceMs))
        return;
    kill(s.playerPid, SIGKILL);
    while (waitpid(s.playerPid, nullptr, 0) == -1 && errno == EINTR) {
    }
    s.playerPid = -1;
}

void FlashClient::Wake(OpenSession& s)
{
    if (s.wakeWriteFd != -1) {
        const char byte = 1;
        (void)!write(s.wakeWriteFd, &byte, 1);
    }
}

void FlashClient::DrainWake(OpenSession& s)
{
    char bytes[64];
    while (s.wakeReadFd != -1 && read(s.wakeReadFd, bytes, sizeof bytes) > 0) {
    }
}

bool FlashClient::WaitForWake(OpenSession& s, int milliseconds)
{
    pollfd wake = {s.wakeReadFd, POLLIN, 0};
    const bool woken = poll(&wake, 1, milliseconds) > 0;
    DrainWake(s);
    return woken;
}

// Setters.

void FlashClient::SetListener(IFlashPlayerListener* newListener)
{
    listener = newListener;
    if (Session open = CurrentSession())
        Wake(*open);
}

void FlashClient::SetDestPitch(int pitch)
{
    destPitch = pitch;
    if (Session open = CurrentSession())
        open->frameBuffer.Header().SetDestPitch(pitch);
}

void FlashClient::SetCrop(int left, int top, int right, int bottom)
{
    cropLeft = left;
    cropTop = top;
    cropRight = right;
    cropBottom = bottom;
    Session open = CurrentSession();
    if (!open)
        return;
    const bool locked = LockFrame(*open);
    const int32_t crop[4] = {left, top, right, bottom};
    open->frameBuffer.Header().SetCrop(crop);
    if (locked)
        ReleaseFrame(*open);
}

void FlashClient::SetWorkingPath(const char* path)
{
    workingPath = path ? path : "";
}

// Commands.

void FlashClient::SendKeyStroke(int key)
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::Key, key)).c_str());
}

void FlashClient::SendMouseClick(int x, int y)
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::Click, x, y)).c_str());
}

void FlashClient::SendMouseMove(int x, int y)
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::Move, x, y)).c_str());
}

void FlashClient::SmallStep(bool forward)
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::Step, forward ? 1 : 0)).c_str());
}

void FlashClient::BigStep(bool forward)
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::BigStep, forward ? 1 : 0)).c_str());
}

void FlashClient::Pause()
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::Pause)).c_str());
}

void FlashClient::Play()
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::Play)).c_str());
}

void FlashClient::SetVolume(int volume)
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::Volume, volume)).c_str());
}

void FlashClient::ActivateExt(int extension)
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::Ext, extension)).c_str());
}

void FlashClient::OnUserText(const char* text, const char* callback, bool flag)
{
    protocol::Command command = MakeCommand(protocol::CommandType::Text);
    command.text = text ? text : "";
    command.callback = callback ? callback : "";
    command.flag = flag ? 1 : 0;
    SendCommand(FormatLine(command).c_str());
}

void FlashClient::SendCommand(const char* line)
{
    if (!line)
        return;
    if (Session open = CurrentSession())
        WriteCommand(*open, line);
}

void FlashClient::WriteCommand(OpenSession& s, const std::string& line)
{
    std::lock_guard<std::mutex> hold(s.commandLock);
    if (s.commandWriteFd == -1)
        return;
    (void)!write(s.commandWriteFd, line.data(), line.size());
}

// Frame access.

bool FlashClient::LockFrame(OpenSession& s)
{
    if (s.frameBuffer.Lock(kImageLockTimeoutMs))
        return true;
    Say("Semaphore lock failed. Reason: %s", std::strerror(errno));
    return false;
}

void FlashClient::ReleaseFrame(OpenSession& s)
{
    if (!s.frameBuffer.Unlock())
        Say("Semaphore release failed. Reason: %s", std::strerror(errno));
}

bool FlashClient::LockImage()
{
    Session open = CurrentSession();
    if (!open) {
        Say("Semaphore lock failed. Reason: %s", std::strerror(EINVAL));
        return false;
    }
    if (!LockFrame(*open))
        return false;
    std::lock_guard<std::mutex> hold(sessionLock);
    lockedSession = open;
    return true;
}

void FlashClient::UnlockImage()
{
    Session locked;
    {
        std::lock_guard<std::mutex> hold(sessionLock);
        locked = std::move(lockedSession);
    }
    if (locked)
        ReleaseFrame(*locked);
}

bool FlashClient::HoldsImageLock() const
{
    std::lock_guard<std::mutex> hold(sessionLock);
    return lockedSession != nullptr;
}

void* FlashClient::GetImage() const
{
    Session open = CurrentSession();
    if (!open)
        return nullptr;
    if (useXComposite)
        return reinterpret_cast<void*>(static_cast<uintptr_t>(open->frameBuffer.Header().WindowId()));
    return open->frameBuffer.Pixels();
}

int FlashClient::GetWidth() const
{
    Session open = CurrentSession();
    return open ? open->frameBuffer.Header().Width() : 0;
}

int FlashClient::GetHeight() const
{
    Session open = CurrentSession();
    return open ? open->frameBuffer.Header().Height() : 0;
}

int FlashClient::GetPitch() const
{
    return GetWidth() * 4;
}

int FlashClient::GetDepth() const
{
    Session open = CurrentSession();
    return open ? open->frameBuffer.Header().Depth() : 0;
}

int FlashClient::GetPlaybackCount() const
{
    Session open = CurrentSession();
    return open ? open->playbackCount.load() : 0;
}

pid_t FlashClient::GetPlayerPid() const
{
    Session open = CurrentSession();
    return open ? open->playerPid : -1;
}

std::string FlashClient::GetFrameFilePath() const
{
    Session open = CurrentSession();
    return open ? open->frameBuffer.Path() : std::string();
}

int FlashClient::GetSemaphoreId() const
{
    Session open = CurrentSession();
    return open ? open->frameBuffer.SemaphoreId() : -1;
}

key_t FlashClient::GetSemaphoreKey() const
{
    Session open = CurrentSession();
    return open ? open->frameBuffer.SemaphoreKey() : 0;
}

std::string FlashClient::GetQueueName() const
{
    Session open = CurrentSession();
    return open ? open->queueName : std::string();
}

int FlashClient::GetEventReadFd() const
{
    Session open = CurrentSession();
    return open ? open->eventReadFd : -1;
}

// Frame pacing.

bool FlashClient::FlashUpdate(int timeout)
{
    Session open = CurrentSession();
    if (!open)
        return false;
    // Each session keeps its own clock, so that clients of one process do
    // not take each other's turn.
    const long long now = static_cast<long long>(time(nullptr));
    long long last = -1;
    if (!open->lastPingTime.compare_exchange_strong(last, now) && now - last > 2 &&
        open->lastPingTime.compare_exchange_strong(last, now))
        WriteCommand(*open, FormatLine(MakeCommand(protocol::CommandType::Ping)));
    return WaitForNewImage(*open, timeout);
}

bool FlashClient::WaitForNewImage(int timeout)
{
    Session open = CurrentSession();
    return open && WaitForNewImage(*open, timeout);
}

bool FlashClient::WaitForNewImage(OpenSession& s, int timeout)
{
    std::string scratch;
    if (s.framesSignalled)
        s.frameWaiter.TimedWait(timeout, &scratch);
    else
        usleep(kUnopenedQueuePauseUs); // keeps the documented pacing
    if (!s.open)
        return false;
    IFlashPlayerListener* current = listener.load();
    if (kReadsNewFrameFlag) {
        // The flag is tested and cleared under the lock; the host is called
        // after the release, so that it can lock the image itself.
        const bool locked = LockFrame(s);
        const bool fresh = s.frameBuffer.Header().TakeNewFrameFlag();
        if (locked)
            ReleaseFrame(s);
        if (fresh && current && s.open)
            current->OnNewFrame();
        return fresh;
    }
    if (current)
        current->OnNewFrame();
    return true;
}

// The event thread. It touches the client only while its session is open:
// a close from one of its own listener calls leaves it the session alone.

void FlashClient::RunEvents(Session running)
{
    // Open hands over the thread handle under the session lock.
    { std::lock_guard<std::mutex> wait(sessionLock); }
    OpenSession& s = *running;
    while (s.open) {
        if (!listener.load()) {
            // Events stay unread until the host sets a listener.
            WaitForWake(s, 1000);
            continue;
        }
        WaitForPlayerEvent(s, 1000000);
    }
}

int FlashClient::WaitForPlayerEvent(OpenSession& s, int timeout)
{
    if (s.eventPipeEnded) {
        // The player is gone and nothing more can come; wait to be woken.
        WaitForWake(s, timeout < 0 ? -1 : timeout / 1000);
        return 0;
    }
    bool arrived = false;
    bool ended = false;
    pollfd fds[2] = {{s.eventReadFd, POLLIN, 0}, {s.wakeReadFd, POLLIN, 0}};
    const timespec limit = {timeout / 1000000, static_cast<long>(timeout % 1000000) * 1000L};
    const int ready = ppoll(fds, 2, timeout < 0 ? nullptr : &limit, nullptr);
    if (ready > 0 && fds[1].revents)
        DrainWake(s);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t count = read(s.eventReadFd, s.eventBuffer.WritePointer(), s.eventBuffer.Room());
        if (count > 0) {
            s.eventBuffer.Commit(static_cast<size_t>(count));
            arrived = true;
        } else if (count == 0) {
            s.eventPipeEnded = true;
            ended = true;
        }
    }
    if (!s.open)
        return 0;
    s.eventBuffer.TakeLines([&](const char* line) {
        if (s.open)
            ProcessCommand(s, line);
    });
    if (ended && s.open) {
        // The player is gone: the playbacks it counted have ended, and a
        // player that never started one (it failed to run or died first)
        // has ended too, or its host would wait for it for ever.
        const bool counted = s.playbackCount.exchange(0) > 0;
        if (counted || !s.playbackStarted) {
            if (IFlashPlayerListener* current = listener.load())
                current->OnPlaybackEnded();
        }
    }
    if (!arrived && !ended && s.open)
        WaitForWake(s, kIdleEventPauseMs);
    return arrived ? 1 : 0;
}

void FlashClient::ProcessCommand(OpenSession& s, const char* line)
{
    const protocol::Event event = protocol::ParseEvent(line);
    IFlashPlayerListener* current = listener.load();
    using protocol::EventType;
    switch (event.type) {
    case EventType::End:
        if (--s.playbackCount <= 0 && current)
            current->OnPlaybackEnded();
        break;
    case EventType::Start:
        ++s.playbackCount;
        s.playbackStarted = true;
        if (current)
            current->OnPlaybackStarted();
        break;
    case EventType::Config:
        // The client never reports a picture larger than the pixel space.
        if (!FrameFits(event.value, event.second, kFrameFileSize)) {
            Say("frame size %dx%d does not fit the frame buffer", event.value, event.second);
            break;
        }
        s.frameBuffer.Header().SetSize(event.value, event.second, event.value * 4);
        if (current)
            current->OnConfigChange(event.value, event.second);
        break;
    default:
        if (!current)
            break;
        switch (event.type) {
        case EventType::Paused:
            current->OnPaused();
            break;
        case EventType::Resumed:
            current->OnResumed();
            break;
        case EventType::Progress:
            current->OnProgress(event.value);
            break;
        case EventType::Time:
            current->OnPlayTime(event.value);
            break;
        case EventType::Duration:
            current->OnDuration(event.value);
            break;
        case EventType::ExtOn:
            current->OnExtensionOn(event.value, event.first.c_str(), event.last.c_str());
            break;
        case EventType::ExtOff:
            current->OnExtensionOff(event.value);
            break;
        case EventType::Notify:
            current->OnNotify(event.first.c_str(), event.last.c_str(), event.value);
            break;
        case EventType::GetText:
            current->OnGetText(event.first.c_str(), event.last.c_str());
            break;
        case EventType::CanPause:
            current->OnCanPause(event.value != 0);
            break;
        case EventType::CanSkip:
            current->OnCanSkip(event.value != 0);
            break;
        case EventType::CanSetVolume:
            current->OnCanSetVolume(event.value != 0);
            break;
        case EventType::Mode:
            current->OnModeChange(event.value);
            break;
        default:
            break; // unmatched lines are dropped
        }
    }
}
