// SPDX-License-Identifier: LGPL-2.1-or-later
#include "KestuWindowManager.h"

#include "IKestuWindowsListener.h"
#include "IRegionLocker.h"
#include "KestuWindow.h"

#include <algorithm>
#include <chrono>

KestuWindowManager* KestuWindowManager::GetInstance()
{
    // A function-local static, built on first use (thread-safe since C++11) and destroyed at exit.
    static KestuWindowManager instance;
    return &instance;
}

KestuWindowManager::KestuWindowManager() = default;

KestuWindowManager::~KestuWindowManager() = default;

void KestuWindowManager::Lock()
{
    // registryMonitor is recursive, so a listener called under it may call the registry again.
    mainThread.Check();
    registryMonitor.lock();
}

void KestuWindowManager::Unlock()
{
    mainThread.Check();
    registryMonitor.unlock();
}

void KestuWindowManager::Add(KestuWindow* window)
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // The first window added becomes the main window; it stays out of the list and no listener
    // hears of it.
    if (!mainWindow) {
        mainWindow = window;
        return;
    }
    windows.push_back(window);
    if (listener)
        listener->NewWindow(window);
}

void KestuWindowManager::Remove(KestuWindow* window)
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // Only the first occurrence is removed. The main window is not in the list, so removing it
    // leaves mainWindow set.
    const auto found = std::find(windows.begin(), windows.end(), window);
    if (found != windows.end())
        windows.erase(found);
}

std::vector<KestuWindow*> KestuWindowManager::GetWindows() const
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // A copy is returned, so callers such as SetRenderInPlace can iterate while windows are added
    // or removed.
    return windows;
}

KestuWindow* KestuWindowManager::GetMainWindow() const
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    return mainWindow;
}

void KestuWindowManager::SetMainWindow(KestuWindow* window)
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // Only the pointer changes; the list is not touched.
    mainWindow = window;
}

KestuWindow* KestuWindowManager::GetActiveWindow()
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // The first active window in registration order wins; the main window is never considered.
    for (KestuWindow* window : windows)
        if (window->IsActive())
            return window;
    return nullptr;
}

KestuWindow* KestuWindowManager::GetFullScreenWindow()
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // Needs a window that is both active and full screen.
    for (KestuWindow* window : windows)
        if (window && window->IsActive() && window->IsFullScreen())
            return window;
    return nullptr;
}

KestuWindow* KestuWindowManager::FindByNativeWindow(GdkWindow* gdkWindow)
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // Only created windows are compared, so a null handle matches no uncreated window.
    for (KestuWindow* window : windows)
        if (window->IsCreated() && window->GetNativeWindow() == gdkWindow)
            return window;
    return nullptr;
}

KestuWindow* KestuWindowManager::FindByNativePort(unsigned long xid)
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    for (KestuWindow* window : windows)
        if (window->IsCreated() && window->GetNativePort() == xid)
            return window;
    return nullptr;
}

void KestuWindowManager::PreCreate(KestuWindow* window)
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // The listener runs with the monitor held, before the window has its native window.
    if (listener)
        listener->PreCreateWindow(window);
}

void KestuWindowManager::RegisterListener(IKestuWindowsListener* newListener)
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // A single listener: a new one replaces the old, and null silences both callbacks.
    listener = newListener;
}

void KestuWindowManager::SetDefaultCrop(int left, int top, int right, int bottom)
{
    mainThread.Check();
    // Only windows constructed afterwards take these crops.
    defaultCropLeft = left;
    defaultCropTop = top;
    defaultCropRight = right;
    defaultCropBottom = bottom;
}

int KestuWindowManager::GetDefaultCropLeft() const
{
    mainThread.Check();
    return defaultCropLeft;
}

int KestuWindowManager::GetDefaultCropTop() const
{
    mainThread.Check();
    return defaultCropTop;
}

int KestuWindowManager::GetDefaultCropRight() const
{
    mainThread.Check();
    return defaultCropRight;
}

int KestuWindowManager::GetDefaultCropBottom() const
{
    mainThread.Check();
    return defaultCropBottom;
}

void KestuWindowManager::SetGlobalSurface(uint8_t* pixels, int pitch, int height)
{
    mainThread.Check();
    // The pointer is only stored; the registry neither owns nor frees the pixels.
    globalSurface = pixels;
    globalSurfacePitch = pitch;
    globalSurfaceHeight = height;
}

uint8_t* KestuWindowManager::GetGlobalSurface() const
{
    mainThread.Check();
    return globalSurface;
}

int KestuWindowManager::GetGlobalSurfacePitch() const
{
    mainThread.Check();
    return globalSurfacePitch;
}

int KestuWindowManager::GetGlobalSurfaceHeight() const
{
    mainThread.Check();
    return globalSurfaceHeight;
}

void KestuWindowManager::SetGlobalLocker(IRegionLocker* locker)
{
    mainThread.Check();
    globalLocker = locker;
}

void KestuWindowManager::LockGlobalSurface()
{
    mainThread.Check();
    // Without a locker this does nothing; LockRegion's result is ignored.
    if (globalLocker)
        globalLocker->LockRegion();
}

void KestuWindowManager::UnlockGlobalSurface(bool updated)
{
    mainThread.Check();
    // Without a locker this does nothing.
    if (globalLocker)
        globalLocker->UnlockRegion(updated);
}

void KestuWindowManager::SetMouse(int x, int y)
{
    mainThread.Check();
    // Page coordinates, as set by KestuWindow::MouseMove.
    mouseX = x;
    mouseY = y;
}

int KestuWindowManager::GetMouseX() const
{
    mainThread.Check();
    return mouseX;
}

int KestuWindowManager::GetMouseY() const
{
    mainThread.Check();
    return mouseY;
}

void KestuWindowManager::SetFullScreen()
{
    mainThread.Check();
    // Nothing here ever clears the flag.
    fullScreen = true;
}

bool KestuWindowManager::IsFullScreen() const
{
    mainThread.Check();
    return fullScreen;
}

void KestuWindowManager::SetRenderInPlace(bool on)
{
    mainThread.Check();
    // Every listed window retells its widget its view; the main window is not in the list, so it
    // is skipped.
    renderInPlace = on;
    for (KestuWindow* window : GetWindows())
        window->TellWidgetItsView();
}

bool KestuWindowManager::ShouldRenderInPlace() const
{
    mainThread.Check();
    return renderInPlace;
}

void KestuWindowManager::SignalDirty()
{
    // Uses its own mutex, not the registry's, and makes no thread check, so a waiter on another
    // thread does not contend with the registry.
    std::lock_guard<std::mutex> hold(dirtyLock);
    dirtySignalled = true;
    // The generation lets a waiter tell a real signal from a spurious wake-up.
    ++dirtyGeneration;
    dirtyCondition.notify_one();
}

bool KestuWindowManager::WaitForDirty(int timeoutMs)
{
    std::unique_lock<std::mutex> hold(dirtyLock);
    // A timeout of zero or less does not wait: it only reads and clears the flag.
    if (timeoutMs > 0) {
        const uint64_t generation = dirtyGeneration;
        // The generation is taken under the lock, so any signal after it ends the wait before the
        // timeout.
        dirtyCondition.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                [&] { return dirtyGeneration != generation; });
    }
    // Also true for a signal sent before the call; reading the flag clears it, so each signal is
    // reported once.
    const bool signalled = dirtySignalled;
    dirtySignalled = false;
    return signalled;
}

void KestuWindowManager::WindowStartPaint(KestuWindow* window)
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // Only one painting window is recorded; a nested start replaces it.
    paintingWindow = window;
}

void KestuWindowManager::WindowEndPaint(KestuWindow* window)
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    // Cleared whatever window is passed.
    paintingWindow = nullptr;
}

KestuWindow* KestuWindowManager::GetPaintingWindow() const
{
    mainThread.Check();
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    return paintingWindow;
}

void KestuWindowManager::SetBrowser(OSGK::Browser* newBrowser)
{
    mainThread.Check();
    // Only stores the pointer.
    browser = newBrowser;
}

OSGK::Browser* KestuWindowManager::GetBrowser() const
{
    mainThread.Check();
    return browser;
}
