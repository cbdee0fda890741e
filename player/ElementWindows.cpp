// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ElementWindows.h"

#include "KestuWindow.h"
#include "PluginImageCopy.h"

#include <algorithm>

namespace {

bool SamePlace(const OSGK::ElementPlace& place, const KestuWindow& window)
{
    return place.x == window.GetX() && place.y == window.GetY() && place.width == window.GetOriginalWidth() &&
           place.height == window.GetOriginalHeight();
}

} // namespace

ElementWindows::ElementWindows() = default;

// Only at the end of the process: windows still alive are left to the
// system, as the registry they are listed in may be gone already.
ElementWindows::~ElementWindows()
{
    if (makeSource)
        g_source_remove(makeSource);
    for (auto& entry : entries)
        (void)entry.second.window.release();
}

void ElementWindows::ElementAppeared(IWindowWidget& element, const OSGK::ElementPlace& place)
{
    mainThread.Check();
    entries[&element] = Entry{place, nullptr};
    waiting.push_back(&element);
    if (!makeSource)
        makeSource = g_idle_add_full(G_PRIORITY_DEFAULT, MakeWaitingWindows, this, nullptr);
}

// A window being made takes its place once it is made.
void ElementWindows::ElementMoved(IWindowWidget& element, const OSGK::ElementPlace& place)
{
    mainThread.Check();
    auto found = entries.find(&element);
    if (found == entries.end())
        return;
    found->second.place = place;
    KestuWindow* window = found->second.window.get();
    if (!window || window == making)
        return;
    const int oldWidth = window->GetWidth(), oldHeight = window->GetHeight();
    window->Resize(place.x, place.y, place.width, place.height);
    if (onResized && (window->GetWidth() != oldWidth || window->GetHeight() != oldHeight))
        onResized(*window, oldWidth, oldHeight);
}

// The element is deleted when this returns: its window lets go of it now. A
// window in the making is deleted once its making is over.
void ElementWindows::ElementGone(IWindowWidget& element)
{
    mainThread.Check();
    auto found = entries.find(&element);
    if (found == entries.end())
        return;
    std::unique_ptr<KestuWindow> window = std::move(found->second.window);
    entries.erase(found);
    waiting.erase(std::remove(waiting.begin(), waiting.end(), &element), waiting.end());
    if (!window)
        return;
    window->Destroy();
    if (window.get() == making)
        abandoned = std::move(window);
}

void ElementWindows::ElementRepainted(IWindowWidget& element, const OSGK::ElementPicture& picture)
{
    mainThread.Check();
    KestuWindow* window = WindowOf(element);
    if (!window || window == making)
        return;
    const PluginImage image = {picture.pixels, picture.width, picture.height, 4, picture.bytesPerLine};
    const DrawnRect drawn = {0, 0, picture.x, picture.y, picture.width, picture.height};
    CopyPluginImage(window, image, drawn);
}

KestuWindow* ElementWindows::WindowOf(IWindowWidget& element) const
{
    auto found = entries.find(&element);
    return found == entries.end() ? nullptr : found->second.window.get();
}

// At the main loop's default priority, so that a busy page (repaints, page
// messages) does not hold new windows back. The source stays registered
// while it runs, so elements that appear meanwhile join this run rather
// than start a nested one.
gboolean ElementWindows::MakeWaitingWindows(gpointer data)
{
    auto* self = static_cast<ElementWindows*>(data);
    while (!self->waiting.empty()) {
        IWindowWidget* element = self->waiting.front();
        self->waiting.pop_front();
        self->MakeWindow(*element);
    }
    self->makeSource = 0;
    return G_SOURCE_REMOVE;
}

// The engine drew the element before it was reported: once the window is
// made, the whole element is asked for.
void ElementWindows::MakeWindow(IWindowWidget& element)
{
    auto found = entries.find(&element);
    if (found == entries.end() || found->second.window)
        return;
    const OSGK::ElementPlace place = found->second.place;
    found->second.window.reset(new KestuWindow(&element));
    making = found->second.window.get();
    making->Create(place.x, place.y, place.width, place.height);
    making = nullptr;
    if (abandoned) {
        abandoned.reset();
        return;
    }
    found = entries.find(&element);
    KestuWindow& window = *found->second.window;
    const OSGK::ElementPlace now = found->second.place;
    if (!SamePlace(now, window))
        window.Resize(now.x, now.y, now.width, now.height);
    element.Invalidate(now.x, now.y, now.width, now.height);
    element.Update();
}
