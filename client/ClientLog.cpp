// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ClientLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex logLock;
FlashLogFunction logFunction = nullptr;
void* logData = nullptr;

} // namespace

void SetLogFunction(FlashLogFunction function, void* data)
{
    std::lock_guard<std::mutex> hold(logLock);
    logFunction = function;
    // data is kept only with a function, so a null function clears both.
    logData = function ? data : nullptr;
}

void Say(const char* format, ...)
{
    FlashLogFunction function;
    void* data;
    {
        // Read under the lock, the function is called outside it, so it may itself log or set a
        // new function.
        std::lock_guard<std::mutex> hold(logLock);
        function = logFunction;
        data = logData;
    }
    va_list args;
    va_start(args, format);
    if (!function) {
        std::vfprintf(stdout, format, args);
        va_end(args);
        std::fflush(stdout);
        return;
    }
    char message[1024];
    // Longer messages are cut to 1023 characters.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    function(message, data);
}
