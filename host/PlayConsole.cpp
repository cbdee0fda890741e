// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayConsole.h"

#include <json-glib/json-glib.h>
#include <unistd.h>

PlayConsole::PlayConsole(bool json, FILE* messages)
    : json(json), messages(messages), statusEnabled(isatty(fileno(messages)) == 1)
{
}

void PlayConsole::Line(double seconds, const char* kind, const std::string& text)
{
    // The status line is erased before the line is printed and drawn again after, so it stays the
    // last line on the terminal.
    ClearStatus();
    if (json) {
        JsonBuilder* builder = json_builder_new();
        json_builder_begin_object(builder);
        json_builder_set_member_name(builder, "time");
        // The time is cut to whole milliseconds: 1.23456 s becomes 1.234.
        json_builder_add_double_value(builder, static_cast<long>(seconds * 1000) / 1000.0);
        json_builder_set_member_name(builder, kind);
        json_builder_add_string_value(builder, text.c_str());
        json_builder_end_object(builder);
        JsonNode* root = json_builder_get_root(builder);
        gchar* line = json_to_string(root, FALSE);
        std::printf("%s\n", line);
        g_free(line);
        json_node_unref(root);
        g_object_unref(builder);
    } else {
        // Plain text marks sent commands with >, notes with #, and events with nothing.
        const char* mark = std::string(kind) == "sent" ? "> " : std::string(kind) == "note" ? "# " : "";
        std::printf("[%8.3f] %s%s\n", seconds, mark, text.c_str());
    }
    std::fflush(stdout);
    DrawStatus();
}

void PlayConsole::Event(double seconds, const std::string& text)
{
    Line(seconds, "event", text);
}

void PlayConsole::Sent(double seconds, const std::string& command)
{
    Line(seconds, "sent", command);
}

void PlayConsole::Note(double seconds, const std::string& text)
{
    Line(seconds, "note", text);
}

void PlayConsole::Progress(const std::string& text)
{
    // An unchanged status is not redrawn, so repeated calls do not flicker.
    if (!statusEnabled || text == status)
        return;
    ClearStatus();
    status = text;
    DrawStatus();
}

void PlayConsole::EndProgress()
{
    ClearStatus();
    status.clear();
}

void PlayConsole::Summary(const std::string& text, const std::string& jsonText)
{
    EndProgress();
    std::printf("%s\n", json ? jsonText.c_str() : text.c_str());
    std::fflush(stdout);
}

void PlayConsole::ClearStatus()
{
    if (!statusShown)
        return;
    // A carriage return and an erase to end of line remove the status without leaving a blank
    // line.
    std::fprintf(messages, "\r\033[K");
    std::fflush(messages);
    statusShown = false;
}

void PlayConsole::DrawStatus()
{
    if (!statusEnabled || status.empty())
        return;
    // No newline is written, so the next ClearStatus can overwrite the line in place.
    std::fprintf(messages, "%s", status.c_str());
    std::fflush(messages);
    statusShown = true;
}
