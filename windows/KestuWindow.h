// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "IWindowWidget.h"

#include <cstdint>
#include <mutex>
#include <string>

struct _XDisplay;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkWindow GdkWindow;

// One plug-in window of the page (or, without a widget, the page's own main
// window): a GTK top-level window for the plug-in to draw into, a buffer
// with its last image, its place in the page, its crop and the flags the
// player uses to pick the window on view. The drawing interposer compiles
// against this declaration and relies on its layout.
//
// Thread: the registry's (KestuWindowManager), the player's main thread,
// where GTK runs; the members that touch GTK, the widget or the registry
// check it. The window monitor (Lock, not re-entrant) guards the buffer
// while it is allocated, replaced or drawn from, for a reader of the
// pixels that holds it.
class KestuWindow {
public:
    explicit KestuWindow(IWindowWidget* widget = nullptr);
    virtual ~KestuWindow();
    KestuWindow(const KestuWindow&) = delete;
    KestuWindow& operator=(const KestuWindow&) = delete;

    // A size larger than the frame buffer can show is cut to its top-left
    // part (rows first).
    bool Create(int x, int y, int w, int h);
    void Resize(int x, int y, int w, int h);
    void Resize(int w, int h);
    void Destroy();
    bool IsCreated() const;
    GtkWidget* GetNativeWidget() const;
    GdkWindow* GetNativeWindow() const;
    unsigned long GetNativePort() const;
    _XDisplay* GetNativeDisplay() const;
    IWindowWidget* GetWidget() const;
    // Guards the buffer while it is allocated or replaced; not re-entrant.
    void Lock();
    void Unlock();

    int GetX() const;
    int GetY() const;
    int GetOriginalWidth() const;
    int GetOriginalHeight() const;
    // Cropped size.
    int GetWidth() const;
    int GetHeight() const;
    int GetPitch() const;
    void SetCrop(int left, int top, int right, int bottom);
    void GetCrop(int& left, int& top, int& right, int& bottom) const;
    // Uncropped image, rows of GetOriginalWidth() pixels; null before Create.
    uint32_t* GetBuffer() const { return buffer; }
    uint32_t GetPixel(int column, int row) const;
    // Copies a w × h block (rows of w pixels) to (x, y); refused unless it
    // lies inside the image.
    bool SubImage(int x, int y, int w, int h, const uint32_t* pixels);

    bool IsActive() const;
    void SetActive(bool on);
    // Tells the widget how it is shown now: in the page when windows render
    // in place, alone when active or full screen, else not.
    void TellWidgetItsView();
    bool IsDirty() const;
    // Marks the window's picture new; when it is on view, the window manager
    // hears of it, and in compositing mode its picture goes to the X window
    // the host shows.
    void SetDirty(bool on);
    // False while the page does not paint the window's element (its pictures
    // come from elsewhere): in render-in-place mode its picture is drawn
    // over the page's.
    bool IsPaintedByPage() const;
    bool IsFullScreen() const;
    void SetFullScreen();
    bool IsRenderEnabled() const;
    void SetRenderEnabled(bool on);
    void SetUseRealWindow(bool on);

    void KeyDown(int code);
    void KeyUp(int code);
    void InvalidateWidget();
    bool UpdateWidget();
    std::string GetMimeType() const;
    int GetZOrder() const;
    bool IsVisible() const;
    void SetFocus(bool on);
    void ResizePlugin(int w, int h);
    std::string GetTagName() const;
    std::string GetAttribute(const std::string& name) const;
    bool HasAttribute(const std::string& name) const;

    // Pointer input in the window's own pixels. Motion is suppressed between
    // a press and its release.
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    void MouseClick(int x, int y);

private:
    // The "draw" handler of the X window in compositing mode (a gboolean).
    static int DrawPicture(GtkWidget* widget, struct _cairo* cr, void* self);
    void DrawOnMainWindow();
    void AllocateBuffer(int w, int h);
    void FreeBuffer();
    void ReleaseBufferPages();
    void SendPointer(IWindowWidget::PointerEvent event, int x, int y);

    GtkWidget* topWindow = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 640;
    int32_t height = 480;
    int32_t cropLeft;
    int32_t cropRight;
    int32_t cropTop;
    int32_t cropBottom;
    std::string mimeType;
    bool active = false;
    bool dirty = false;
    bool mouseDown = false;
    bool fullScreen = false;
    bool renderEnabled = true;
    bool useRealWindow;
    std::mutex windowMonitor;
    IWindowWidget* widget;
    uint32_t* buffer = nullptr;
};
