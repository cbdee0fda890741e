// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "IKestuWindowsListener.h"
#include "IWindowWidget.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Stands in for the page engine's element behind a plug-in window and
// records what the window asks of it.
class RecordingWidget : public IWindowWidget {
public:
    std::string GetTagName() override { return tag; }
    std::string GetAttribute(const std::string& name) override { return name == "type" ? type : ""; }
    bool IsVisible() override { return true; }
    int GetZIndex() override { return z; }
    void Invalidate(int x, int y, int width, int height) override;
    void Update() override { calls.push_back("update"); }
    void DeliverPointer(PointerEvent event, int x, int y) override;
    void DeliverKey(bool down, int code) override;

    std::string tag = "OBJECT";
    std::string type;
    int z = 4;
    std::vector<std::string> calls;
};

class RecordingListener : public IKestuWindowsListener {
public:
    void NewWindow(KestuWindow* window) override { added.push_back(window); }
    void PreCreateWindow(KestuWindow* window) override { preCreated.push_back(window); }

    std::vector<KestuWindow*> added;
    std::vector<KestuWindow*> preCreated;
};

// Windows are real: each one has a GTK top-level window on the test's X
// display. The registry is the process's own; each test starts it afresh.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A created window, registered (the first one as the main window).
    KestuWindow* Make(int x, int y, int w, int h, IWindowWidget* widget = nullptr);

    KestuWindowManager* registry = KestuWindowManager::GetInstance();
    std::vector<std::unique_ptr<KestuWindow>> windows;
};
