// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "Protocol.h"
#include "ThreadAffinity.h"

#include <functional>
#include <string>

class BrowserWrapper;

// What each host command does: keys and pointer events go to the active
// window, the playback commands to the control script (as browsing keys
// while the script has set the browsing mode), "STOP" ends the playback.
// Main thread, which makes the player.
class CommandDispatcher {
public:
    CommandDispatcher(BrowserWrapper& scriptHost, std::function<void()> stop)
        : scriptHost(scriptHost), stop(std::move(stop))
    {
    }

    // "STOP" calls stop; the lines queued after it still run, so that each
    // "STOP" the host sends gets its end event.
    void Run(const std::string& line);
    // The script's mode: 1 is browsing.
    void SetBrowsing(bool on) { browsing = on; }

private:
    void DeliverKey(const std::string& line, int code);
    void DeliverClick(const std::string& line, int x, int y);
    void DeliverMove(const std::string& line, int x, int y);
    void RaiseScriptEvent(const std::string& line, const protocol::Command& command);

    const ThreadAffinity mainThread;
    BrowserWrapper& scriptHost;
    const std::function<void()> stop;
    bool browsing = false;
};
