// SPDX-License-Identifier: LGPL-2.1-or-later
// The exported C interface: the 27 functions and the extensions under their
// plain names, each safe with a null handle.

#include "flashclient.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace {

// Plain C names of the exported interface; dlsym finds them only if they are exported without C++
// name mangling.
const char* const kExportedNames[] = {
    "FlashCreate",       "FlashOpen",          "FlashClose",          "FlashUpdate",        "FlashLockImage",
    "FlashUnlockImage",  "FlashGetImage",      "FlashGetWidth",       "FlashGetHeight",     "FlashGetPitch",
    "FlashGetDepth",     "FlashSetDestPitch",  "FlashSetWorkingPath", "FlashSendKeyStroke", "FlashSendMouseClick",
    "FlashSendMouseMove", "FlashSetCrop",      "FlashSetCallback",    "FlashSmallStep",     "FlashBigStep",
    "FlashPause",        "FlashPlay",          "FlashIsPaused",       "FlashIsDone",        "FlashSetVolume",
    "FlashActivateExt",  "FlashUserText",
};
// Adding or dropping an entry breaks the build, so the list cannot drift from the count of 27.
static_assert(sizeof kExportedNames / sizeof kExportedNames[0] == 27, "27 functions");
// Extensions checked apart from the 27 so that count stays exact.
const char* const kExtensionNames[] = {"FlashGetPlayerEnd", "FlashGetOwnedParameterNames", "FlashSetLogFunction"};

TEST(Exports, TheTwentySevenNamesResolveUnmangledFromTheBuiltLibrary)
{
    // KESTU_FLASHCLIENT_LIBRARY is the built library's path. With RTLD_NOW, a dependency the
    // library cannot resolve fails this dlopen rather than a later call.
    void* library = dlopen(KESTU_FLASHCLIENT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // The failure message names each symbol that did not resolve.
    for (const char* name : kExportedNames)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    for (const char* name : kExtensionNames)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The library also exports the client class and the channel's classes and
    // debug data under their own names.
    for (const char* name : {"MESSGES", "dbg_debug_level", "dbg_start_up_time", "dbg_last_time", "DbgInit",
                             "_ZN5FWLog11GetInstanceEv"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // Closed after every lookup, so no symbol pointer is used past it.
    dlclose(library);
}

TEST(Exports, EveryFunctionAcceptsANullHandle)
{
    // Each call below gets the same null handle. Getters must answer 0, null or false and commands
    // must do nothing, with no crash.
    FlashClient* none = nullptr;
    const char* names[] = {"src"};
    const char* values[] = {"x"};
    EXPECT_EQ(FlashOpen(none, 1, names, values), 0);
    FlashClose(none);
    FlashUpdate(none, 1000);
    FlashLockImage(none);
    FlashUnlockImage(none);
    EXPECT_EQ(FlashGetImage(none), nullptr);
    EXPECT_EQ(FlashGetWidth(none), 0);
    EXPECT_EQ(FlashGetHeight(none), 0);
    EXPECT_EQ(FlashGetPitch(none), 0);
    EXPECT_EQ(FlashGetDepth(none), 0);
    FlashSetDestPitch(none, 1);
    FlashSetWorkingPath(none, "/tmp");
    FlashSendKeyStroke(none, 1);
    FlashSendMouseClick(none, 1, 2);
    FlashSendMouseMove(none, 1, 2);
    FlashSetCrop(none, 1, 2, 3, 4);
    FlashSetCallback(none, nullptr);
    FlashSmallStep(none, true);
    FlashBigStep(none, false);
    FlashPause(none);
    FlashPlay(none);
    EXPECT_FALSE(FlashIsPaused(none));
    EXPECT_FALSE(FlashIsDone(none));
    FlashSetVolume(none, 50);
    FlashActivateExt(none, 1);
    FlashUserText(none, "a", "b", true);
    // Starts at -1 so the check below shows FlashGetPlayerEnd writes 0 through the pointer even
    // for a null handle.
    int detail = -1;
    EXPECT_EQ(FlashGetPlayerEnd(none, &detail), FLASH_PLAYER_NOT_ENDED);
    EXPECT_EQ(detail, 0);
    // FlashCreate takes no handle; what it makes is usable at once.
    FlashClient* created = FlashCreate(0);
    ASSERT_NE(created, nullptr);
    // A client made but never opened behaves like the null handle for the getters.
    EXPECT_EQ(FlashGetImage(created), nullptr) << "never opened";
    EXPECT_EQ(FlashGetWidth(created), 0);
    EXPECT_FALSE(FlashIsPaused(created));
    FlashPause(created); // no player: lost quietly
}

} // namespace
