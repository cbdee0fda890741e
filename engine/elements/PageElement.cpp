// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageElement.h"

#include "ElementCapture.h"
#include "ElementScript.h"
#include "MediaControl.h"

#include <glib.h>

#include <algorithm>

namespace OSGK {
namespace Impl {

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    // ASCII case-insensitive, as HTML attribute names are: "SRC" matches "src".
    return g_ascii_strcasecmp(a.c_str(), b.c_str()) == 0;
}

const std::string* Find(const NamedValues& values, const std::string& name)
{
    // The first entry of that name wins.
    for (const auto& entry : values)
        if (SameName(entry.first, name))
            return &entry.second;
    return nullptr;
}

cairo_rectangle_int_t Union(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b)
{
    // An empty a gives b unchanged; callers pass a b that is not empty. Example: {10,20,30,40}
    // with {50,10,10,10} gives {10,10,50,50}.
    if (a.width <= 0 || a.height <= 0)
        return b;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

} // namespace

// The listener asks for the first picture when it is ready for it.
PageElement::PageElement(ElementHost& host, std::string frame, const ElementDescription& description)
    : host(host), frame(std::move(frame)), description(description)
{
    // The place given is the element's first reported rectangle.
    if (ElementListener* listener = CurrentElementListener())
        listener->ElementAppeared(*this, Place());
}

PageElement::~PageElement()
{
    if (ElementListener* listener = CurrentElementListener())
        listener->ElementGone(*this);
}

// A window that moves or changes size starts with an empty buffer: the
// whole element is taken again.
void PageElement::Apply(const ElementDescription& update)
{
    // Only a change of rectangle counts: attributes, visibility or z-index are taken in silently.
    const bool moved = update.x != description.x || update.y != description.y ||
                       update.width != description.width || update.height != description.height;
    description = update;
    if (!moved)
        return;
    // The overlay is sized anew for the element's new size.
    overlay.Reset(update.width, update.height);
    if (ElementListener* listener = CurrentElementListener())
        listener->ElementMoved(*this, Place());
    // The whole element becomes pending, so that the next capture takes all of it.
    AddPending(Rectangle());
    host.CaptureSoon();
}

void PageElement::Replace(const std::string& newFrame, const ElementDescription& replacement)
{
    frame = newFrame;
    Apply(replacement);
}

void PageElement::Hold(std::shared_ptr<videotap::RingReader> ring)
{
    holding = true;
    heldRing = std::move(ring);
    // Holding is timed from here, in monotonic microseconds.
    heldSince = g_get_monotonic_time();
}

void PageElement::StopHolding()
{
    holding = false;
    heldRing = nullptr;
}

ElementPlace PageElement::Place() const
{
    return {description.x, description.y, description.width, description.height};
}

cairo_rectangle_int_t PageElement::Rectangle() const
{
    return {description.x, description.y, description.width, description.height};
}

void PageElement::AddPending(const cairo_rectangle_int_t& area)
{
    if (area.width > 0 && area.height > 0)
        pending = Union(pending, area);
}

cairo_rectangle_int_t PageElement::TakePending()
{
    const cairo_rectangle_int_t taken = pending;
    pending = {0, 0, 0, 0};
    return taken;
}

std::string PageElement::GetTagName()
{
    return description.tag;
}

// The element's attributes first; then, except for an EMBED, its children's
// (the PARAM children of an OBJECT, the SOURCE children of a VIDEO).
std::string PageElement::GetAttribute(const std::string& name)
{
    // An attribute of the element hides a child's value of the same name.
    if (const std::string* value = Find(description.attributes, name))
        return *value;
    if (description.tag != "EMBED")
        if (const std::string* value = Find(description.children, name))
            return *value;
    // An empty string is given when no value is found, the same as for an empty value.
    return std::string();
}

bool PageElement::HasAttribute(const std::string& name)
{
    // Only the element's own attributes count here, not its children's, unlike GetAttribute.
    return Find(description.attributes, name) != nullptr;
}

bool PageElement::IsVisible()
{
    return description.visible;
}

int PageElement::GetZIndex()
{
    return description.zIndex;
}

// The rectangle is in page pixels: what of it lies on the element is taken
// again at the next update.
void PageElement::Invalidate(int x, int y, int width, int height)
{
    cairo_rectangle_int_t area = {x, y, width, height};
    const cairo_rectangle_int_t element = Rectangle();
    // Only what overlaps the element is kept; with no overlap the extents have no size, and
    // AddPending ignores them.
    cairo_region_t* region = cairo_region_create_rectangle(&area);
    cairo_region_intersect_rectangle(region, &element);
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region, &extents);
    cairo_region_destroy(region);
    AddPending(extents);
}

void PageElement::Update()
{
    // Nothing pending means no capture is asked for.
    if (HasPending())
        host.CaptureSoon();
}

void PageElement::SetFocus(bool on)
{
    host.RunInPage(FocusElementScript(frame, description.id, on));
}

void PageElement::Resize(int width, int height)
{
    host.RunInPage(ResizeElementScript(frame, description.id, width, height));
}

void PageElement::FollowMedia()
{
    host.RunInPage(FollowMediaScript(frame, description.id));
}

void PageElement::SetView(View shown)
{
    // The host hears only of a real change.
    if (shown == view)
        return;
    view = shown;
    host.ViewChanged(*this);
}

void PageElement::DeliverPointer(PointerEvent event, int x, int y)
{
    // Element pixels become page pixels: x 10 on an element at x 100 is sent as 110. The held
    // state is sent before it is updated, so a press goes with false and its release with true.
    host.Pointer(event, description.x + x, description.y + y, buttonHeld);
    if (event == PointerEvent::Press)
        buttonHeld = true;
    else if (event == PointerEvent::Release)
        buttonHeld = false;
}

} // namespace Impl
} // namespace OSGK
