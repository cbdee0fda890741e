// Preloaded into the player: whatever a plug-in draws with gdk_draw_image
// reaches no X window; it goes into its plug-in window and, for the window on
// view, into the frame the host shows.

#include "Gtk2Image.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PluginImageCopy.h"

#include <gdk/gdk.h>

extern "C" __attribute__((visibility("default"))) void gdk_draw_image(GdkDrawable* drawable, GdkGC* gc,
                                                                      GdkImage* image, gint xsrc, gint ysrc,
                                                                      gint xdest, gint ydest, gint width,
                                                                      gint height)
{
    if (width == 0 || height == 0 || !drawable || !image)
        return;
    GdkWindow* toplevel = gdk_window_get_toplevel(reinterpret_cast<GdkWindow*>(drawable));
    if (!toplevel)
        return;
    KestuWindow* window = KestuWindowManager::GetInstance()->FindByNativeWindow(toplevel);
    if (!window)
        return;
    const PluginImage pixels = {static_cast<const uint8_t*>(image->mem), image->width, image->height, image->bpp,
                                image->bpl};
    CopyPluginImage(window, pixels, DrawnRect{xsrc, ysrc, xdest, ydest, width, height});
}
