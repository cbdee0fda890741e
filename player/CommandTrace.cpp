// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandTrace.h"

#include <glib.h>

#include <cstdlib>
#include <unistd.h>

bool CommandTraceEnabled()
{
    // The variable is read once, on the first call, and the answer is kept for the rest of the
    // process, so changing the variable later has no effect.
    static const bool enabled = [] {
        const char* value = std::getenv("KESTU_TRACE_COMMANDS");
        // Only the first character counts: "1" or "10" turns tracing on, while "0", "" or an unset
        // variable leave it off.
        return value && value[0] == '1';
    }();
    return enabled;
}

void TraceCommand(const std::string& line, const std::string& action)
{
    if (!CommandTraceEnabled())
        return;
    // The whole line is built first and handed to a single write call on the standard error
    // descriptor, bypassing stdio's buffer.
    const std::string text =
        "kestu-command " + std::to_string(g_get_monotonic_time()) + " " + line + " => " + action + "\n";
    (void)!write(STDERR_FILENO, text.data(), text.size());
}
