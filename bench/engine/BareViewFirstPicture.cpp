// SPDX-License-Identifier: LGPL-2.1-or-later
// The engine alone, as the floor of a player's start-up: a bare WebKitWebView
// in a mapped pop-up window off screen (as the player places its page) loads
// one page and prints "picture" once its pixels are not of one colour (the
// page is black, the video's frames are not), then exits.
//   bare_view_first_picture URL WIDTH HEIGHT [sandboxed]
// Everything runs on the main thread.
#include "BareView.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Watch {
    GtkWidget* view = nullptr;
    cairo_surface_t* surface = nullptr;
    guint pending = 0;
};

bool OfOneColour(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const uint32_t first = *reinterpret_cast<const uint32_t*>(data);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
            if (row[x] != first)
                return false;
    }
    return true;
}

gboolean Capture(gpointer data)
{
    Watch* watch = static_cast<Watch*>(data);
    watch->pending = 0;
    cairo_t* cr = cairo_create(watch->surface);
    gtk_widget_draw(watch->view, cr);
    cairo_destroy(cr);
    if (!OfOneColour(watch->surface)) {
        std::printf("picture\n");
        std::fflush(stdout);
        std::exit(0);
    }
    return G_SOURCE_REMOVE;
}

void Invalidated(GdkWindow* window, cairo_region_t*)
{
    Watch* watch = static_cast<Watch*>(g_object_get_data(G_OBJECT(window), "watch"));
    if (watch && !watch->pending && gtk_widget_get_allocated_width(watch->view) > 1)
        watch->pending = g_idle_add(Capture, watch);
}

void Realized(GtkWidget* view, gpointer data)
{
    GdkWindow* window = gtk_widget_get_window(view);
    g_object_set_data(G_OBJECT(window), "watch", data);
    gdk_window_set_invalidate_handler(window, Invalidated);
}

gboolean GiveUp(gpointer)
{
    std::printf("no picture within 60 s\n");
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    const bool sandboxed = argc == 5 && std::string(argv[4]) == "sandboxed";
    if (argc != 4 && !sandboxed) {
        std::fprintf(stderr, "usage: bare_view_first_picture URL WIDTH HEIGHT [sandboxed]\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    Watch watch;
    watch.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);

    watch.view = MakeBareView(sandboxed);
    g_signal_connect(watch.view, "realize", G_CALLBACK(Realized), &watch);
    ShowOffScreen(watch.view, width, height);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(watch.view), argv[1]);
    g_timeout_add_seconds(60, GiveUp, nullptr);
    gtk_main();
    return 1;
}
