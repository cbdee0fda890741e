// SPDX-License-Identifier: LGPL-2.1-or-later
// Preloaded into the player: whatever a plug-in draws with gdk_draw_image
// reaches no X window; it goes into its plug-in window and, for the window on
// view (or every window when pixels go in place in the page), into the frame
// the host shows.
//
// Three builds of this file differ only around the frame copy:
//   full (no definition)           the frame lock; the window marked dirty,
//                                  the lock released and the frame announced
//   KESTU_DRAWHOOK_REGION_LOCK     the lock lent by the player's region
//                                  locker; the window's dirty flag cleared,
//                                  then the lock handed back with the frame
//                                  announced before it is released
//   KESTU_DRAWHOOK_LOCK_FREE       no lock and no announcement; the window
//                                  marked dirty

#include "Gtk2Image.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PluginManager.h"

// The player's copy routine: every build hands it what it does around the
// frame copy.
#include "PluginImageCopy.cpp"

#include <gdk/gdk.h>

#if defined(KESTU_DRAWHOOK_REGION_LOCK) + defined(KESTU_DRAWHOOK_LOCK_FREE) > 1
#error "one drawhook build at a time"
#endif

namespace {

#if defined(KESTU_DRAWHOOK_REGION_LOCK)
// The player releases only a lock it holds, so the region is handed back
// even when its lock timed out.
const FrameHandoff kFrameHandoff = {
    [](PluginManager* player) { return player->LockRegion(); },
    [](PluginManager* player, KestuWindow* window, bool) {
        window->SetDirty(false);
        player->UnlockRegion(true);
    },
};
#elif defined(KESTU_DRAWHOOK_LOCK_FREE)
const FrameHandoff kFrameHandoff = {
    [](PluginManager*) { return false; },
    [](PluginManager*, KestuWindow* window, bool) { window->SetDirty(true); },
};
#endif

void TakeInImage(KestuWindow* window, const PluginImage& image, const DrawnRect& drawn)
{
#if defined(KESTU_DRAWHOOK_REGION_LOCK) || defined(KESTU_DRAWHOOK_LOCK_FREE)
    CopyPluginImage(window, image, drawn, kFrameHandoff);
#else
    CopyPluginImage(window, image, drawn);
#endif
}

} // namespace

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
    TakeInImage(window, pixels, DrawnRect{xsrc, ysrc, xdest, ydest, width, height});
}
