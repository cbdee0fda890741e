// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EventReader.h"

#include "ClientLog.h"
#include "FrameBuffer.h"
#include "Protocol.h"

#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kIdleEventPauseMs = 10;
// How long an ended event pipe waits for the player's exit, so that the
// host can be told how it ended.
constexpr int kPlayerExitWaitMs = 300;

} // namespace

void EventReader::Run()
{
    OpenSession& s = *session;
    while (s.open) {
        if (!Listener()) {
            // Events stay unread until the host sets a listener.
            s.WaitForWake(1000);
            continue;
        }
        WaitForPlayerEvent(1000000);
    }
}

int EventReader::WaitForPlayerEvent(int timeout)
{
    OpenSession& s = *session;
    if (s.eventPipeEnded) {
        // The player is gone and nothing more can come; wait to be woken.
        s.WaitForWake(timeout < 0 ? -1 : timeout / 1000);
        return 0;
    }
    bool arrived = false;
    bool ended = false;
    pollfd fds[2] = {{s.eventReadFd, POLLIN, 0}, {s.wakeReadFd, POLLIN, 0}};
    const timespec limit = {timeout / 1000000, static_cast<long>(timeout % 1000000) * 1000L};
    const int ready = ppoll(fds, 2, timeout < 0 ? nullptr : &limit, nullptr);
    if (ready > 0 && fds[1].revents)
        s.DrainWake();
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
            HandleEvent(line);
    });
    if (ended && s.open) {
        s.player.AwaitEnd(kPlayerExitWaitMs);
        // The player is gone: the playbacks it counted have ended, and a
        // player that never started one (it failed to run or died first)
        // has ended too, or its host would wait for it for ever.
        const bool counted = s.playbackCount.exchange(0) > 0;
        if (counted || !s.playbackStarted) {
            if (IFlashPlayerListener* current = Listener())
                current->OnPlaybackEnded();
        }
    }
    if (!arrived && !ended && s.open)
        s.WaitForWake(kIdleEventPauseMs);
    return arrived ? 1 : 0;
}

void EventReader::HandleEvent(const char* line)
{
    OpenSession& s = *session;
    const protocol::Event event = protocol::ParseEvent(line);
    IFlashPlayerListener* current = Listener();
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
