// SPDX-License-Identifier: LGPL-2.1-or-later
#include "KestuWindow.h"

#include "CompositingMode.h"
#include "FrameBuffer.h"
#include "KestuWindowManager.h"
#include "WindowLifetimes.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Windows share the frame buffer's pixel limit, so no window is larger than the frame can show.
constexpr int64_t kMaxWindowPixels = kMaxFramePixels;

// A window is never larger than what the frame buffer can show: a page that
// sets a larger element gets a window of its top-left part, so that no size
// a page sets makes the window, or its buffer, larger than that.
void BoundToPixelSpace(int& w, int& h)
{
    // Sizes of zero or less pass untouched: the callers treat them as no buffer, or as keeping the
    // current size. The product is taken in 64 bits so that two large ints cannot overflow it.
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h <= kMaxWindowPixels)
        return;
    const int askedWidth = w, askedHeight = h;
    w = static_cast<int>(std::min<int64_t>(w, kMaxWindowPixels));
    // Width is capped to the whole budget first, then height to the rows that fit at that width.
    // With a limit of 1000, 2000 x 10 becomes 1000 x 1 and 50 x 40 becomes 50 x 20; height stays
    // at least 1 because w never exceeds the limit.
    h = static_cast<int>(std::min<int64_t>(h, kMaxWindowPixels / w));
    std::fprintf(stderr, "window of %d x %d taken as %d x %d: larger than the frame buffer can show\n", askedWidth,
                 askedHeight, w, h);
}

// Windows belong to the registry's thread.
void CheckThread(const char* caller = __builtin_FUNCTION())
{
    // The default argument takes the calling function's name, so a failed check reports the public
    // method that was called, not this helper.
    KestuWindowManager::GetInstance()->Thread().Check(caller);
}

} // namespace

// The crop is copied from the registry's defaults once, here, so a later SetDefaultCrop leaves
// existing windows unchanged.
KestuWindow::KestuWindow(IWindowWidget* widget) : useRealWindow(UseXCompositeFromEnvironment()), widget(widget)
{
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    cropLeft = manager->GetDefaultCropLeft();
    cropTop = manager->GetDefaultCropTop();
    cropRight = manager->GetDefaultCropRight();
    cropBottom = manager->GetDefaultCropBottom();
    window_lifetimes::Born(this);
}

// A window deleted while still registered would leave the registry pointing
// at freed memory, so it unregisters itself first.
KestuWindow::~KestuWindow()
{
    // Destroy runs only for a created window, removing it from the registry's list, destroying its
    // GTK window and freeing its buffer.
    window_lifetimes::Died(this);
    if (IsCreated())
        Destroy();
}

bool KestuWindow::Create(int newX, int newY, int w, int h)
{
    CheckThread();
    // Creating a window that already exists acts as a move and resize. Resize calls back into
    // Create only when the window is not created, so the two never loop.
    if (IsCreated()) {
        Resize(newX, newY, w, h);
        return true;
    }
    // The size is bounded before it is stored, so width, height and the buffer always agree.
    BoundToPixelSpace(w, h);
    x = newX;
    y = newY;
    width = w;
    height = h;
    // The listener sees the window before its native window exists, and the widget learns its view
    // from the current flags.
    KestuWindowManager::GetInstance()->PreCreate(this);
    TellWidgetItsView();

    topWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // -1 clears the size request, so a non-positive size leaves GTK to choose.
    gtk_widget_set_size_request(topWindow, w > 0 ? w : -1, h > 0 ? h : -1);
    // In compositing mode the window is shown, painted by DrawPicture and lowered below the other
    // windows; otherwise it is only realized, so that it has an X window without being mapped.
    if (UseXCompositeFromEnvironment()) {
        // The host composites this window: it shows the window's picture.
        gtk_widget_set_app_paintable(topWindow, TRUE);
        g_signal_connect(topWindow, "draw", G_CALLBACK(DrawPicture), this);
        gtk_widget_show(topWindow);
        gdk_window_lower(gtk_widget_get_window(topWindow));
    } else {
        gtk_widget_realize(topWindow);
    }
    char title[1024];
    // The title carries the X id, which exists now that the window is realized or shown.
    std::snprintf(title, sizeof title, "xwindow=%p\n", reinterpret_cast<void*>(GetNativePort()));
    gtk_window_set_title(GTK_WINDOW(topWindow), title);

    {
        // A window of zero width or height gets no buffer; SubImage will also refuse to draw into
        // it.
        std::lock_guard<std::mutex> hold(windowMonitor);
        if (w > 0 && h > 0)
            AllocateBuffer(w, h);
    }
    // The first window ever added becomes the registry's main window instead of joining its list,
    // and no listener hears of it.
    KestuWindowManager::GetInstance()->Add(this);
    return true;
}

// A new size replaces the buffer: the old image is lost. A width or height
// of 0 or less keeps the current one.
void KestuWindow::Resize(int newX, int newY, int w, int h)
{
    CheckThread();
    if (!IsCreated()) {
        Create(newX, newY, w, h);
        return;
    }
    // A non-positive width or height keeps the current one, as the header states.
    if (w <= 0)
        w = width;
    if (h <= 0)
        h = height;
    BoundToPixelSpace(w, h);
    // An unchanged place and size returns here, so the buffer and its image survive.
    if (newX == x && newY == y && w == width && h == height)
        return;
    gtk_widget_set_size_request(topWindow, w > 0 ? w : -1, h > 0 ? h : -1);
    // The monitor covers the new size as well as the buffer swap, so a reader holding Lock never
    // pairs the new size with the old buffer.
    std::lock_guard<std::mutex> hold(windowMonitor);
    width = w;
    x = newX;
    height = h;
    y = newY;
    FreeBuffer();
    if (w > 0 && h > 0)
        AllocateBuffer(w, h);
}

void KestuWindow::Resize(int w, int h)
{
    // Keeps the current position.
    Resize(x, y, w, h);
}

void KestuWindow::Destroy()
{
    CheckThread();
    // Unregistered first, so the registry's list no longer holds the window while it is being torn
    // down.
    KestuWindowManager::GetInstance()->Remove(this);
    if (topWindow) {
        gtk_widget_destroy(topWindow);
        topWindow = nullptr;
    }
    std::lock_guard<std::mutex> hold(windowMonitor);
    FreeBuffer();
    // With the widget cleared, the widget-forwarding methods that check it become no-ops.
    widget = nullptr;
}

// Zeroed by the allocator: the pages of a large buffer cost nothing until
// a picture is written into them, so a window nobody shows stays cheap.
void KestuWindow::AllocateBuffer(int w, int h)
{
    // Sizes are multiplied as size_t. If calloc fails the buffer stays null; SubImage tries again
    // on its next write.
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    buffer = static_cast<uint32_t*>(std::calloc(pixels, sizeof(uint32_t)));
}

void KestuWindow::FreeBuffer()
{
    // free of a null buffer does nothing, so this is safe to call repeatedly.
    std::free(buffer);
    buffer = nullptr;
}

bool KestuWindow::IsCreated() const
{
    return topWindow != nullptr;
}

GtkWidget* KestuWindow::GetNativeWidget() const
{
    return topWindow;
}

GdkWindow* KestuWindow::GetNativeWindow() const
{
    // Null before Create and after Destroy; GetNativePort and GetNativeDisplay then give 0 and
    // null.
    return topWindow ? gtk_widget_get_window(topWindow) : nullptr;
}

unsigned long KestuWindow::GetNativePort() const
{
    GdkWindow* window = GetNativeWindow();
    return window ? GDK_WINDOW_XID(window) : 0;
}

_XDisplay* KestuWindow::GetNativeDisplay() const
{
    GdkWindow* window = GetNativeWindow();
    return window ? GDK_WINDOW_XDISPLAY(window) : nullptr;
}

IWindowWidget* KestuWindow::GetWidget() const
{
    return widget;
}

void KestuWindow::Lock()
{
    // windowMonitor is a plain std::mutex: a thread that holds it must not call Resize, Create,
    // Destroy, SubImage or the draw paths, which lock it again.
    windowMonitor.lock();
}

void KestuWindow::Unlock()
{
    windowMonitor.unlock();
}

int KestuWindow::GetX() const
{
    return x;
}

int KestuWindow::GetY() const
{
    return y;
}

int KestuWindow::GetOriginalWidth() const
{
    return width;
}

int KestuWindow::GetOriginalHeight() const
{
    return height;
}

int KestuWindow::GetWidth() const
{
    // Cropped size: 640 wide with crops of 10 left and 20 right gives 610.
    return width - cropLeft - cropRight;
}

int KestuWindow::GetHeight() const
{
    return height - cropTop - cropBottom;
}

int KestuWindow::GetPitch() const
{
    // Bytes per row of the uncropped buffer, 4 per pixel: 640 wide gives 2560.
    return width * 4;
}

void KestuWindow::SetCrop(int left, int top, int right, int bottom)
{
    // Values are not checked; GetWidth, GetHeight and DrawOnMainWindow use them as given.
    cropLeft = left;
    cropTop = top;
    cropRight = right;
    cropBottom = bottom;
}

void KestuWindow::GetCrop(int& left, int& top, int& right, int& bottom) const
{
    left = cropLeft;
    top = cropTop;
    right = cropRight;
    bottom = cropBottom;
}

uint32_t KestuWindow::GetPixel(int column, int row) const
{
    // Returns 0 for no buffer, an empty window, a negative window position, or a pixel outside the
    // uncropped image. The index counts rows of the full width.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || !buffer)
        return 0;
    if (column < 0 || column >= width || row < 0 || row >= height)
        return 0;
    return buffer[static_cast<size_t>(row) * width + column];
}

bool KestuWindow::SubImage(int blockX, int blockY, int w, int h, const uint32_t* pixels)
{
    if (width == 0 || height == 0 || w <= 0 || h <= 0 || !pixels)
        return false;
    // Written as w > width - blockX so that blockX + w cannot overflow. With width 100, blockX 90
    // and w 20, 20 > 10 refuses the block.
    if (blockX < 0 || blockY < 0 || w > width - blockX || h > height - blockY)
        return false;
    {
        std::lock_guard<std::mutex> hold(windowMonitor);
        // The buffer is allocated lazily when an earlier allocation failed.
        if (!buffer)
            AllocateBuffer(width, height);
        if (!buffer)
            return false;
        // Each source row is w pixels long, each destination row width pixels long.
        for (int row = 0; row < h; ++row)
            std::memcpy(buffer + static_cast<size_t>(blockY + row) * width + blockX,
                        pixels + static_cast<size_t>(row) * w, static_cast<size_t>(w) * 4);
    }
    // SetDirty may reach DrawOnMainWindow, which locks the window monitor, so it must run after
    // the lock above is released.
    SetDirty(true);
    return true;
}

bool KestuWindow::IsActive() const
{
    return active;
}

void KestuWindow::SetActive(bool on)
{
    CheckThread();
    // The old rectangle is invalidated before the flag changes, then the widget is told its new
    // view.
    InvalidateWidget();
    active = on;
    TellWidgetItsView();
}

void KestuWindow::TellWidgetItsView()
{
    CheckThread();
    if (!widget)
        return;
    // Rendering in place wins over active or full screen; only when neither applies is the element
    // taken off view and its buffer's pages released.
    if (KestuWindowManager::GetInstance()->ShouldRenderInPlace()) {
        widget->SetView(IWindowWidget::View::InPage);
    } else if (active || fullScreen) {
        widget->SetView(IWindowWidget::View::Alone);
    } else {
        ReleaseBufferPages();
        widget->SetView(IWindowWidget::View::Off);
    }
}

// The buffer stays, but its memory goes back to the system until a picture
// is written into it again: its pages then read as zero. An element put on
// view again is taken whole.
void KestuWindow::ReleaseBufferPages()
{
    std::lock_guard<std::mutex> hold(windowMonitor);
    if (!buffer)
        return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Only whole pages inside the buffer are released: the start is rounded up and the end down.
    // With 4096-byte pages, a 10000-byte buffer at 0x1010 releases 0x2000 to 0x3000, one page.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(buffer) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) +
                           static_cast<uintptr_t>(width) * static_cast<uintptr_t>(height) * sizeof(uint32_t)) &
                          ~(page - 1);
    // A buffer spanning no whole page releases nothing.
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

bool KestuWindow::IsDirty() const
{
    return dirty;
}

// In compositing mode the host shows an X window: the window's own when it
// is shown alone, the main window's when windows render in place, where the
// page's painting holds every window but one the page does not paint.
void KestuWindow::SetDirty(bool on)
{
    CheckThread();
    // The flag is always stored; the registry is signalled only when the window is marked new and
    // is active or windows render in place.
    dirty = on;
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    if (!on || !(active || manager->ShouldRenderInPlace()))
        return;
    manager->SignalDirty();
    // Only the windows Create made in compositing mode are app-paintable, so other windows stop
    // here.
    if (!topWindow || !gtk_widget_get_app_paintable(topWindow))
        return;
    // Shown alone, GTK is asked to redraw later through DrawPicture; rendered in place, a window
    // the page does not paint is drawn onto the main window now.
    if (!manager->ShouldRenderInPlace())
        gtk_widget_queue_draw(topWindow);
    else if (!IsPaintedByPage())
        DrawOnMainWindow();
}

bool KestuWindow::IsPaintedByPage() const
{
    // A window without a widget, such as the main window, counts as painted by the page.
    return !widget || widget->IsPaintedByPage();
}

// The cropped picture at the window's place, as it goes into the frame; at
// once, so that it is there when the frame is announced.
void KestuWindow::DrawOnMainWindow()
{
    KestuWindow* mainWindow = KestuWindowManager::GetInstance()->GetMainWindow();
    GdkWindow* target = mainWindow ? mainWindow->GetNativeWindow() : nullptr;
    // The main window is never drawn onto itself.
    if (!target || mainWindow == this)
        return;
    // The monitor is held while cairo reads the buffer, so a resize cannot free it mid-draw.
    std::lock_guard<std::mutex> hold(windowMonitor);
    if (!buffer || width <= 0 || height <= 0)
        return;
    // The X surface covers the main window's full, uncropped size.
    cairo_surface_t* surface = cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(target), GDK_WINDOW_XID(target),
                                                         GDK_VISUAL_XVISUAL(gdk_window_get_visual(target)),
                                                         mainWindow->width, mainWindow->height);
    // RGB24 ignores each word's top byte, so the image is drawn opaque.
    cairo_surface_t* picture = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(buffer),
                                                                   CAIRO_FORMAT_RGB24, width, height, GetPitch());
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The source is offset by the crop so that buffer pixel (cropLeft, cropTop) lands at (x, y):
    // with x 100 and cropLeft 10, buffer column 10 lands at column 100. The rectangle limits the
    // fill to the cropped size.
    cairo_set_source_surface(cr, picture, x - cropLeft, y - cropTop);
    cairo_rectangle(cr, x, y, GetWidth(), GetHeight());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(picture);
    // The surface is flushed before it is destroyed, and the display is flushed so the X requests
    // go out now.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    gdk_display_flush(gdk_window_get_display(target));
}

// The window's buffer, drawn into its X window in compositing mode; the
// buffer's words are 0xAARRGGBB of an opaque picture.
int KestuWindow::DrawPicture(GtkWidget*, cairo_t* cr, void* data)
{
    // The signal's user data is the window, as connected in Create.
    auto* self = static_cast<KestuWindow*>(data);
    std::lock_guard<std::mutex> hold(self->windowMonitor);
    // Returning TRUE marks the draw handled even when there is nothing to draw.
    if (!self->buffer || self->width <= 0 || self->height <= 0)
        return TRUE;
    cairo_surface_t* picture = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(self->buffer),
                                                                   CAIRO_FORMAT_RGB24, self->width, self->height,
                                                                   self->GetPitch());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The whole uncropped buffer is copied at the window's origin.
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(picture);
    return TRUE;
}

bool KestuWindow::IsFullScreen() const
{
    return fullScreen;
}

void KestuWindow::SetFullScreen()
{
    // Full screen is set on both the window and the registry; neither side offers a way to clear
    // it.
    fullScreen = true;
    KestuWindowManager::GetInstance()->SetFullScreen();
    TellWidgetItsView();
}

bool KestuWindow::IsRenderEnabled() const
{
    return renderEnabled;
}

void KestuWindow::SetRenderEnabled(bool on)
{
    // Only stores the flag.
    renderEnabled = on;
}

void KestuWindow::SetUseRealWindow(bool on)
{
    // Only stores the flag; Create reads the environment itself.
    useRealWindow = on;
}

void KestuWindow::KeyDown(int code)
{
    CheckThread();
    // Keys for a window without a widget are dropped.
    if (widget)
        widget->DeliverKey(true, code);
}

void KestuWindow::KeyUp(int code)
{
    CheckThread();
    if (widget)
        widget->DeliverKey(false, code);
}

void KestuWindow::InvalidateWidget()
{
    CheckThread();
    // The uncropped rectangle at the window's place is invalidated.
    if (widget)
        widget->Invalidate(x, y, width, height);
}

bool KestuWindow::UpdateWidget()
{
    CheckThread();
    if (!widget)
        return false;
    // The type is read from the element once; an empty one becomes "unknown", so it is never read
    // again.
    if (mimeType.empty()) {
        mimeType = GetAttribute("type");
        if (mimeType.empty())
            mimeType = "unknown";
    }
    widget->Update();
    return true;
}

std::string KestuWindow::GetMimeType() const
{
    return mimeType;
}

int KestuWindow::GetZOrder() const
{
    // 0 without a widget.
    return widget ? widget->GetZIndex() : 0;
}

bool KestuWindow::IsVisible() const
{
    return widget && widget->IsVisible();
}

void KestuWindow::SetFocus(bool on)
{
    CheckThread();
    if (widget)
        widget->SetFocus(on);
}

void KestuWindow::ResizePlugin(int w, int h)
{
    CheckThread();
    if (widget)
        widget->Resize(w, h);
}

std::string KestuWindow::GetTagName() const
{
    return widget ? widget->GetTagName() : std::string();
}

std::string KestuWindow::GetAttribute(const std::string& name) const
{
    return widget ? widget->GetAttribute(name) : std::string();
}

bool KestuWindow::HasAttribute(const std::string& name) const
{
    return widget && widget->HasAttribute(name);
}

void KestuWindow::SendPointer(IWindowWidget::PointerEvent event, int px, int py)
{
    CheckThread();
    // The widget is not checked here; every caller checks it first.
    widget->DeliverPointer(event, px, py);
}

void KestuWindow::MouseMove(int px, int py)
{
    // Motion is dropped while a button is down. The registry records the pointer in page
    // coordinates, the window's place added.
    if (!widget || !IsCreated() || mouseDown)
        return;
    KestuWindowManager::GetInstance()->SetMouse(px + x, py + y);
    SendPointer(IWindowWidget::PointerEvent::Motion, px, py);
}

void KestuWindow::MouseUp(int px, int py)
{
    if (!widget || !IsCreated())
        return;
    // The flag is cleared before the release is sent.
    mouseDown = false;
    SendPointer(IWindowWidget::PointerEvent::Release, px, py);
}

void KestuWindow::MouseDown(int px, int py)
{
    if (!widget || !IsCreated())
        return;
    // A release goes out before every press, so the widget never sees two presses in a row; the
    // flag is set only after the press.
    MouseUp(px, py);
    SendPointer(IWindowWidget::PointerEvent::Press, px, py);
    mouseDown = true;
}

void KestuWindow::MouseClick(int px, int py)
{
    // The widget sees motion, release, press, release: MouseDown sends its own release first.
    MouseMove(px, py);
    MouseDown(px, py);
    MouseUp(px, py);
}
