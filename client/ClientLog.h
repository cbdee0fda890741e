// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "flashclient.h"

// The client's own messages (an open that failed and why, a frame lock that
// failed, a refused picture size). Each goes, as one text without a line
// feed, to the log function the host set (FlashSetLogFunction), else to the
// host's standard output, where hosts have always read them. Any thread.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Null restores standard output.
void SetLogFunction(FlashLogFunction function, void* data);
