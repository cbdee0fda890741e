// SPDX-License-Identifier: LGPL-2.1-or-later
// The tasks V8 posts for a script host's isolate (collection steps, the
// memory reducer, finalization callbacks) run from the main loop: without
// them a long-running control script's heap is never given back. A
// finalization callback is the task a script can see.
#include "ScriptHostTest.h"

#include <glib.h>
#include <v8.h>

#include <chrono>
#include <thread>

namespace {

class EngineTasks : public ScriptHostTest {
protected:
    // gc() for the script; contexts made from now on have it.
    static void SetUpTestSuite() { v8::V8::SetFlagsFromString("--expose-gc"); }
};

TEST_F(EngineTasks, AFinalizationCallbackRunsFromTheMainLoop)
{
    ASSERT_EQ(Eval("var finalized = false;"
                   "var registry = new FinalizationRegistry(function () { finalized = true; });"
                   "(function () { registry.register({}, 'gone'); })();"
                   "gc(); typeof registry"),
              "object");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Eval("finalized") != "true" && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(Eval("finalized"), "true");
}

} // namespace
