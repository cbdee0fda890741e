// SPDX-License-Identifier: LGPL-2.1-or-later
#include "WindowCompositor.h"

#include "FrameOutput.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "WindowZOrder.h"

#include <string>

// Filters in the manager's order, then InZOrder rearranges the chosen windows bottom to top.
std::vector<KestuWindow*> WindowCompositor::WindowsToCompose(KestuWindowManager& manager, bool renderBrowser) const
{
    KestuWindow* active = manager.GetActiveWindow();
    std::vector<KestuWindow*> taken;
    for (KestuWindow* window : manager.GetWindows())
        if (window->IsFullScreen() || renderBrowser || window == active)
            taken.push_back(window);
    return InZOrder(taken);
}

bool WindowCompositor::Compose(bool renderBrowser)
{
    mainThread.Check();
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    // The registry stays locked for the whole pass, so the window pointers gathered here stay
    // registered while they are used.
    KestuWindowManager::ScopedLock registry(manager);
    const std::vector<KestuWindow*> windows = WindowsToCompose(*manager, renderBrowser);
    // With nothing on view and no page to announce, the frame is not even locked.
    if (!renderBrowser && windows.empty())
        return false;

    // A failed lock does not stop the pass; Unlock is only called when Lock succeeded.
    const bool locked = frame.Lock();
    bool rendered = false;
    // In render-browser mode a frame is always announced, since the page may have painted;
    // rendered only turns true through a window.
    bool updated = renderBrowser;
    for (KestuWindow* window : windows) {
        const std::string tagName = window->GetTagName();
        // Windows without a tag name or at negative coordinates are neither updated nor counted as
        // changed.
        if (tagName.empty() || window->GetX() < 0 || window->GetY() < 0)
            continue;
        window->UpdateWidget();
        if (window->IsDirty() || renderBrowser) {
            rendered = true;
            updated = true;
        }
    }
    // A window's own pixels were announced when they were drawn; what is
    // left is a page painted since the last signal.
    if (updated)
        frame.Announce();
    // Render-browser mode shows the main window, otherwise the active window; with neither, the
    // window id is not touched.
    KestuWindow* shown = renderBrowser ? manager->GetMainWindow() : manager->GetActiveWindow();
    if (shown)
        RecordShownWindow(*shown);
    if (locked)
        frame.Unlock();
    return rendered;
}

void WindowCompositor::RecordShownWindow(KestuWindow& window)
{
    mainThread.Check();
    const unsigned long xid = window.GetNativePort();
    // A window without a native X window gives 0, and the host's last window id is left as it was.
    if (xid)
        frame.SetWindowId(xid);
}
