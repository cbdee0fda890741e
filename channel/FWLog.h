// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdarg>
#include <cstdio>
#include <sys/time.h>

// Process-wide diagnostic log. Lines are written exactly as formatted (no
// prefix, no added newline) and flushed at once. Standard error by default.
class FWLog {
public:
    static FWLog* GetInstance();

    virtual ~FWLog();

    FILE* GetLogFile() const { return logFile; }
    FILE* Open(const char* path);
    void Close();

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Log(const char* format, va_list args);

private:
    FWLog();

    FILE* logFile;
};

// Debug data exported for the host's use.
extern "C" {
extern unsigned char MESSGES;
extern int dbg_debug_level;
extern struct timeval dbg_start_up_time;
extern struct timeval dbg_last_time;
void DbgInit();
}
