// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ElementReport.h"
#include "FrameWaiter.h"
#include "InputInjector.h"
#include "MediaControl.h"
#include "PageElement.h"
#include "VideoTapRing.h"

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

namespace OSGK {
namespace Impl {

class PageView;

// The embedded elements of one page. They come and go as the page's element
// reports say; all go when the page's document is replaced or its web
// process ends. When the engine repaints part of an element on view (or its
// window asks for it), that part alone is captured, from an idle callback,
// and handed to the element picture sink; elements nobody shows are not
// captured.
//
// A VIDEO shown alone, or shown in its place in the page and on view there,
// takes its frames from the video tap (VideoRings) when exactly one ring
// shows what it plays (its currentSrc and natural size) and no other
// element of the page plays the same: the page stops painting it, and each
// new frame of the ring, scaled to the element's size, goes to the picture
// sink as its writer signals it, with what the page paints over the video
// (the element script paints the video's place and its cues on it) laid
// over it with its alpha (PlaceOverlay); that overlay is taken again only
// where the page repaints the place. Otherwise, and once that no longer holds, it is
// captured from the page again.
class PageElements : public ElementHost {
public:
    explicit PageElements(PageView& page);
    ~PageElements();
    PageElements(const PageElements&) = delete;
    PageElements& operator=(const PageElements&) = delete;

    // The regions the engine invalidated, in the view's pixels.
    void Invalidated(const cairo_region_t* region);

    void CaptureSoon() override;
    void Pointer(IWindowWidget::PointerEvent event, int x, int y, bool buttonHeld) override;
    void RunInPage(const std::string& script) override;
    void ViewChanged(PageElement& element) override;

private:
    static void MessageReceived(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer self);
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void WebProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean CaptureWhenIdle(gpointer self);
    static gboolean FollowTaps(gpointer self);

    void Apply(const ElementReport& report);
    void AwaitPaint(PageElement& element);
    void Painted(uint64_t answer);
    void Remove(const std::string& key);
    void Replace(const std::string& key, const std::string& frame, const ElementDescription& description);
    void RemoveFrame(const std::string& frame);
    void RemoveAll();
    void Capture(PageElement& element);
    void StartPlacePaints(const std::string& key, PageElement& element);
    void AskPageToPaintPlace(const std::string& key, PageElement& element, bool white);
    static void PlacePainted(GObject* view, GAsyncResult* result, gpointer call);
    void PlacePainted(const std::string& key, uint64_t round, bool painted);
    void RetryStuckPlacePaints();
    void ShowOverlaySoon(PageElement& element);
    static gboolean ShowUnshownOverlays(gpointer self);
    cairo_rectangle_int_t ViewArea() const;
    // What the taps wait for: nothing (no element may be tapped), a ring for
    // an element, or the frames of a tapped one.
    enum class Following { Nothing, Rings, Frames };
    void FollowTapsSoon();
    void FollowTapsEvery(guint intervalMs);
    Following FollowTaps();
    bool MayBeTapped(const PageElement& element) const;
    std::shared_ptr<videotap::RingReader> RingOf(const PageElement& element);
    void Tap(PageElement& element, std::shared_ptr<videotap::RingReader> ring);
    void Untap(PageElement& element);
    void WaitForFramesOfTapped();
    void DeliverNewFrames();
    void DeliverNewFrame(PageElement& element);
    void DeliverTapped(PageElement& element, const videotap::FrameView& frame);

    PageView& page;
    InputInjector input;
    PageMediaControl mediaControl;
    std::map<std::string, std::unique_ptr<PageElement>> elements;
    // A shown VIDEO the page removed, waiting for the element that replaces
    // it, and when it left.
    std::unique_ptr<PageElement> leaving;
    gint64 leftAt = 0;
    guint captureSource = 0;
    guint tapSource = 0;
    guint overlaySource = 0;
    guint tapInterval = 0;
    gint64 lastRingLook = 0;
    cairo_surface_t* tapPicture = nullptr;
    std::map<videotap::RingReader*, std::unique_ptr<FrameWaiter>> frameWaiters;
    // The questions moved elements wait for; cancelled with the elements.
    GCancellable* paintQuestions = nullptr;
    uint64_t lastQuestion = 0;
    // The page's answers to place paints; cancelled with this object.
    GCancellable* placePaints = g_cancellable_new();
    uint64_t placeRounds = 0;
};

} // namespace Impl
} // namespace OSGK
