// SPDX-License-Identifier: LGPL-2.1-or-later
#include "WindowTestFixture.h"

#include <gtk/gtk.h>

void RecordingWidget::Invalidate(int x, int y, int width, int height)
{
    calls.push_back("invalidate " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                    std::to_string(height));
}

void RecordingWidget::DeliverPointer(PointerEvent event, int x, int y)
{
    const char* kind = event == PointerEvent::Motion ? "motion" : event == PointerEvent::Press ? "press" : "release";
    calls.push_back(std::string(kind) + " " + std::to_string(x) + " " + std::to_string(y));
}

void RecordingWidget::DeliverKey(bool down, int code)
{
    calls.push_back((down ? "key-down " : "key-up ") + std::to_string(code));
}

void WindowTest::SetUp()
{
    // gtk_init_check fails without an X display; the assertion stops the test before any window is
    // made.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "the window tests need an X display";
    // The registry is the process's single instance, so every setting a test may change is put
    // back here. The zero wait clears any dirty signal left over from an earlier test.
    registry->SetMainWindow(nullptr);
    registry->RegisterListener(nullptr);
    registry->SetGlobalLocker(nullptr);
    registry->SetDefaultCrop(0, 0, 0, 0);
    registry->SetRenderInPlace(false);
    registry->WaitForDirty(0);
}

void WindowTest::TearDown()
{
    // Deletes every window the test made, including ones it pushed onto the list itself.
    windows.clear();
    registry->SetMainWindow(nullptr);
    registry->RegisterListener(nullptr);
}

KestuWindow* WindowTest::Make(int x, int y, int w, int h, IWindowWidget* widget)
{
    // The window is stored before Create, so the fixture owns it whatever Create does.
    windows.emplace_back(new KestuWindow(widget));
    windows.back()->Create(x, y, w, h);
    return windows.back().get();
}
