// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageProcessEnds.h"

#include <algorithm>

bool PageProcessEnds::RecordTooOften(int64_t now)
{
    // An end exactly window microseconds old still counts; only an end where now - when is greater
    // than window is dropped.
    ends.erase(std::remove_if(ends.begin(), ends.end(), [&](int64_t when) { return now - when > window; }), ends.end());
    ends.push_back(now);
    return ends.size() > most;
}
