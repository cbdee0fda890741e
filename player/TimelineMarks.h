// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Where the player's start and end spend their time. With
// KESTU_TIMELINE_MARKS naming a file, each step (from main to the first
// choice of a video, and from the quit request to the end of main) appends
// one line to it: "<monotonic microseconds> <step>"; the clock is the one
// g_get_monotonic_time and std::chrono::steady_clock read, so a host can set
// the lines beside its own times. Without the variable nothing is written.
// Main thread.
void MarkTimeline(const char* step);
