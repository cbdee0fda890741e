#include "PluginManager.h"

#include "KestuWindowManager.h"

#include <cstdio>

using protocol::EventType;

void PluginManager::SendEventToHost(const std::string& text)
{
    statusEvents.SendText(text);
}

void PluginManager::SendEvent(EventType type, int32_t value, int32_t second)
{
    statusEvents.Send(type, value, second);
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
        if (browsers.Preloader())
            browsers.DeletePreloader();
        return false;
    }
    if (browsers.Preloader() && (width != preloaderWidth || height != preloaderHeight))
        browsers.DeletePreloader();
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
