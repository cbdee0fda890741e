// SPDX-License-Identifier: LGPL-2.1-or-later
// A host built only from the installed header and `pkg-config flashclient`.
#include <flashclient.h>

#include <cstdio>

int main()
{
    FlashClient* client = FlashCreate(0);
    if (!client || FlashGetImage(client) != nullptr || FlashGetWidth(client) != 0 || FlashIsDone(client)) {
        std::puts("installed library misbehaves");
        return 1;
    }
    FlashPause(nullptr);
    std::puts("installed flashclient works");
    return 0;
}
