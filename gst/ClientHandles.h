// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

class FlashClient;

// The process's flashclient handles. The client interface has no function
// that destroys a client, so an element gives its handle back when it is
// finalized and the next element takes it, instead of making one more.
// Take and Give may be called from any thread.
namespace client_handles {

// A closed client with no listener.
FlashClient* Take();
// The client must be closed; its listener is cleared here.
void Give(FlashClient* client);

} // namespace client_handles
