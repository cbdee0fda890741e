#pragma once

// The element side of a plug-in window is the page engine's interface
// (main thread, as stated there).
#include "osgk/IWindowWidget.h"
