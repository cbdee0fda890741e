#pragma once

// The element side of a plug-in window is the page engine's interface.
#include "osgk/IWindowWidget.h"
