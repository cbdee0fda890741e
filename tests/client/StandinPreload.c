/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* Stand-in for the drawing interposer `drawhook` in the client library's
 * tests: preloaded into the stand-in player by the client's LD_PRELOAD, it
 * only shows that it was loaded. */
#include <stdlib.h>

__attribute__((constructor)) static void StandinPreloadLoaded(void)
{
    setenv("KESTU_STANDIN_PRELOADED", "1", 1);
}
