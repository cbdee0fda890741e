// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdio>
#include <string>

// kestu-play's output: events, the commands it sent and its notes on
// standard output, one a line with the seconds since the start (plain text
// or JSON objects), and, when standard error is a terminal, one status line
// there that shows how far loading has come.
class PlayConsole {
public:
    PlayConsole(bool json, FILE* messages);

    void Event(double seconds, const std::string& text);
    void Sent(double seconds, const std::string& command);
    void Note(double seconds, const std::string& text);
    void Progress(const std::string& status);
    void EndProgress();
    void Summary(const std::string& text, const std::string& json);

private:
    void Line(double seconds, const char* kind, const std::string& text);
    void ClearStatus();
    void DrawStatus();

    bool json;
    FILE* messages;
    bool statusShown = false;
    bool statusEnabled;
    std::string status;
};
