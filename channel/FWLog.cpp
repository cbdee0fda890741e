// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FWLog.h"

extern "C" {
// Plain C symbols with fixed initial values for the host to read or set; nothing in this file
// reads them besides DbgInit.
unsigned char MESSGES = 1;
int dbg_debug_level = 5;
struct timeval dbg_start_up_time = {0, 0};
struct timeval dbg_last_time = {0, 0};

void DbgInit()
{
    gettimeofday(&dbg_start_up_time, nullptr);
}
}

// Function-local static: made on the first call and shared by all later callers.
FWLog* FWLog::GetInstance()
{
    static FWLog instance;
    return &instance;
}

FWLog::FWLog() : logFile(stderr) {}

FWLog::~FWLog() = default;

FILE* FWLog::Open(const char* path)
{
    // When fopen fails, logFile becomes null and Log writes nothing until a later Open succeeds.
    logFile = std::fopen(path, "w");
    return logFile;
}

void FWLog::Close()
{
    if (logFile)
        std::fclose(logFile);
    // Cleared so later Log calls return quietly instead of writing to a closed stream.
    logFile = nullptr;
}

void FWLog::Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Log(format, args);
    va_end(args);
}

void FWLog::Log(const char* format, va_list args)
{
    if (!logFile)
        return;
    std::vfprintf(logFile, format, args);
    std::fflush(logFile);
}
