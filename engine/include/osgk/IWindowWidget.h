// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// What a plug-in window needs from the page element that hosts it: the
// element's tag and attributes, its visibility and stacking order, repaints,
// and input. The page engine implements it for each embedded element; a
// window without one (the main window) gets these neutral answers. Called on
// the main thread, the page engine's and the plug-in windows' one.
class IWindowWidget {
public:
    enum class PointerEvent { Motion, Press, Release };
    // How the element is shown: not at all, alone as the picture (its frames
    // may then come from elsewhere than the page's painting), or in its
    // place in the page.
    enum class View { Off, Alone, InPage };

    virtual ~IWindowWidget() = default;

    virtual std::string GetTagName() { return std::string(); }
    // Attribute names are compared without regard to ASCII case.
    virtual std::string GetAttribute(const std::string& name) { return std::string(); }
    virtual bool HasAttribute(const std::string& name) { return false; }
    virtual bool IsVisible() { return false; }
    virtual int GetZIndex() { return 0; }

    // The rectangle is the window's place in the page; not synchronous.
    virtual void Invalidate(int x, int y, int width, int height) {}
    // Repaints what is invalid now.
    virtual void Update() {}
    virtual void SetFocus(bool on) {}
    virtual void Resize(int width, int height) {}
    // The page's built-in media control follows this element from now on
    // (OSGK::ControlMedia): its own media, or the main video of the frame it
    // holds.
    virtual void FollowMedia() {}
    // Only an element on view is drawn for its window.
    virtual void SetView(View view) {}
    // False while the element's pictures come from elsewhere than the page's
    // painting and the page does not paint it: shown in the page, its window
    // is drawn over the page's picture.
    virtual bool IsPaintedByPage() { return true; }

    // A point in the window's own pixels; presses and releases are of button 1.
    virtual void DeliverPointer(PointerEvent event, int x, int y) {}
    virtual void DeliverKey(bool down, int code) {}
};
