// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ThreadAffinity.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class IKestuWindowsListener;
class IRegionLocker;
class KestuWindow;
typedef struct _GdkWindow GdkWindow;
namespace OSGK {
class Browser;
}

// The registry of the page's plug-in windows, and what they share: the
// frame pixels (the global surface), the default crop, the render-in-place
// switch, the last pointer position and the dirty signal. It lists windows
// but owns none of them.
//
// Thread: the one that first calls GetInstance, the player's main thread
// (GTK's), where the windows, the scripts, the render loop and the drawing
// interposer use it; every member but SignalDirty and WaitForDirty checks it
// (ThreadAffinity). SignalDirty and WaitForDirty pair across threads.
// The registry monitor (Lock, re-entrant) guards the window list, the main
// and painting windows and the listener; every member that reads or writes
// them takes it, so a caller holding it may call any of them.
//
// Kept for the interface that the drawing interposer and plug-ins compile
// against, though nothing in this tree calls them: WaitForDirty,
// WindowStartPaint and WindowEndPaint, GetPaintingWindow, FindByNativePort,
// LockGlobalSurface and UnlockGlobalSurface, GetMouseX/Y, IsFullScreen.
// SetMainWindow registers the window the player makes for the whole page
// (its maker keeps it); the registry never owns it. tests/windows holds a test of each one's contract.
class KestuWindowManager {
public:
    // Holds the registry lock for a scope.
    class ScopedLock {
    public:
        explicit ScopedLock(KestuWindowManager* manager) : manager(manager) { manager->Lock(); }
        ~ScopedLock() { manager->Unlock(); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        KestuWindowManager* manager;
    };

    static KestuWindowManager* GetInstance();
    virtual ~KestuWindowManager();
    KestuWindowManager(const KestuWindowManager&) = delete;
    KestuWindowManager& operator=(const KestuWindowManager&) = delete;

    // Held by callers for a series of calls that must see one registry;
    // re-entrant.
    void Lock();
    void Unlock();

    // The first window ever added becomes the main window; later ones are
    // listed and announced to the listener.
    void Add(KestuWindow* window);
    void Remove(KestuWindow* window);
    // The listed windows, in registration order, as they are now: a copy
    // taken under the monitor, so a window listed or removed meanwhile (by a
    // script the walk calls, say) never disturbs the caller's walk.
    std::vector<KestuWindow*> GetWindows() const;
    KestuWindow* GetMainWindow() const;
    void SetMainWindow(KestuWindow* window);
    KestuWindow* GetActiveWindow();
    KestuWindow* GetFullScreenWindow();
    KestuWindow* FindByNativeWindow(GdkWindow* gdkWindow);
    KestuWindow* FindByNativePort(unsigned long xid);

    void PreCreate(KestuWindow* window);
    void RegisterListener(IKestuWindowsListener* listener);

    void SetDefaultCrop(int left, int top, int right, int bottom);
    int GetDefaultCropLeft() const;
    int GetDefaultCropTop() const;
    int GetDefaultCropRight() const;
    int GetDefaultCropBottom() const;

    void SetGlobalSurface(uint8_t* pixels, int pitch, int height);
    uint8_t* GetGlobalSurface() const;
    int GetGlobalSurfacePitch() const;
    int GetGlobalSurfaceHeight() const;
    void SetGlobalLocker(IRegionLocker* locker);
    void LockGlobalSurface();
    void UnlockGlobalSurface(bool updated);

    void SetMouse(int x, int y);
    int GetMouseX() const;
    int GetMouseY() const;
    void SetFullScreen();
    bool IsFullScreen() const;
    void SetRenderInPlace(bool on);
    bool ShouldRenderInPlace() const;

    // Any thread.
    void SignalDirty();
    // Any thread: waits up to timeoutMs for a SignalDirty (even when one came
    // before), then reports and clears whether any came since the last call.
    bool WaitForDirty(int timeoutMs);

    void WindowStartPaint(KestuWindow* window);
    void WindowEndPaint(KestuWindow* window);
    KestuWindow* GetPaintingWindow() const;

    void SetBrowser(OSGK::Browser* browser);
    OSGK::Browser* GetBrowser() const;

    // The registry's thread, which the windows check too.
    const ThreadAffinity& Thread() const { return mainThread; }

private:
    KestuWindowManager();

    std::mutex dirtyLock;
    std::condition_variable dirtyCondition;
    uint64_t dirtyGeneration = 0;
    mutable std::recursive_mutex registryMonitor;
    KestuWindow* paintingWindow = nullptr;
    KestuWindow* mainWindow = nullptr;
    uint8_t* globalSurface = nullptr;
    int32_t globalSurfacePitch = 0;
    int32_t globalSurfaceHeight = 0;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    bool fullScreen = false;
    bool dirtySignalled = false;
    bool renderInPlace = false;
    int32_t defaultCropTop = 0;
    int32_t defaultCropBottom = 0;
    int32_t defaultCropLeft = 0;
    int32_t defaultCropRight = 0;
    IKestuWindowsListener* listener = nullptr;
    IRegionLocker* globalLocker = nullptr;
    OSGK::Browser* browser = nullptr;
    std::vector<KestuWindow*> windows;
    const ThreadAffinity mainThread;
};
