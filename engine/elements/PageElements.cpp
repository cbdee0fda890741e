#include "PageElements.h"

#include "ElementCapture.h"
#include "ElementScript.h"
#include "PageView.h"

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

} // namespace

PageElements::PageElements(PageView& page) : page(page), input(GTK_WIDGET(page.View()))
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
    if (captureSource)
        g_source_remove(captureSource);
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
        elements.erase(ElementKey(report.frame, id));
    for (const ElementDescription& description : report.changed) {
        const std::string key = ElementKey(report.frame, description.id);
        auto found = elements.find(key);
        if (found != elements.end()) {
            found->second->Apply(description);
            continue;
        }
        elements[key].reset(new PageElement(*this, report.frame, description));
    }
}

void PageElements::RemoveFrame(const std::string& frame)
{
    const std::string prefix = frame + "/";
    for (auto it = elements.begin(); it != elements.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0)
            it = elements.erase(it);
        else
            ++it;
    }
}

void PageElements::RemoveAll()
{
    elements.clear();
}

void PageElements::Invalidated(const cairo_region_t* region)
{
    bool any = false;
    for (auto& entry : elements) {
        PageElement& element = *entry.second;
        const cairo_rectangle_int_t rectangle = element.Rectangle();
        if (rectangle.width <= 0 || rectangle.height <= 0)
            continue;
        cairo_region_t* part = cairo_region_copy(region);
        cairo_region_intersect_rectangle(part, &rectangle);
        if (!cairo_region_is_empty(part)) {
            cairo_rectangle_int_t extents;
            cairo_region_get_extents(part, &extents);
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
    std::vector<PageElement*> repainted;
    for (auto& entry : self->elements)
        if (entry.second->HasPending())
            repainted.push_back(entry.second.get());
    for (PageElement* element : repainted)
        self->Capture(*element);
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
    if (!page.IsAllocated() || !element.HasPending())
        return;
    cairo_rectangle_int_t area = element.TakePending();
    if (!sink || !Intersect(area, element.Rectangle()) || !Intersect(area, ViewArea()))
        return;
    cairo_surface_t* surface = CaptureViewArea(GTK_WIDGET(page.View()), area);
    const cairo_rectangle_int_t place = element.Rectangle();
    const ElementPicture picture = {cairo_image_surface_get_data(surface), area.width, area.height,
                                    cairo_image_surface_get_stride(surface), area.x - place.x, area.y - place.y};
    sink->ElementRepainted(element, picture);
    cairo_surface_destroy(surface);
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

void PageElements::RunInPage(const std::string& script)
{
    webkit_web_view_evaluate_javascript(page.View(), script.c_str(), static_cast<gssize>(script.size()),
                                        kElementWorld, nullptr, nullptr, nullptr, nullptr);
}

} // namespace Impl
} // namespace OSGK
