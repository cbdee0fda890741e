// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "Protocol.h"
#include "ThreadAffinity.h"

#include <functional>
#include <string>

class BrowserWrapper;
class BuiltInControl;

// What each host command does: keys and pointer events go to the active
// window, the playback commands to the control script (as browsing keys
// while the script has set the browsing mode) or, where the script has no
// handler for one, to the built-in control of the page's media element;
// "STOP" ends the playback.
// Main thread, which makes the player.
class CommandDispatcher {
public:
    CommandDispatcher(BrowserWrapper& scriptHost, BuiltInControl& builtIn, std::function<void()> stop)
        : scriptHost(scriptHost), builtIn(builtIn), stop(std::move(stop))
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
    // A playback command: to the script's handler, or to the built-in
    // control when it takes the command.
    void RunPlayback(const std::string& line, const char* handler, const std::string& scriptCall,
                     const std::function<void()>& raise, const std::string& builtInCall,
                     const std::function<void()>& builtInRun);

    const ThreadAffinity mainThread;
    BrowserWrapper& scriptHost;
    BuiltInControl& builtIn;
    const std::function<void()> stop;
    bool browsing = false;
};
