// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageView.h"

#include <cstdio>

namespace OSGK {
namespace Impl {

namespace {

constexpr int kOffscreenPosition = -5000;
constexpr const char* kOwnerKey = "osgk-page-view";

// The view is the page's screen: a page that sizes its full-screen layout
// from the screen's size gets the view's, not the display's.
constexpr const char* kViewIsTheScreen =
    "(function(){var p=Screen.prototype;"
    "function size(across){return {get:function(){return across?window.innerWidth:window.innerHeight;},"
    "configurable:true};}"
    "['width','availWidth'].forEach(function(n){Object.defineProperty(p,n,size(true));});"
    "['height','availHeight'].forEach(function(n){Object.defineProperty(p,n,size(false));});})();";

// The engine's context menu is never shown. Left to it, a right button
// press asks for one and holds back all later pointer input until the menu
// would have closed; declined in the page, nothing is asked.
WebKitUserContentManager* NewUserContent()
{
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new_for_world(
        "window.addEventListener('contextmenu',function(e){e.preventDefault();},true);",
        WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, "osgk-input", nullptr,
        nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    WebKitUserScript* screen = webkit_user_script_new(kViewIsTheScreen, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, screen);
    webkit_user_script_unref(screen);
    return content;
}

void ReportEndedProcess(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer)
{
    const char* uri = webkit_web_view_get_uri(view);
    std::fprintf(stderr, "OSGK: the page's web process ended (%s) at <%s>\n",
                 reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "ended", uri ? uri : "");
}

gboolean SuppressContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    return TRUE;
}

// The page's full screen is the view: the page lays its full-screen element
// out over the view's whole size, and the window keeps its size and place.
// Left to the engine, entering and leaving would also ask the window
// manager to make the pop-up window full screen and back.
gboolean KeepWindowForFullScreen(WebKitWebView*, gpointer)
{
    return TRUE;
}

} // namespace

PageView::PageView(EngineContext& engine, int width, int height, InvalidateListener onInvalidate)
    : onInvalidate(std::move(onInvalidate))
{
    WebKitUserContentManager* content = NewUserContent();
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.Context(), "settings",
                                        engine.Settings(), "website-policies", engine.Policies(),
                                        "user-content-manager", content, nullptr));
    g_object_unref(content);
    g_signal_connect(view, "context-menu", G_CALLBACK(SuppressContextMenu), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(ReportEndedProcess), nullptr);
    webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(view), TRUE);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(KeepWindowForFullScreen), nullptr);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(KeepWindowForFullScreen), nullptr);

    window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(window), kOffscreenPosition, kOffscreenPosition);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    Resize(width, height);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));

    // Showing the window lays the view out at once; until it has been laid
    // out at the size asked for, Paint draws nothing.
    GdkWindow* own = ViewWindow();
    g_object_set_data(G_OBJECT(own), kOwnerKey, this);
    gdk_window_set_invalidate_handler(own, Invalidated);
}

PageView::~PageView()
{
    GdkWindow* own = ViewWindow();
    if (own) {
        gdk_window_set_invalidate_handler(own, nullptr);
        g_object_set_data(G_OBJECT(own), kOwnerKey, nullptr);
    }
    gtk_widget_destroy(window);
}

GdkWindow* PageView::ViewWindow() const
{
    return gtk_widget_get_window(GTK_WIDGET(view));
}

void PageView::Invalidated(GdkWindow* window, cairo_region_t* region)
{
    auto* self = static_cast<PageView*>(g_object_get_data(G_OBJECT(window), kOwnerKey));
    if (self && self->onInvalidate)
        self->onInvalidate(region);
}

void PageView::Resize(int width, int height)
{
    requestedWidth = width;
    requestedHeight = height;
    gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
    gtk_window_resize(GTK_WINDOW(window), width, height);
}

bool PageView::IsAllocated() const
{
    // Until the toolkit has laid the view out at the size asked for, it
    // cannot be drawn.
    GtkWidget* widget = GTK_WIDGET(view);
    return gtk_widget_get_realized(widget) && gtk_widget_get_allocated_width(widget) == requestedWidth &&
           gtk_widget_get_allocated_height(widget) == requestedHeight;
}

void PageView::Paint(cairo_surface_t* surface, const cairo_region_t* region, bool antialias) const
{
    // A size asked for since the toolkit last laid the window out is laid
    // out now: the view cannot be drawn while its allocation is pending.
    gtk_container_check_resize(GTK_CONTAINER(window));
    if (!IsAllocated())
        return;
    cairo_t* cr = cairo_create(surface);
    gdk_cairo_region(cr, region);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    gtk_widget_draw(GTK_WIDGET(view), cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

} // namespace Impl
} // namespace OSGK
