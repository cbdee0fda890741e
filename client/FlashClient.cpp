// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FlashClient.h"

#include "ClientLog.h"
#include "EventReader.h"
#include "PlayerLaunch.h"
#include "PlayerSpawn.h"
#include "Protocol.h"
#include "StaleChannelFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <strings.h>
#include <system_error>
#include <unistd.h>

// The process environment, handed to MakePlayerLaunch to build the player's.
extern char** environ;

namespace {

// The 64-bit build tests the header's finished-frame flag after each wait.
constexpr bool kReadsNewFrameFlag = sizeof(void*) == 8;

// How long each frame lock waits before it is logged as failed.
constexpr int kImageLockTimeoutMs = 1000;
// A STOP for each playback, this far apart unless the player ends, and the
// time it then has to end.
constexpr int kStopSpacingMs = 200;
constexpr int kPlayerEndGraceMs = 500;
// Without a frame queue each wait sleeps this long instead, about 60 waits a second.
constexpr int kUnopenedQueuePauseUs = 16000;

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

OpenFailure Failed(OpenStep step, int error = 0, std::string detail = std::string())
{
    OpenFailure failure;
    failure.step = step;
    failure.error = error;
    failure.detail = std::move(detail);
    return failure;
}

} // namespace

FlashClient::FlashClient()
{
    const char* composite = std::getenv("KESTU_USE_XCOMPOSITE");
    // Only a value starting with '1' turns it on; GetImage then returns the player's window id
    // instead of the pixels.
    useXComposite = composite && composite[0] == '1';
}

FlashClient::~FlashClient()
{
    // Taking the session leaves the client empty, so a later call finds nothing to tear down.
    if (Session open = TakeSession())
        Teardown(open);
}

FlashClient::Session FlashClient::CurrentSession() const
{
    // A copy of the pointer keeps the session alive for the caller even while another thread
    // closes it.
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
    // The one-argument Open is the full one with a 640 × 480 size; a null URL becomes empty.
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
    {
        std::lock_guard<std::mutex> hold(sessionLock);
        // Cleared so that GetPlayerEnd never reports a previous session's player.
        closedPlayerEnd = {};
    }

    Session started;
    OpenFailure failure;
    try {
        failure = Start(count, names, values, started);
    } catch (const std::bad_alloc&) {
        // Any allocation in Start may throw; it becomes a Memory failure.
        failure = Failed(OpenStep::Memory, ENOMEM);
    }
    if (!failure)
        return 1;
    Say("%s", DescribeOpenFailure(failure).c_str());
    // started is set only once the frame buffer exists, so earlier failures have nothing to tear
    // down.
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
    // A negative count, or null arrays with pairs to read, fail before anything is made.
    if (count < 0 || (count > 0 && (!names || !values)))
        return Failed(OpenStep::Parameters);
    ParamPairs pairs;
    for (int i = 0; i < count; ++i)
        pairs.emplace_back(names[i] ? names[i] : "", values[i] ? values[i] : "");

    // The requested size; every pair goes on to the player unchanged, and a
    // name the client sets itself fails the open.
    long long width = 640, height = 480; // when the host names none
    for (const auto& pair : pairs) {
        if (IsOwnedParameter(pair.first))
            return Failed(OpenStep::Parameters, 0, pair.first);
        // Names match without case; a later width or height overrides an earlier one, and text
        // without digits reads as 0 for FrameFits to judge.
        if (strcasecmp(pair.first.c_str(), "width") == 0)
            width = std::strtoll(pair.second.c_str(), nullptr, 10);
        else if (strcasecmp(pair.first.c_str(), "height") == 0)
            height = std::strtoll(pair.second.c_str(), nullptr, 10);
    }
    if (!FrameFits(width, height, kFrameFileSize))
        return {OpenStep::FrameSize, 0, FrameBufferStep::None, std::to_string(width) + "x" + std::to_string(height)};
    // The pitch is only ever raised: width 800 needs 3200 bytes, so a pitch of 2560 becomes 3200
    // while 4096 stays, and the value carries over to later opens.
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
    // From here a failure needs Teardown, which Open runs on started.
    started = opening;

    // The frame-signal queue lives from Open to Close under a name of its own.
    // Without it (the channel logs why) frames are paced by time alone.
    s.queueName = MakeUniqueQueueName();
    // framesSignalled false makes WaitForNewImage sleep a fixed time instead of waiting on the
    // queue.
    s.framesSignalled = s.frameWaiter.Init(s.queueName, true);

    const PlayerChannel channel{s.frameBuffer.SemaphoreKey(), s.frameBuffer.Path(), s.frameBuffer.Size(), s.queueName};
    const PlayerLaunch launch = MakePlayerLaunch(channel, pairs, useXComposite, environ);
    // With SIGPIPE ignored, a write to a player that has gone fails with EPIPE rather than ending
    // the host process.
    signal(SIGPIPE, SIG_IGN);
    SpawnedPlayer player;
    if (const OpenFailure failure = SpawnPlayer(launch, workingPath, &player))
        return failure;
    // The session takes over the player and its pipe ends before any later step can fail.
    s.player.Adopt(player.pid, player.execReportFd);
    s.eventReadFd = player.eventReadFd;
    s.commandWriteFd = player.commandWriteFd;

    int fds[2];
    // Close-on-exec keeps later children from inheriting the wake pipe; non-blocking keeps its
    // reads and writes from stalling.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return Failed(OpenStep::WakePipe, errno);
    s.wakeReadFd = fds[0];
    s.wakeWriteFd = fds[1];

    // The event thread starts once the session is the client's and holds
    // its thread handle (it waits for the session lock). std::thread reports
    // its failure by exception: it becomes the step's failure here.
    std::lock_guard<std::mutex> hold(sessionLock);
    session = opening;
    try {
        s.eventThread = std::thread([this, opening] {
            { std::lock_guard<std::mutex> handedOver(sessionLock); }
            EventReader(opening, listener).Run();
        });
    } catch (const std::system_error& error) {
        // The session is dropped from the client; Open still tears it down through started.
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
    // Closing first stops the event thread calling the listener, and Wake cuts short its wait.
    s.open = false;
    s.Wake();

    // One "STOP" per counted playback, 200 ms apart unless the player ends.
    const int playbacks = s.playbackCount.exchange(0);
    for (int i = 0; i < playbacks; ++i) {
        WriteCommand(s, FormatLine(MakeCommand(protocol::CommandType::Stop)));
        s.player.AwaitEnd(kStopSpacingMs);
    }
    if (playbacks > 0)
        s.player.AwaitEnd(kPlayerEndGraceMs);

    // A failed lock is logged and the teardown goes on without it.
    const bool locked = LockFrame(s);
    if (s.eventThread.joinable()) {
        // Joining from the event thread itself would throw, as a std::thread cannot join its own
        // thread.
        if (s.eventThread.get_id() == std::this_thread::get_id())
            s.eventThread.detach(); // closed from a listener call: it ends when the call returns
        else
            s.eventThread.join();
    }
    {
        // Under commandLock a concurrent WriteCommand sees either the open descriptor or -1, never
        // a closed one.
        std::lock_guard<std::mutex> hold(s.commandLock);
        if (s.commandWriteFd != -1)
            close(s.commandWriteFd);
        s.commandWriteFd = -1;
    }
    if (locked)
        ReleaseFrame(s);

    s.player.Stop();
    s.frameBuffer.RemoveShared();
    s.frameWaiter.RemoveName();
    std::lock_guard<std::mutex> hold(sessionLock);
    // Kept so that GetPlayerEnd can still answer after the session is gone.
    closedPlayerEnd = s.player.End();
}

// Setters.

void FlashClient::SetListener(IFlashPlayerListener* newListener)
{
    listener = newListener;
    // Wakes an event thread that is waiting for a listener.
    if (Session open = CurrentSession())
        open->Wake();
}

void FlashClient::SetDestPitch(int pitch)
{
    // Stored for the next Open and written into an open session's header at once.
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
    // A failed lock is logged and the crop is written anyway.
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

void FlashClient::SmallStep(bool back)
{
    // back sends 1, forward 0.
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::Step, back ? 1 : 0)).c_str());
}

void FlashClient::BigStep(bool back)
{
    SendCommand(FormatLine(MakeCommand(protocol::CommandType::BigStep, back ? 1 : 0)).c_str());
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

void FlashClient::SendUserText(const char* text, const char* callback, bool flag)
{
    protocol::Command command = MakeCommand(protocol::CommandType::Text);
    // A text field with a control character makes FormatCommand return an empty line, so the write
    // carries no bytes.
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
    // The descriptor is -1 after Teardown, so late commands are dropped.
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
    // Unlock answers true when nothing was held, so only a failed release is logged.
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
    // Remembers the locked session, so UnlockImage releases that one even after a new Open.
    lockedSession = open;
    return true;
}

void FlashClient::UnlockImage()
{
    Session locked;
    {
        std::lock_guard<std::mutex> hold(sessionLock);
        // Moved out, so a second UnlockImage finds nothing and releases nothing.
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
    // Always width × 4, whatever destPitch says; the event thread also sets the header's pitch to
    // width × 4 on each Config.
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
    return open ? open->player.Pid() : -1;
}

PlayerEndStatus FlashClient::GetPlayerEnd() const
{
    // An open session answers from its player; otherwise the end saved by the last Teardown.
    if (Session open = CurrentSession())
        return open->player.End();
    std::lock_guard<std::mutex> hold(sessionLock);
    return closedPlayerEnd;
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
    // Pings at most once per more than two seconds: while lastPingTime holds -1 the first exchange
    // stores now and nothing is sent; otherwise last receives the stored time, and at 103 after
    // 100 the second exchange stores 103 and sends, while a caller that lost the race sees it
    // fail.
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
    // Without a queue, a fixed sleep paces the frames.
    if (s.framesSignalled)
        s.frameWaiter.TimedWait(timeout, &scratch);
    else
        usleep(kUnopenedQueuePauseUs); // keeps the documented pacing
    // A close during the wait ends it without a frame.
    if (!s.open)
        return false;
    IFlashPlayerListener* current = listener.load();
    if (kReadsNewFrameFlag) {
        // The flag is tested and cleared under the lock; the host is called
        // after the release, so that it can lock the image itself.
        const bool locked = LockFrame(s);
        // Taken even when the lock failed, as logged above.
        const bool fresh = s.frameBuffer.Header().TakeNewFrameFlag();
        if (locked)
            ReleaseFrame(s);
        // Checked again since the host call may come after a close.
        if (fresh && current && s.open)
            current->OnNewFrame();
        return fresh;
    }
    // Builds that do not read the flag count every wait as a new frame.
    if (current)
        current->OnNewFrame();
    return true;
}
