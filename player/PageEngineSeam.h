// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// The stand-in plug-in suites play plug-in windows without a page: the
// library they preload into the player defines this, and the player then
// starts no page engine. The player itself has no definition (the reference
// is weak), so nothing in its environment can turn its engine off.
extern "C" bool kestu_test_without_page_engine() __attribute__((weak));

inline bool PageEngineTurnedOffByTestLibrary()
{
    return kestu_test_without_page_engine && kestu_test_without_page_engine();
}
