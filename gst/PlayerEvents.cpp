// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerEvents.h"

#include <cstdarg>

// Puts the readers back to their values before any run. A PlayTime or Duration of -1 means the
// player has not told it yet.
void PlayerEvents::Reset()
{
    started = false;
    paused = false;
    playTime = -1;
    duration = -1;
}

// The remaining arguments are name, GType, value triples read by gst_structure_set_valist up to a
// nullptr. The structure goes to the status handler, which takes it, or is freed here when there
// is none.
void PlayerEvents::Post(const char* event, const char* firstField, ...)
{
    GstStructure* status = gst_structure_new("kestu-status", "event", G_TYPE_STRING, event, nullptr);
    if (firstField) {
        va_list fields;
        va_start(fields, firstField);
        gst_structure_set_valist(status, firstField, fields);
        va_end(fields);
    }
    if (handlers.status)
        handlers.status(status);
    else
        gst_structure_free(status);
}

void PlayerEvents::OnPlaybackStarted()
{
    // Set before posting, so a status handler that reads Started already sees true.
    started = true;
    Post("started");
}

void PlayerEvents::OnPlaybackEnded()
{
    // The "ended" status is posted before the ended handler runs. That handler is told whether
    // playback had started, so it can treat an end before the start as a failure.
    Post("ended");
    if (handlers.ended)
        handlers.ended(started);
}

void PlayerEvents::OnNewFrame()
{
    // Frames post no status; they go only to the frame handler.
    if (handlers.frame)
        handlers.frame();
}

void PlayerEvents::OnPaused()
{
    // This flag is what PlayOrPause reads to choose between play and pause.
    paused = true;
    Post("paused");
}

void PlayerEvents::OnResumed()
{
    paused = false;
    Post("resumed");
}

void PlayerEvents::OnProgress(int progress)
{
    Post("progress", "percent", G_TYPE_INT, progress, nullptr);
}

void PlayerEvents::OnPlayTime(int seconds)
{
    // Stored before posting, so TellPlayTime can put this value in the next segment.
    playTime = seconds;
    Post("time", "seconds", G_TYPE_INT, seconds, nullptr);
}

void PlayerEvents::OnDuration(int seconds)
{
    duration = seconds;
    Post("duration", "seconds", G_TYPE_INT, seconds, nullptr);
}

void PlayerEvents::OnConfigChange(int width, int height)
{
    Post("config", "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, nullptr);
}

void PlayerEvents::OnModeChange(int mode)
{
    Post("mode", "mode", G_TYPE_INT, mode, nullptr);
}

void PlayerEvents::OnNotify(const char* first, const char* second, int value)
{
    Post("notify", "first", G_TYPE_STRING, first, "second", G_TYPE_STRING, second, "value", G_TYPE_INT, value,
         nullptr);
}

void PlayerEvents::OnExtensionOn(int id, const char* first, const char* second)
{
    Post("extension-on", "id", G_TYPE_INT, id, "first", G_TYPE_STRING, first, "second", G_TYPE_STRING, second,
         nullptr);
}

void PlayerEvents::OnExtensionOff(int id)
{
    Post("extension-off", "id", G_TYPE_INT, id, nullptr);
}

void PlayerEvents::OnGetText(const char* prompt, const char* callback)
{
    Post("get-text", "prompt", G_TYPE_STRING, prompt, "callback", G_TYPE_STRING, callback, nullptr);
}

void PlayerEvents::OnCanPause(bool canPause)
{
    Post("can-pause", "value", G_TYPE_BOOLEAN, canPause, nullptr);
}

void PlayerEvents::OnCanSkip(bool canSkip)
{
    Post("can-skip", "value", G_TYPE_BOOLEAN, canSkip, nullptr);
}

void PlayerEvents::OnCanSetVolume(bool canSetVolume)
{
    Post("can-set-volume", "value", G_TYPE_BOOLEAN, canSetVolume, nullptr);
}
