#include "PluginManager.h"

#include "KestuWindowManager.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using protocol::Event;
using protocol::EventType;

namespace {

// The reader thread's watchdog also reports; a line leaves in one piece.
std::mutex outputLock;

void WriteAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += static_cast<size_t>(count);
    }
}

} // namespace

// An empty text is an event that could not be formatted (a text field that
// would break its line): nothing is sent.
void PluginManager::SendEventToFlashClient(const std::string& text)
{
    if (text.empty()) {
        std::fprintf(stderr, "event refused: a text field holds a control character\n");
        return;
    }
    std::lock_guard<std::mutex> hold(outputLock);
    WriteAll(STDOUT_FILENO, text + "\n");
}

void PluginManager::SendEvent(EventType type, int32_t value, int32_t second)
{
    Event event;
    event.type = type;
    event.value = value;
    event.second = second;
    SendEventToFlashClient(protocol::FormatEvent(event));
}

void PluginManager::PlaybackPaused()
{
    SendEvent(EventType::Paused);
}

void PluginManager::PlaybackResumed()
{
    SendEvent(EventType::Resumed);
}

void PluginManager::PlayerProgress(int progress)
{
    SendEvent(EventType::Progress, progress);
}

void PluginManager::PlayTime(int time)
{
    SendEvent(EventType::Time, time);
}

void PluginManager::SetDuration(int duration)
{
    SendEvent(EventType::Duration, duration);
}

void PluginManager::ModeChange(int mode)
{
    browserMode = mode == 1;
    SendEvent(EventType::Mode, mode);
}

void PluginManager::SetCanPause(bool on)
{
    SendEvent(EventType::CanPause, on);
}

void PluginManager::SetCanSkip(bool on)
{
    SendEvent(EventType::CanSkip, on);
}

void PluginManager::SetCanSetVolume(bool on)
{
    SendEvent(EventType::CanSetVolume, on);
}

// The frame pixels take the new geometry and are cleared. The host reads
// the size from the event, so a size that does not fit the frame buffer is
// neither set up nor announced (false); the preloader, whose picture the
// frame no longer holds, is stopped either way.
bool PluginManager::ConfigChange(int width, int height)
{
    if (!frameOutput.Fits(width, height)) {
        std::fprintf(stderr, "CONFIG %d %d refused: it does not fit the frame buffer\n", width, height);
        if (preloaderBrowser)
            DeletePreloaderBrowser();
        return false;
    }
    if (preloaderBrowser && (width != preloaderWidth || height != preloaderHeight))
        DeletePreloaderBrowser();
    const bool locked = LockImageRender();
    KestuWindowManager::GetInstance()->SetGlobalSurface(GetImageRenderAddress(), width * 4, height);
    frameWidth = width;
    frameHeight = height;
    frameOutput.Clear(width, height);
    SendEvent(EventType::Config, width, height);
    if (locked)
        UnlockImageRender();
    return true;
}
