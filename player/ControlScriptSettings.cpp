// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ControlScriptSettings.h"

#include "BrowserWrapper.h"

void ControlScriptSettings::ReadFrom(BrowserWrapper& script)
{
    // Each getter is given the current value as its default, so a property the script leaves unset
    // keeps the earlier value across both reads.
    page.browserFps = script.GetIntKestuProp("browserFps", page.browserFps);
    page.browserWidth = script.GetIntKestuProp("browserWidth", page.browserWidth);
    page.browserHeight = script.GetIntKestuProp("browserHeight", page.browserHeight);
    page.preloaderWidth = script.GetIntKestuProp("preloaderWidth", page.preloaderWidth);
    page.preloaderHeight = script.GetIntKestuProp("preloaderHeight", page.preloaderHeight);
    // Only a property that is present replaces the optional, even when it is empty, which means no
    // preloader.
    if (script.HasKestuProp("preloader"))
        preloader = script.GetStringKestuProp("preloader", std::string());
    earlyTimers = script.GetBoolKestuProp("earlyTimers", earlyTimers);
    // The script sets the opposite flag, so both sides are inverted: an unset disableProfile keeps
    // keepProfile, and disableProfile true makes it false.
    keepProfile = !script.GetBoolKestuProp("disableProfile", !keepProfile);
    enableWebGL = script.GetBoolKestuProp("enableWebGL", enableWebGL);
}
