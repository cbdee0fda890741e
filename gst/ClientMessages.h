// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// The client library's own messages, routed to the element's debug category
// instead of the application's standard output. The last message said on
// the calling thread is kept, so that a failed open can name its cause.
// Any thread.
namespace client_messages {

// Sets the client's log function; once per process is enough.
void Route();

// The last message said on this thread since the last call; empty if none.
std::string TakeLast();

} // namespace client_messages
