// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageElements.h"

#include "ElementCapture.h"
#include "ElementScript.h"
#include "FrameBuffer.h"
#include "PageRoundTrip.h"
#include "PageView.h"
#include "VideoBox.h"
#include "VideoRings.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace OSGK {
namespace Impl {

namespace {

std::string ElementKey(const std::string& frame, int id)
{
    return frame + "/" + std::to_string(id);
}

bool Intersect(cairo_rectangle_int_t& area, const cairo_rectangle_int_t& with)
{
    const int left = std::max(area.x, with.x);
    const int top = std::max(area.y, with.y);
    const int right = std::min(area.x + area.width, with.x + with.width);
    const int bottom = std::min(area.y + area.height, with.y + with.height);
    area = {left, top, right - left, bottom - top};
    return area.width > 0 && area.height > 0;
}

// New rings are looked for at most this often, and the taps are followed
// (which element is tapped from which ring) at this pace besides each new
// report of a VIDEO. A tapped video's frames are taken as their writer
// signals them (FrameWaiter).
constexpr guint kRingLookIntervalMs = 250;

// A shown VIDEO the page removes waits this long for the element that
// replaces it (a new one made in its place, in any frame); one made this
// long before the removal counts too.
constexpr gint64 kReplacementWaitUs = 3 * 1000 * 1000;
// The last picture of a replaced video is held this long at most for the
// new element's first frame; then the new one is taken from the page.
constexpr gint64 kHoldUs = 10 * 1000 * 1000;

// A round of the place's two paints the page has not answered within this
// is given up and started again.
constexpr gint64 kPlacePaintPatienceUs = 1000 * 1000;
// A changed overlay waits this long for the video's next frame.
constexpr guint kOverlayWithFrameMs = 40;

// The area in the element's pixels.
cairo_rectangle_int_t InElement(const cairo_rectangle_int_t& area, const cairo_rectangle_int_t& element)
{
    return {area.x - element.x, area.y - element.y, area.width, area.height};
}

// What an answer of the page to a place paint is for.
struct PlacePaintCall {
    PageElements* elements;
    std::string key;
    uint64_t round;
};

bool Hides(const PageElement& element)
{
    return element.CurrentView() == IWindowWidget::View::Off || element.TappedRing() || element.IsHolding();
}

} // namespace

PageElements::PageElements(PageView& page)
    : page(page), input(GTK_WIDGET(page.View())), mediaControl(page.View()), paintQuestions(g_cancellable_new())
{
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(page.View());
    const std::string signal = std::string("script-message-received::") + kElementChannel;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(MessageReceived), this);
    InstallElementScript(content);
    g_signal_connect(page.View(), "load-changed", G_CALLBACK(LoadChanged), this);
    g_signal_connect(page.View(), "web-process-terminated", G_CALLBACK(WebProcessEnded), this);
}

PageElements::~PageElements()
{
    g_cancellable_cancel(paintQuestions);
    g_object_unref(paintQuestions);
    g_cancellable_cancel(placePaints);
    g_object_unref(placePaints);
    frameWaiters.clear();
    if (captureSource)
        g_source_remove(captureSource);
    if (tapSource)
        g_source_remove(tapSource);
    if (overlaySource)
        g_source_remove(overlaySource);
    if (tapPicture)
        cairo_surface_destroy(tapPicture);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(page.View()), this);
    g_signal_handlers_disconnect_by_data(page.View(), this);
    RemoveAll();
}

void PageElements::MessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self)
{
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value))
        return;
    gchar* text = jsc_value_to_string(value);
    std::optional<ElementReport> report = ParseElementReport(text ? text : "");
    g_free(text);
    if (report)
        static_cast<PageElements*>(self)->Apply(*report);
}

// A new main document replaces every frame of the old one.
void PageElements::LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    if (event == WEBKIT_LOAD_COMMITTED)
        static_cast<PageElements*>(self)->RemoveAll();
}

void PageElements::WebProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self)
{
    static_cast<PageElements*>(self)->RemoveAll();
}

void PageElements::Apply(const ElementReport& report)
{
    if (report.frameGone) {
        RemoveFrame(report.frame);
        return;
    }
    for (int id : report.removed)
        Remove(ElementKey(report.frame, id));
    for (const ElementDescription& description : report.changed) {
        const std::string key = ElementKey(report.frame, description.id);
        auto found = elements.find(key);
        if (found != elements.end()) {
            const cairo_rectangle_int_t before = found->second->Rectangle();
            found->second->Apply(description);
            const cairo_rectangle_int_t after = found->second->Rectangle();
            if (before.x != after.x || before.y != after.y || before.width != after.width ||
                before.height != after.height)
                AwaitPaint(*found->second);
            if (found->second->CurrentView() != IWindowWidget::View::Off && description.tag == "VIDEO")
                FollowTapsSoon();
            continue;
        }
        if (leaving && description.tag == "VIDEO")
            Replace(key, report.frame, description);
        else
            elements[key].reset(new PageElement(*this, report.frame, description));
    }
}

// The page reports an element's new place from inside a rendering update,
// before that update's painting reaches the view: until the page's process
// answers a question asked now, the view may hold the old layout there, and
// the element's pictures (captured, or tapped frames with what the page
// paints over them) wait.
void PageElements::AwaitPaint(PageElement& element)
{
    const uint64_t question = ++lastQuestion;
    element.SetAwaitedAnswer(question);
    AskPageProcess(page.View(), paintQuestions, [this, question](bool) { Painted(question); });
}

// The elements that waited are taken whole again at their new place, at
// once: a tapped video's next frame must not come with what the page
// painted over it at its old place.
void PageElements::Painted(uint64_t answer)
{
    std::vector<std::string> waited;
    for (auto& entry : elements)
        if (entry.second->AwaitedAnswer() && entry.second->AwaitedAnswer() <= answer)
            waited.push_back(entry.first);
    for (const std::string& key : waited) {
        auto found = elements.find(key);
        if (found == elements.end())
            continue;
        PageElement& element = *found->second;
        element.SetAwaitedAnswer(0);
        if (element.TappedRing()) {
            const cairo_rectangle_int_t place = element.Rectangle();
            element.Overlay().Reset(place.width, place.height);
            element.Overlay().NoteRepaint({0, 0, place.width, place.height});
            StartPlacePaints(key, element);
        } else {
            element.AddPending(element.Rectangle());
            Capture(element);
        }
    }
}

// A shown VIDEO that leaves the page is kept, with its window, for the
// element that replaces it: a VIDEO made a moment before, or one made
// soon. Any other element goes with its window.
void PageElements::Remove(const std::string& key)
{
    auto found = elements.find(key);
    if (found == elements.end())
        return;
    const PageElement& element = *found->second;
    if (element.Description().tag != "VIDEO" || element.CurrentView() == IWindowWidget::View::Off) {
        elements.erase(found);
        return;
    }
    leaving = std::move(found->second);
    leftAt = g_get_monotonic_time();
    elements.erase(found);
    for (auto& entry : elements) {
        const PageElement& newer = *entry.second;
        if (newer.Description().tag == "VIDEO" && newer.CurrentView() == IWindowWidget::View::Off &&
            leftAt - newer.MadeAt() < kReplacementWaitUs) {
            const std::string newKey = entry.first;
            const std::string frame = newer.Frame();
            const ElementDescription description = newer.Description();
            elements.erase(newKey);
            Replace(newKey, frame, description);
            break;
        }
    }
    FollowTapsSoon();
}

// The kept element follows the new one; a tapped video's last picture is
// held until the new element's frames come.
void PageElements::Replace(const std::string& key, const std::string& frame, const ElementDescription& description)
{
    std::unique_ptr<PageElement> element = std::move(leaving);
    element->Replace(frame, description);
    element->Hold(element->TappedRing());
    element->Overlay().Reset(description.width, description.height);
    RunInPage(PaintElementScript(frame, description.id, false));
    elements[key] = std::move(element);
    FollowTapsSoon();
}

void PageElements::RemoveFrame(const std::string& frame)
{
    const std::string prefix = frame + "/";
    std::vector<std::string> gone;
    for (const auto& entry : elements)
        if (entry.first.compare(0, prefix.size(), prefix) == 0)
            gone.push_back(entry.first);
    for (const std::string& key : gone)
        Remove(key);
}

void PageElements::RemoveAll()
{
    leaving.reset();
    elements.clear();
}

void PageElements::Invalidated(const cairo_region_t* region)
{
    bool any = false;
    for (auto& entry : elements) {
        PageElement& element = *entry.second;
        const cairo_rectangle_int_t rectangle = element.Rectangle();
        if (rectangle.width <= 0 || rectangle.height <= 0 || element.CurrentView() == IWindowWidget::View::Off)
            continue;
        cairo_region_t* part = cairo_region_copy(region);
        cairo_region_intersect_rectangle(part, &rectangle);
        if (!cairo_region_is_empty(part)) {
            cairo_rectangle_int_t extents;
            cairo_region_get_extents(part, &extents);
            if (element.TappedRing())
                element.Overlay().NoteRepaint(InElement(extents, rectangle));
            else
                element.AddPending(extents);
            any = true;
        }
        cairo_region_destroy(part);
    }
    if (any)
        CaptureSoon();
}

gboolean PageElements::CaptureWhenIdle(gpointer data)
{
    auto* self = static_cast<PageElements*>(data);
    self->captureSource = 0;
    std::vector<std::pair<std::string, PageElement*>> repainted, overlaid;
    for (auto& entry : self->elements) {
        if (entry.second->HasPending())
            repainted.emplace_back(entry.first, entry.second.get());
        const PlaceOverlay& overlay = entry.second->Overlay();
        if (entry.second->TappedRing() && overlay.CurrentPhase() == PlaceOverlay::Phase::Idle && overlay.HasRepaints())
            overlaid.emplace_back(entry.first, entry.second.get());
    }
    for (auto& element : repainted)
        self->Capture(*element.second);
    for (auto& element : overlaid)
        self->StartPlacePaints(element.first, *element.second);
    return G_SOURCE_REMOVE;
}

void PageElements::CaptureSoon()
{
    if (!captureSource)
        captureSource = g_idle_add(CaptureWhenIdle, this);
}

cairo_rectangle_int_t PageElements::ViewArea() const
{
    GtkWidget* view = GTK_WIDGET(page.View());
    return {0, 0, gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view)};
}

// Only the repainted part of the element that lies in the view is drawn.
void PageElements::Capture(PageElement& element)
{
    ElementPictureSink* sink = CurrentElementPictureSink();
    if (!page.IsAllocated() || !element.HasPending() || element.AwaitedAnswer())
        return;
    cairo_rectangle_int_t area = element.TakePending();
    if (Hides(element))
        return;
    if (!sink || !Intersect(area, element.Rectangle()) || !Intersect(area, ViewArea()))
        return;
    cairo_surface_t* surface = CaptureViewArea(GTK_WIDGET(page.View()), area);
    const cairo_rectangle_int_t place = element.Rectangle();
    const ElementPicture picture = {cairo_image_surface_get_data(surface), area.width, area.height,
                                    cairo_image_surface_get_stride(surface), area.x - place.x, area.y - place.y};
    sink->ElementRepainted(element, picture);
    cairo_surface_destroy(surface);
}

// What the page paints over a tapped video is taken from two pictures of
// the part of its place that was repainted: the one the page shows now,
// over black, and one over white the page is asked for.
void PageElements::StartPlacePaints(const std::string& key, PageElement& element)
{
    if (element.AwaitedAnswer())
        return;
    PlaceOverlay& overlay = element.Overlay();
    const cairo_rectangle_int_t place = element.Rectangle();
    cairo_rectangle_int_t shown = place;
    cairo_rectangle_int_t area;
    if (!page.IsAllocated() || !Intersect(shown, ViewArea()) || !overlay.TakeArea(InElement(shown, place), &area))
        return;
    const cairo_rectangle_int_t inView = {area.x + place.x, area.y + place.y, area.width, area.height};
    if (overlay.Begin(area, CaptureViewArea(GTK_WIDGET(page.View()), inView), ++placeRounds))
        AskPageToPaintPlace(key, element, true);
}

void PageElements::AskPageToPaintPlace(const std::string& key, PageElement& element, bool white)
{
    const std::string body = PaintPlaceScript(element.Frame(), element.Description().id, element.Overlay().Area(), white);
    webkit_web_view_call_async_javascript_function(page.View(), body.c_str(), static_cast<gssize>(body.size()), nullptr,
                                                   kElementWorld, nullptr, placePaints, PlacePainted,
                                                   new PlacePaintCall{this, key, element.Overlay().Round()});
}

void PageElements::PlacePainted(GObject* view, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PlacePaintCall> call(static_cast<PlacePaintCall*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const bool painted = value && jsc_value_to_boolean(value);
    if (error)
        g_error_free(error);
    if (value)
        g_object_unref(value);
    if (!cancelled)
        call->elements->PlacePainted(call->key, call->round, painted);
}

void PageElements::PlacePainted(const std::string& key, uint64_t round, bool painted)
{
    auto found = elements.find(key);
    if (found == elements.end())
        return;
    PageElement& element = *found->second;
    PlaceOverlay& overlay = element.Overlay();
    if (overlay.Round() != round || overlay.CurrentPhase() == PlaceOverlay::Phase::Idle)
        return;
    const cairo_rectangle_int_t place = element.Rectangle();
    const cairo_rectangle_int_t area = overlay.Area();
    cairo_rectangle_int_t inView = {area.x + place.x, area.y + place.y, area.width, area.height};
    const cairo_rectangle_int_t wanted = inView;
    if (!painted || !element.TappedRing() || !page.IsAllocated() || !Intersect(inView, ViewArea()) ||
        inView.width != wanted.width || inView.height != wanted.height) {
        overlay.Abandon();
        CaptureSoon();
        return;
    }
    cairo_surface_t* picture = CaptureViewArea(GTK_WIDGET(page.View()), inView);
    const bool white = overlay.CurrentPhase() == PlaceOverlay::Phase::AskedWhite;
    if (white ? overlay.LooksUnpainted(picture) : overlay.LooksStillWhite(picture)) {
        cairo_surface_destroy(picture);
        AskPageToPaintPlace(key, element, white);
        return;
    }
    if (white) {
        overlay.TakeOverWhite(picture);
        AskPageToPaintPlace(key, element, false);
        return;
    }
    const bool changed = overlay.End(picture);
    cairo_surface_destroy(picture);
    if (changed)
        ShowOverlaySoon(element);
    if (overlay.HasRepaints())
        CaptureSoon();
}

// A changed overlay comes with the video's next frame; a video that shows
// none within kOverlayWithFrameMs (paused, or slower than that) has its
// last frame shown again with it.
void PageElements::ShowOverlaySoon(PageElement& element)
{
    element.SetOverlayUnshown(true);
    if (!overlaySource)
        overlaySource = g_timeout_add(kOverlayWithFrameMs, ShowUnshownOverlays, this);
}

gboolean PageElements::ShowUnshownOverlays(gpointer data)
{
    auto* self = static_cast<PageElements*>(data);
    self->overlaySource = 0;
    std::vector<PageElement*> unshown;
    for (auto& entry : self->elements)
        if (entry.second->OverlayUnshown() && entry.second->TappedRing())
            unshown.push_back(entry.second.get());
    for (PageElement* element : unshown) {
        element->TappedRing()->ReadAgain();
        self->DeliverNewFrame(*element);
    }
    return G_SOURCE_REMOVE;
}

// A round the page did not answer is started again.
void PageElements::RetryStuckPlacePaints()
{
    const gint64 now = g_get_monotonic_time();
    for (auto& entry : elements) {
        PlaceOverlay& overlay = entry.second->Overlay();
        if (overlay.CurrentPhase() != PlaceOverlay::Phase::Idle && now - overlay.RoundStarted() > kPlacePaintPatienceUs) {
            overlay.Abandon();
            CaptureSoon();
        }
    }
}

void PageElements::Pointer(IWindowWidget::PointerEvent event, int x, int y, bool buttonHeld)
{
    const unsigned state = buttonHeld ? GDK_BUTTON1_MASK : 0;
    switch (event) {
    case IWindowWidget::PointerEvent::Motion:
        input.Motion(x, y, state);
        break;
    case IWindowWidget::PointerEvent::Press:
        input.Button(GDK_BUTTON_PRESS, 1, x, y, state);
        break;
    case IWindowWidget::PointerEvent::Release:
        input.Button(GDK_BUTTON_RELEASE, 1, x, y, state);
        break;
    }
}

// An element put on view is taken whole; a VIDEO shown alone may be tapped.
void PageElements::ViewChanged(PageElement& element)
{
    if (element.CurrentView() != IWindowWidget::View::Off) {
        element.AddPending(element.Rectangle());
        CaptureSoon();
    }
    FollowTapsSoon();
}

void PageElements::FollowTapsSoon()
{
    if (!VideoRings::Instance().IsSetUp() || (tapSource && tapInterval == 0))
        return;
    if (tapSource)
        g_source_remove(tapSource);
    FollowTapsEvery(0);
}

void PageElements::FollowTapsEvery(guint intervalMs)
{
    tapInterval = intervalMs;
    tapSource = g_timeout_add(intervalMs, FollowTaps, this);
}

// At once when asked, then at the ring look's pace while any video is or
// may be tapped.
gboolean PageElements::FollowTaps(gpointer data)
{
    auto* self = static_cast<PageElements*>(data);
    const guint running = self->tapSource;
    const Following following = self->FollowTaps();
    if (self->tapSource != running)
        return G_SOURCE_REMOVE;
    const guint interval = kRingLookIntervalMs;
    if (following != Following::Nothing && interval == self->tapInterval)
        return G_SOURCE_CONTINUE;
    self->tapSource = 0;
    if (following != Following::Nothing)
        self->FollowTapsEvery(interval);
    return G_SOURCE_REMOVE;
}

PageElements::Following PageElements::FollowTaps()
{
    Following following = Following::Nothing;
    const gint64 now = g_get_monotonic_time();
    if (leaving && now - leftAt >= kReplacementWaitUs)
        leaving.reset();
    if (leaving)
        following = Following::Rings;
    std::vector<PageElement*> all;
    for (auto& entry : elements)
        all.push_back(entry.second.get());
    for (PageElement* element : all) {
        const bool wanted = MayBeTapped(*element);
        std::shared_ptr<videotap::RingReader> ring = wanted ? RingOf(*element) : nullptr;
        if (element->IsHolding()) {
            const bool own = ring && ring != element->HeldRing();
            if (!own && now - element->HeldSince() < kHoldUs) {
                following = Following::Frames;
                continue;
            }
            element->StopHolding();
            if (!own) {
                Untap(*element);
                continue;
            }
        }
        if (ring)
            following = Following::Frames;
        else if (wanted && following == Following::Nothing)
            following = Following::Rings;
        if (ring != element->TappedRing()) {
            if (ring)
                Tap(*element, std::move(ring));
            else
                Untap(*element);
        }
        if (!element->TappedRing())
            continue;
        DeliverNewFrame(*element);
    }
    WaitForFramesOfTapped();
    RetryStuckPlacePaints();
    return following;
}

// One waiter for each ring a video is tapped from.
void PageElements::WaitForFramesOfTapped()
{
    std::map<videotap::RingReader*, std::shared_ptr<videotap::RingReader>> tapped;
    for (auto& entry : elements)
        if (entry.second->TappedRing())
            tapped[entry.second->TappedRing().get()] = entry.second->TappedRing();
    for (auto it = frameWaiters.begin(); it != frameWaiters.end();) {
        if (tapped.count(it->first))
            ++it;
        else
            it = frameWaiters.erase(it);
    }
    for (const auto& ring : tapped) {
        if (frameWaiters.count(ring.first))
            continue;
        auto waiter = std::make_unique<FrameWaiter>(ring.second, [this] { DeliverNewFrames(); });
        if (waiter->IsWaiting()) {
            frameWaiters[ring.first] = std::move(waiter);
            continue;
        }
        // Without a waiter no frame would come: the page paints the video.
        for (auto& entry : elements)
            if (entry.second->TappedRing() == ring.second) {
                entry.second->StopHolding();
                Untap(*entry.second);
            }
    }
}

void PageElements::DeliverNewFrames()
{
    std::vector<PageElement*> tapped;
    for (auto& entry : elements)
        if (entry.second->TappedRing())
            tapped.push_back(entry.second.get());
    for (PageElement* element : tapped)
        DeliverNewFrame(*element);
}

void PageElements::DeliverNewFrame(PageElement& element)
{
    if (element.IsHolding())
        return;
    element.TappedRing()->ReadNewestInPlace(
        [&](const videotap::FrameView& frame) { DeliverTapped(element, frame); });
}

// A VIDEO shown alone, or one shown in its place in the page where the page
// shows it, within the view: its window is drawn over the page there. Never
// while the control script has video captured from the page.
bool PageElements::MayBeTapped(const PageElement& element) const
{
    const ElementDescription& description = element.Description();
    // The tap's pictures and overlay have the element's size.
    const cairo_rectangle_int_t place = element.Rectangle();
    if (description.tag != "VIDEO" || IsVideoFromPage() || !FitsFramePixelSpace(place.width, place.height))
        return false;
    switch (element.CurrentView()) {
    case IWindowWidget::View::Alone:
        return true;
    case IWindowWidget::View::InPage: {
        cairo_rectangle_int_t shown = element.Rectangle();
        return description.visible && shown.x >= 0 && shown.y >= 0 && Intersect(shown, ViewArea());
    }
    case IWindowWidget::View::Off:
        break;
    }
    return false;
}

namespace {

// What a VIDEO plays, as its report says.
PlayedMedia MediaOf(const ElementDescription& description)
{
    PlayedMedia media;
    media.address = description.mediaSource;
    if (media.address.empty())
        for (const auto& attribute : description.attributes)
            if (attribute.first == "id")
                media.elementId = attribute.second;
    media.width = description.mediaWidth;
    media.height = description.mediaHeight;
    return media;
}

} // namespace

// The ring that shows what the element plays, when no other element of the
// page plays the same (the same address or, without one, the same id).
std::shared_ptr<videotap::RingReader> PageElements::RingOf(const PageElement& element)
{
    const PlayedMedia media = MediaOf(element.Description());
    if ((media.address.empty() && media.elementId.empty()) || media.width <= 0 || media.height <= 0)
        return nullptr;
    for (const auto& entry : elements) {
        if (entry.second.get() == &element || entry.second->Description().tag != "VIDEO")
            continue;
        const PlayedMedia other = MediaOf(entry.second->Description());
        if (other.address == media.address && other.elementId == media.elementId)
            return nullptr;
    }
    // New rings are looked for even while one shows the media: a page
    // process that took over (the page reloaded after its process ended, a
    // new pipeline) writes into rings of its own, and the held ring may
    // never get another frame.
    VideoRings& rings = VideoRings::Instance();
    const gint64 now = g_get_monotonic_time();
    if (now - lastRingLook >= static_cast<gint64>(kRingLookIntervalMs) * 1000) {
        lastRingLook = now;
        rings.LookForNew();
    }
    return rings.Find(media, element.TappedRing().get());
}

void PageElements::Tap(PageElement& element, std::shared_ptr<videotap::RingReader> ring)
{
    const bool wasTapped = element.TappedRing() != nullptr;
    element.SetTappedRing(std::move(ring));
    if (!wasTapped)
        element.Overlay().Reset(element.Rectangle().width, element.Rectangle().height);
    if (!wasTapped)
        RunInPage(PaintElementScript(element.Frame(), element.Description().id, false));
}

// The page paints the element again, and it is captured whole.
void PageElements::Untap(PageElement& element)
{
    element.SetTappedRing(nullptr);
    element.Overlay().Reset(0, 0);
    RunInPage(PaintElementScript(element.Frame(), element.Description().id, true));
    element.AddPending(element.Rectangle());
    CaptureSoon();
}

// The frame is placed in the element as the page places it (its
// `object-fit` and `object-position`; black where it does not cover the
// box), with what the page paints over the video laid over it. A frame that
// fills the element as it lies, with nothing over it, goes to the sink from
// the ring as it lies; another is drawn (scaled once, with cairo's good
// filter, straight into its place) into the tap's picture first.
void PageElements::DeliverTapped(PageElement& element, const videotap::FrameView& frame)
{
    element.SetOverlayUnshown(false);
    ElementPictureSink* sink = CurrentElementPictureSink();
    const cairo_rectangle_int_t place = element.Rectangle();
    // The page's rectangle sizes the picture drawn below: nothing larger
    // than the frame buffer can show is made.
    if (!sink || !FitsFramePixelSpace(place.width, place.height) || frame.width == 0 || frame.height == 0 ||
        element.AwaitedAnswer())
        return;
    const PlacedFrame placed =
        PlaceFrameInElement(element.Description().videoBox, frame.width, frame.height, place.width, place.height);
    const bool asItLies = static_cast<int>(frame.width) == place.width && static_cast<int>(frame.height) == place.height &&
                          placed.x == 0 && placed.y == 0 && placed.width == place.width && placed.height == place.height;
    const PlaceOverlay& overlay = element.Overlay();
    const bool overlaid = !overlay.IsEmpty() && overlay.Width() == place.width && overlay.Height() == place.height;
    if (asItLies && !overlaid) {
        const ElementPicture picture = {frame.pixels, place.width, place.height, static_cast<int>(frame.stride), 0, 0};
        sink->ElementRepainted(element, picture);
        return;
    }
    if (!tapPicture || cairo_image_surface_get_width(tapPicture) != place.width ||
        cairo_image_surface_get_height(tapPicture) != place.height) {
        if (tapPicture)
            cairo_surface_destroy(tapPicture);
        tapPicture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, place.width, place.height);
    }
    // BGRx and BGRA frames alike: a video is opaque.
    cairo_surface_t* source = cairo_image_surface_create_for_data(const_cast<uint8_t*>(frame.pixels), CAIRO_FORMAT_RGB24,
                                                                  frame.width, frame.height, frame.stride);
    cairo_t* cr = cairo_create(tapPicture);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (asItLies) {
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
    } else {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_save(cr);
        cairo_translate(cr, placed.x, placed.y);
        cairo_scale(cr, placed.width / frame.width, placed.height / frame.height);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        // Over the black, with the frame's own edge pixels beyond its
        // edge: a part-covered pixel at the edge is a blend of the two, as
        // the page's own, not a part-transparent one.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_rectangle(cr, 0, 0, frame.width, frame.height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (overlaid) {
        const cairo_rectangle_int_t area = overlay.PaintedBox();
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, overlay.Picture(), 0, 0);
        cairo_rectangle(cr, area.x, area.y, area.width, area.height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_flush(tapPicture);
    const ElementPicture picture = {cairo_image_surface_get_data(tapPicture), place.width, place.height,
                                    cairo_image_surface_get_stride(tapPicture), 0, 0};
    sink->ElementRepainted(element, picture);
}

void PageElements::RunInPage(const std::string& script)
{
    webkit_web_view_evaluate_javascript(page.View(), script.c_str(), static_cast<gssize>(script.size()),
                                        kElementWorld, nullptr, nullptr, nullptr, nullptr);
}

} // namespace Impl
} // namespace OSGK
