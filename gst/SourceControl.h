// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "SourceState.h"

// The remote control of one element: its navigation events (keys, media
// commands, the pointer in the picture) and its volume, sent to the player.
// Threads: any (navigation events and property changes come from whatever
// thread sends them; the client's commands may be sent from any).

// The volume the player is given, 0 to 100; under settingsLock.
int VolumePercent(const SourceState& s);
void SendVolume(SourceState& s);
// True when the event was one for the player.
bool HandleNavigation(GstKestuSrc* self, GstEvent* event);
