// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// The element side of a plug-in window is the page engine's interface
// (main thread, as stated there).
#include "osgk/IWindowWidget.h"
