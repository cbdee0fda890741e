// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "RemoteKeys.h"

#include <string>
#include <termios.h>
#include <vector>

// Remote-control keys typed in the terminal: standard input in raw mode
// (Ctrl-C still interrupts) for as long as the object lives.
class TerminalKeys {
public:
    // Does nothing when standard input is not a terminal.
    TerminalKeys();
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    bool Active() const { return active; }
    // The keys typed since the last call.
    std::vector<RemoteKey> Take();

private:
    bool active = false;
    termios saved = {};
    std::string pending;
};
