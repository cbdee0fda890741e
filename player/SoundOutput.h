// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// On a machine without sound output GStreamer's audio sinks report an error
// for every media element. There, unless the environment already ranks
// GStreamer's features, the audio sinks are ranked out before the engine
// starts its processes (video still plays). A machine with sound keeps them.
void QuietAudioSinksWithoutSoundOutput();

// Whether the machine has a sound output: an ALSA playback device or a
// sound server to connect to.
bool HasSoundOutput();
