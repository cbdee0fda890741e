// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ClientMessages.h"

#include "KestuSrcDebug.h"

#include "flashclient.h"

namespace client_messages {

namespace {

// thread_local, so TakeLast sees only the messages logged on its own thread.
thread_local std::string last;

void Log(const char* message, void*)
{
    GST_CAT_WARNING(kestu_src_debug, "client: %s", message);
    last = message;
}

} // namespace

void Route()
{
    FlashSetLogFunction(Log, nullptr);
}

std::string TakeLast()
{
    std::string message;
    // The swap leaves the slot empty, so each message is returned once.
    message.swap(last);
    return message;
}

} // namespace client_messages
