// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "RecordingListenerOf.h"
#include "flashclient.h"

// The listeners of the tests' and benchmarks' hosts.

// Writes every call down; its header says its threads.
using RecordingListener = RecordingListenerOf<IFlashPlayerListener>;
