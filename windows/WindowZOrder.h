// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <vector>

class KestuWindow;

// The windows in the order they are drawn, bottom first: ascending Z order
// (GetZOrder), each window placed before the first one already placed
// whose Z order is equal or higher, taking them in the given (registry)
// order. The one ordering the compositor and the drawing over the page
// share. Main thread, as the windows' Z order is read there.
std::vector<KestuWindow*> InZOrder(const std::vector<KestuWindow*>& registryOrder);
