#pragma once

#include "ElementReport.h"
#include "InputInjector.h"
#include "PageElement.h"

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

namespace OSGK {
namespace Impl {

class PageView;

// The embedded elements of one page. They come and go as the page's element
// reports say; all go when the page's document is replaced or its web
// process ends. When the engine repaints part of an element (or its window
// asks for it), that part alone is captured, from an idle callback, and
// handed to the element picture sink.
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

    void Apply(const ElementReport& report);
    void RemoveFrame(const std::string& frame);
    void RemoveAll();
    void Capture(PageElement& element);
    cairo_rectangle_int_t ViewArea() const;

    PageView& page;
    InputInjector input;
    std::map<std::string, std::unique_ptr<PageElement>> elements;
    guint captureSource = 0;
};

} // namespace Impl
} // namespace OSGK
