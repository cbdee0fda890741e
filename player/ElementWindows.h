// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ThreadAffinity.h"
#include "osgk/ElementEvents.h"

#include <glib.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class KestuWindow;

// The plug-in windows of the pages' embedded elements: one window for each
// element the engine reports, made at the element's place, moved with it
// and destroyed with it, and filled with the element's pictures.
//
// The engine tells of elements from inside its own callbacks, where no
// control-script code may run; making a window announces it to the script,
// so windows are made from an idle source of the main loop. Moves and
// destruction run no script and happen at once. Main thread, which makes it.
class ElementWindows : public OSGK::ElementListener, public OSGK::ElementPictureSink {
public:
    ElementWindows();
    ~ElementWindows();
    ElementWindows(const ElementWindows&) = delete;
    ElementWindows& operator=(const ElementWindows&) = delete;

    void ElementAppeared(IWindowWidget& element, const OSGK::ElementPlace& place) override;
    void ElementMoved(IWindowWidget& element, const OSGK::ElementPlace& place) override;
    void ElementGone(IWindowWidget& element) override;
    void ElementRepainted(IWindowWidget& element, const OSGK::ElementPicture& picture) override;

    // The element's window once it is made; null before and after.
    KestuWindow* WindowOf(IWindowWidget& element) const;

    // Hears of a window whose picture (its cropped size) changed size as its
    // element did, with the size it had, before any picture of the new size
    // is taken. It is called from inside the engine's callbacks: it runs no
    // script and does not run the main loop.
    using ResizeListener = std::function<void(KestuWindow& window, int oldWidth, int oldHeight)>;
    void SetResizeListener(ResizeListener listener) { onResized = std::move(listener); }

private:
    struct Entry {
        OSGK::ElementPlace place;
        std::unique_ptr<KestuWindow> window;
    };

    static gboolean MakeWaitingWindows(gpointer self);
    void MakeWindow(IWindowWidget& element);

    const ThreadAffinity mainThread;
    std::map<IWindowWidget*, Entry> entries;
    std::deque<IWindowWidget*> waiting;
    guint makeSource = 0;
    // The window being made: the script it runs may iterate the main loop,
    // and the engine may then report its element moved or gone.
    KestuWindow* making = nullptr;
    std::unique_ptr<KestuWindow> abandoned;
    ResizeListener onResized;
};
