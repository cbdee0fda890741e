// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "EngineTestSupport.h"
#include "KestuWindow.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A page of the real engine whose embedded elements become plug-in windows,
// with a main window made first, as the player does. What the engine
// captures of the elements goes through the player's copy routine into the
// windows' buffers, and is recorded.
class ElementWindowsTest : public ::testing::Test {
public:
    // The part of a window one capture filled.
    struct Capture {
        KestuWindow* window;
        int x, y, width, height;
    };

protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    static void SetUpTestSuite();
    void TearDown() override;

    bool Load(const std::string& html);
    // The plug-in window whose element has the given id attribute; null
    // when there is none.
    static KestuWindow* WindowOf(const std::string& id);
    // Waits until the window of that element is at (x, y) with that size.
    bool WaitForGeometry(const std::string& id, int x, int y, int width, int height);
    // A script round trip after the page was last drawn: every
    // invalidation that came before has reached the element windows.
    void Settle();
    static std::vector<Capture> CapturesOf(KestuWindow* window);
    static void ForgetCaptures();

    LocalHttpServer server;
    OSGK::Browser browser{EngineTest::SharedEmbedding(), kWidth, kHeight};
};
