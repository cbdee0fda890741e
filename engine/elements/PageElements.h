#pragma once

#include "ElementReport.h"
#include "InputInjector.h"
#include "PageElement.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <memory>
#include <string>

namespace OSGK {
namespace Impl {

class PageView;

// The embedded elements of one page, each with its plug-in window. They
// come and go as the page's element reports say; all go when the page's
// document is replaced or its web process ends. When the engine repaints
// part of an element (or its window asks for it), that part alone is
// captured, from an idle callback, and handed to the element image sink.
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

private:
    static void MessageReceived(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer self);
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void WebProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean CaptureWhenIdle(gpointer self);

    // Reports, and the end of the document or of its process, are taken one
    // at a time: one that arrives while another is applied (a new window's
    // listener may run the main loop) waits its turn, so no element is
    // removed while it is being made.
    void Take(ElementReport report);
    void Apply(const ElementReport& report);
    void RemoveFrame(const std::string& frame);
    void RemoveAll();
    void Capture(PageElement& element);
    cairo_rectangle_int_t ViewArea() const;

    PageView& page;
    InputInjector input;
    std::map<std::string, std::unique_ptr<PageElement>> elements;
    std::deque<ElementReport> waiting;
    bool applying = false;
    guint captureSource = 0;
};

} // namespace Impl
} // namespace OSGK
