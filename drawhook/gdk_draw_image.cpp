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

// The player's copy routine, whose copy steps every build uses: what it does
// around its frame copy is the full build's, and the other builds do
// otherwise.
#include "PluginImageCopy.cpp"

#include <gdk/gdk.h>

#if defined(KESTU_DRAWHOOK_REGION_LOCK) + defined(KESTU_DRAWHOOK_LOCK_FREE) > 1
#error "one drawhook build at a time"
#endif

namespace {

// Before the frame copy; true when the frame lock was taken.
bool TakeFrame(PluginManager* player)
{
#if defined(KESTU_DRAWHOOK_REGION_LOCK)
    return player->LockRegion();
#elif defined(KESTU_DRAWHOOK_LOCK_FREE)
    (void)player;
    return false;
#else
    return player->LockImageRender();
#endif
}

// After the frame copy. The player releases only a lock it holds, so the
// region is handed back even when its lock timed out.
void ReleaseFrame(PluginManager* player, KestuWindow* window, bool taken)
{
#if defined(KESTU_DRAWHOOK_REGION_LOCK)
    (void)taken;
    window->SetDirty(false);
    player->UnlockRegion(true);
#elif defined(KESTU_DRAWHOOK_LOCK_FREE)
    (void)player;
    (void)taken;
    window->SetDirty(true);
#else
    window->SetDirty(true);
    if (taken)
        player->UnlockImageRender();
    player->PostImageUpdated();
#endif
}

void TakeInImage(KestuWindow* window, const PluginImage& image, const DrawnRect& drawn)
{
    if (!IsUsableImage(image))
        return;
    CopyIntoWindowBuffer(window, image, drawn);

    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    const bool inPlace = manager->ShouldRenderInPlace();
    if (!window->IsActive() && !inPlace)
        return;
    DrawnRect shown = drawn;
    if (!FitToCrop(window, shown) || !manager->GetGlobalSurface())
        return;

    PluginManager* player = PluginManager::GetInstance();
    const bool taken = TakeFrame(player);
    CopyIntoFrame(window, image, shown, inPlace);
    ReleaseFrame(player, window, taken);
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
