// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ElementReport.h"
#include "PlaceOverlay.h"
#include "osgk/ElementEvents.h"

#include <cairo.h>

namespace videotap {
class RingReader;
}

#include <memory>
#include <string>

namespace OSGK {
namespace Impl {

class PageElement;

// What an element needs from the page that holds it.
class ElementHost {
public:
    // Captures what is pending of the page's elements from an idle callback:
    // the caller may hold the frame lock the capture's copy takes.
    virtual void CaptureSoon() = 0;
    // A pointer event at a point of the page, in page pixels.
    virtual void Pointer(IWindowWidget::PointerEvent event, int x, int y, bool buttonHeld) = 0;
    // Runs script in the element world of the main frame; does not wait.
    virtual void RunInPage(const std::string& script) = 0;
    // The element's view changed (SetView).
    virtual void ViewChanged(PageElement& element) = 0;

protected:
    ~ElementHost() = default;
};

// One embedded element of a page, announced to the element listener when
// it is made, when it moves and when it is deleted. As the IWindowWidget of
// its plug-in window it answers the window's questions from the last
// report of its frame, takes its repaints and delivers its pointer input to
// the page at the element's place.
class PageElement : public IWindowWidget {
public:
    PageElement(ElementHost& host, std::string frame, const ElementDescription& description);
    ~PageElement() override;
    PageElement(const PageElement&) = delete;
    PageElement& operator=(const PageElement&) = delete;

    // Takes a new report of the element; a move is announced, and the whole
    // element is taken again.
    void Apply(const ElementDescription& description);
    const ElementDescription& Description() const { return description; }
    const std::string& Frame() const { return frame; }
    cairo_rectangle_int_t Rectangle() const;
    ElementPlace Place() const;

    // The part of the element the engine has repainted and that was not
    // captured yet; empty when none.
    void AddPending(const cairo_rectangle_int_t& area);
    bool HasPending() const { return pending.width > 0 && pending.height > 0; }
    cairo_rectangle_int_t TakePending();

    std::string GetTagName() override;
    std::string GetAttribute(const std::string& name) override;
    bool HasAttribute(const std::string& name) override;
    bool IsVisible() override;
    int GetZIndex() override;
    void Invalidate(int x, int y, int width, int height) override;
    void Update() override;
    void SetFocus(bool on) override;
    void Resize(int width, int height) override;
    void DeliverPointer(PointerEvent event, int x, int y) override;
    void SetView(View view) override;
    View CurrentView() const { return view; }
    bool IsPaintedByPage() override { return tappedRing == nullptr; }

    // The video tap's ring the element's frames come from instead of the
    // page's painting; null when they are captured from the page.
    const std::shared_ptr<videotap::RingReader>& TappedRing() const { return tappedRing; }
    void SetTappedRing(std::shared_ptr<videotap::RingReader> ring) { tappedRing = std::move(ring); }

    // What the page paints over a tapped video (its cues, captions and
    // controls), recovered with its alpha.
    PlaceOverlay& Overlay() { return overlay; }
    const PlaceOverlay& Overlay() const { return overlay; }

private:
    ElementHost& host;
    const std::string frame;
    ElementDescription description;
    cairo_rectangle_int_t pending = {0, 0, 0, 0};
    bool buttonHeld = false;
    View view = View::Off;
    std::shared_ptr<videotap::RingReader> tappedRing;
    PlaceOverlay overlay;
};

} // namespace Impl
} // namespace OSGK
