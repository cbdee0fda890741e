// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "SourceState.h"

// The pictures of one element's stream: each new picture of the frame
// buffer copied once, under its lock, into a buffer of the negotiated pool,
// after a renegotiation when its size changed. Threads: the streaming
// thread.

// The pipeline's running time now; none without a clock.
GstClockTime RunningTimeNow(GstElement* element);
// GST_FLOW_CUSTOM_SUCCESS when there is no picture to give.
GstFlowReturn TakePicture(GstKestuSrc* self, GstClockTime arrival, GstBuffer** out);
