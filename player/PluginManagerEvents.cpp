// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PluginManager.h"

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
    dispatcher.SetBrowsing(mode == 1);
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

bool PluginManager::ConfigChange(int width, int height)
{
    return painter.ConfigChange(width, height);
}
