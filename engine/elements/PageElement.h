// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ElementReport.h"
#include "PlaceOverlay.h"
#include "osgk/ElementEvents.h"

#include <cairo.h>
#include <glib.h>

namespace videotap {
class RingReader;
}

#include <cstdint>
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
    // The page replaced the element by another (of the frame given): this
    // one, and its window, follow the new element from now on.
    void Replace(const std::string& newFrame, const ElementDescription& replacement);
    const ElementDescription& Description() const { return description; }
    const std::string& Frame() const { return frame; }
    // When the element was first reported (monotonic microseconds).
    gint64 MadeAt() const { return made; }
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
    void FollowMedia() override;
    void DeliverPointer(PointerEvent event, int x, int y) override;
    void SetView(View view) override;
    View CurrentView() const { return view; }
    bool IsPaintedByPage() override { return tappedRing == nullptr && !holding; }

    // The video tap's ring the element's frames come from instead of the
    // page's painting; null when they are captured from the page.
    const std::shared_ptr<videotap::RingReader>& TappedRing() const { return tappedRing; }
    void SetTappedRing(std::shared_ptr<videotap::RingReader> ring) { tappedRing = std::move(ring); }
    // After a replacement the last picture of the element replaced is held
    // (nothing of either is shown, the new one is not painted by the page)
    // until a ring other than the one it was tapped from (`HeldRing()`,
    // null when it was captured from the page) shows the new element's
    // frames.
    bool IsHolding() const { return holding; }
    const std::shared_ptr<videotap::RingReader>& HeldRing() const { return heldRing; }
    gint64 HeldSince() const { return heldSince; }
    void Hold(std::shared_ptr<videotap::RingReader> ring);
    void StopHolding();

    // What the page paints over a tapped video (its cues, captions and
    // controls), recovered with its alpha.
    PlaceOverlay& Overlay() { return overlay; }
    const PlaceOverlay& Overlay() const { return overlay; }
    // The overlay changed since the last frame shown.
    bool OverlayUnshown() const { return overlayUnshown; }
    void SetOverlayUnshown(bool unshown) { overlayUnshown = unshown; }

    // The element moved: its pictures wait for the page process's answer
    // to this question (PageElements::AwaitPaint); 0 when they do not wait.
    uint64_t AwaitedAnswer() const { return awaitedAnswer; }
    void SetAwaitedAnswer(uint64_t answer) { awaitedAnswer = answer; }

private:
    ElementHost& host;
    std::string frame;
    const gint64 made = g_get_monotonic_time();
    ElementDescription description;
    cairo_rectangle_int_t pending = {0, 0, 0, 0};
    bool buttonHeld = false;
    View view = View::Off;
    std::shared_ptr<videotap::RingReader> tappedRing;
    bool holding = false;
    std::shared_ptr<videotap::RingReader> heldRing;
    gint64 heldSince = 0;
    PlaceOverlay overlay;
    bool overlayUnshown = false;
    uint64_t awaitedAnswer = 0;
};

} // namespace Impl
} // namespace OSGK
