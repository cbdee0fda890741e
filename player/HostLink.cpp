// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostLink.h"

#include "CookieJar.h"
#include "StatusEvents.h"

#include <glib.h>
#include <unistd.h>

#include <thread>

namespace {

// How long the main thread has to tear down after the host has gone; the
// kernel releases a frame lock that a process ended by this held (SEM_UNDO).
constexpr std::chrono::seconds kEndFallback{3};
// How often the queue is looked at besides the reader thread's wake-ups.
constexpr guint kCommandPollMs = 50;

} // namespace

HostLink::HostLink(StatusEvents& events, const CookieJar& cookieJar, CommandQueue::Runner runCommand)
    : events(events), cookieJar(cookieJar), commands(std::move(runCommand))
{
}

void HostLink::StartReading(std::chrono::milliseconds silenceLimit)
{
    mainThread.Check();
    commands.Poll(kCommandPollMs);
    CommandReader::Handlers handlers;
    handlers.lines = [this](std::vector<std::string>&& lines) { commands.Queue(std::move(lines)); };
    handlers.endOfInput = [this] { EndWithoutHost(); };
    handlers.silence = [this] { OnSilence(); };
    commandReader.reset(new CommandReader(STDIN_FILENO, silenceLimit, std::move(handlers)));
    commandReader->Start();
}

void HostLink::WatchForEndOfInput()
{
    mainThread.Check();
    CommandReader::Handlers handlers;
    handlers.lines = [](std::vector<std::string>&&) {};
    handlers.endOfInput = [this] { EndWithoutHost(); };
    handlers.silence = [] {};
    commandReader.reset(new CommandReader(STDIN_FILENO, std::chrono::milliseconds(0), std::move(handlers)));
    commandReader->Start();
}

void HostLink::Quit()
{
    events.Send(protocol::EventType::End);
    ending = Ending::Quit;
    if (commandReader)
        commandReader->RequestStop();
}

void HostLink::StopReading()
{
    mainThread.Check();
    if (commandReader)
        commandReader->Stop();
}

void HostLink::OnSilence()
{
    events.Send(protocol::EventType::End);
    events.Close();
    EndWithoutHost();
}

void HostLink::EndWithoutHost()
{
    ending = Ending::HostGone;
    if (commandReader)
        commandReader->RequestStop();
    g_main_context_wakeup(nullptr);
    // Copied: the fallback may outlive this object when the process is
    // already returning from main.
    const std::string jar = cookieJar.Path();
    std::thread([jar] {
        std::this_thread::sleep_for(kEndFallback);
        if (!jar.empty())
            unlink(jar.c_str());
        _exit(0);
    }).detach();
}
