// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostListener.h"

double HostListener::SecondsSinceStart() const
{
    // Measured from the time given to SetStart, or from construction when it was never called.
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double HostListener::SecondsSincePlayerStart() const
{
    // Relative to the first START, so 12.5 s since start with START at 2.5 s gives 10.
    return started ? SecondsSinceStart() - startedAt : -1;
}

std::vector<PlayerEvent> HostListener::TakeEvents()
{
    std::lock_guard<std::mutex> hold(lock);
    std::vector<PlayerEvent> taken;
    // Swapping under the lock takes every pending event and leaves the queue empty in one step, so
    // no event is lost or handed out twice.
    taken.swap(pending);
    return taken;
}

void HostListener::WaitForEvents(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> hold(lock);
    // Returns at once when events are already waiting; it takes none, leaving that to TakeEvents.
    arrived.wait_for(hold, timeout, [this] { return !pending.empty(); });
}

void HostListener::Record(std::string text)
{
    std::lock_guard<std::mutex> hold(lock);
    // The time is read inside the lock, so queued events are in order of their times.
    pending.push_back({SecondsSinceStart(), std::move(text)});
    arrived.notify_all();
}

namespace {

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

} // namespace

void HostListener::OnPlaybackStarted()
{
    // Only the first START sets the start time; a repeated START keeps it.
    if (!started)
        startedAt = SecondsSinceStart();
    started = true;
    Record("START");
}

void HostListener::OnPlaybackEnded()
{
    ended = true;
    Record("END");
}

void HostListener::OnNewFrame()
{
    // Frames are not queued as events; onFrame runs directly on the calling thread.
    if (onFrame)
        onFrame();
}

void HostListener::OnPaused()
{
    paused = true;
    Record("PAUSED");
}

void HostListener::OnResumed()
{
    paused = false;
    Record("RESUMED");
}

void HostListener::OnProgress(int progress)
{
    Record("PROGRESS " + std::to_string(progress));
}

void HostListener::OnPlayTime(int seconds)
{
    Record("TIME " + std::to_string(seconds));
}

void HostListener::OnDuration(int seconds)
{
    Record("DURATION " + std::to_string(seconds));
}

void HostListener::OnConfigChange(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
    // A CONFIG before START, such as the preloader page's, leaves contentConfigured false; only
    // one after START sets it.
    if (started)
        contentConfigured = true;
    Record("CONFIG " + std::to_string(newWidth) + " " + std::to_string(newHeight));
}

void HostListener::OnModeChange(int mode)
{
    Record("MODE " + std::to_string(mode));
}

void HostListener::OnNotify(const char* first, const char* second, int value)
{
    // The texts are joined with single spaces as received, so a text containing a space cannot be
    // told apart from two.
    Record(std::string("NOTIFY ") + first + " " + second + " " + std::to_string(value));
}

void HostListener::OnExtensionOn(int id, const char* first, const char* second)
{
    Record("EXTON " + std::to_string(id) + " " + first + " " + second);
}

void HostListener::OnExtensionOff(int id)
{
    Record("EXTOFF " + std::to_string(id));
}

void HostListener::OnGetText(const char* prompt, const char* callback)
{
    Record(std::string("GETTEXT ") + prompt + " " + callback);
}

void HostListener::OnCanPause(bool canPause)
{
    // Flags appear as 1 or 0, e.g. CANPAUSE 1.
    Record("CANPAUSE " + Flag(canPause));
}

void HostListener::OnCanSkip(bool canSkip)
{
    Record("CANSKIP " + Flag(canSkip));
}

void HostListener::OnCanSetVolume(bool canSetVolume)
{
    Record("CANSETVOLUME " + Flag(canSetVolume));
}
