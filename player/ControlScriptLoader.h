// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ThreadAffinity.h"

#include <string>

class BrowserWrapper;

// The site's control script, loaded once: the one found for the page's site
// (in the run directory, or from the script directory service) or one the
// page names in its "kestu-control" meta tag. The host's own script
// ("ks-jsactions") is the script host's. Main thread, which makes the player.
class ControlScriptLoader {
public:
    explicit ControlScriptLoader(BrowserWrapper& scriptHost) : scriptHost(scriptHost) {}

    // The script of the site of address, unless a script is loaded already.
    void LoadForSite(const std::string& address);
    // A script the page names; only over HTTP(S).
    void LoadNamedByPage(const std::string& location);
    bool IsLoaded() const { return loaded; }

private:
    const ThreadAffinity mainThread;
    BrowserWrapper& scriptHost;
    bool loaded = false;
};
