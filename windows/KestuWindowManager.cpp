#include "KestuWindowManager.h"

#include "IKestuWindowsListener.h"
#include "IRegionLocker.h"
#include "KestuWindow.h"

#include <algorithm>
#include <chrono>

KestuWindowManager* KestuWindowManager::GetInstance()
{
    static KestuWindowManager instance;
    return &instance;
}

KestuWindowManager::KestuWindowManager() = default;

KestuWindowManager::~KestuWindowManager() = default;

void KestuWindowManager::Lock()
{
    registryMonitor.lock();
}

void KestuWindowManager::Unlock()
{
    registryMonitor.unlock();
}

void KestuWindowManager::Add(KestuWindow* window)
{
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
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
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    const auto found = std::find(windows.begin(), windows.end(), window);
    if (found != windows.end())
        windows.erase(found);
}

const std::vector<KestuWindow*>& KestuWindowManager::GetWindows() const
{
    return windows;
}

KestuWindow* KestuWindowManager::GetMainWindow() const
{
    return mainWindow;
}

void KestuWindowManager::SetMainWindow(KestuWindow* window)
{
    mainWindow = window;
}

KestuWindow* KestuWindowManager::GetActiveWindow()
{
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    for (KestuWindow* window : windows)
        if (window->IsActive())
            return window;
    return nullptr;
}

KestuWindow* KestuWindowManager::GetFullScreenWindow()
{
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    for (KestuWindow* window : windows)
        if (window && window->IsActive() && window->IsFullScreen())
            return window;
    return nullptr;
}

KestuWindow* KestuWindowManager::FindByNativeWindow(GdkWindow* gdkWindow)
{
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    for (KestuWindow* window : windows)
        if (window->IsCreated() && window->GetNativeWindow() == gdkWindow)
            return window;
    return nullptr;
}

KestuWindow* KestuWindowManager::FindByNativePort(unsigned long xid)
{
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    for (KestuWindow* window : windows)
        if (window->IsCreated() && window->GetNativePort() == xid)
            return window;
    return nullptr;
}

void KestuWindowManager::PreCreate(KestuWindow* window)
{
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    if (listener)
        listener->PreCreateWindow(window);
}

void KestuWindowManager::RegisterListener(IKestuWindowsListener* newListener)
{
    listener = newListener;
}

void KestuWindowManager::SetDefaultCrop(int left, int top, int right, int bottom)
{
    defaultCropLeft = left;
    defaultCropTop = top;
    defaultCropRight = right;
    defaultCropBottom = bottom;
}

int KestuWindowManager::GetDefaultCropLeft() const
{
    return defaultCropLeft;
}

int KestuWindowManager::GetDefaultCropTop() const
{
    return defaultCropTop;
}

int KestuWindowManager::GetDefaultCropRight() const
{
    return defaultCropRight;
}

int KestuWindowManager::GetDefaultCropBottom() const
{
    return defaultCropBottom;
}

void KestuWindowManager::SetGlobalSurface(uint8_t* pixels, int pitch, int height)
{
    globalSurface = pixels;
    globalSurfacePitch = pitch;
    globalSurfaceHeight = height;
}

uint8_t* KestuWindowManager::GetGlobalSurface() const
{
    return globalSurface;
}

int KestuWindowManager::GetGlobalSurfacePitch() const
{
    return globalSurfacePitch;
}

int KestuWindowManager::GetGlobalSurfaceHeight() const
{
    return globalSurfaceHeight;
}

void KestuWindowManager::SetGlobalLocker(IRegionLocker* locker)
{
    globalLocker = locker;
}

void KestuWindowManager::LockGlobalSurface()
{
    if (globalLocker)
        globalLocker->LockRegion();
}

void KestuWindowManager::UnlockGlobalSurface(bool updated)
{
    if (globalLocker)
        globalLocker->UnlockRegion(updated);
}

void KestuWindowManager::SetMouse(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

int KestuWindowManager::GetMouseX() const
{
    return mouseX;
}

int KestuWindowManager::GetMouseY() const
{
    return mouseY;
}

void KestuWindowManager::SetFullScreen()
{
    fullScreen = true;
}

bool KestuWindowManager::IsFullScreen() const
{
    return fullScreen;
}

void KestuWindowManager::SetRenderInPlace(bool on)
{
    renderInPlace = on;
    ScopedLock registry(this);
    for (KestuWindow* window : GetWindows())
        window->TellWidgetItsView();
}

bool KestuWindowManager::ShouldRenderInPlace() const
{
    return renderInPlace;
}

void KestuWindowManager::SignalDirty()
{
    std::lock_guard<std::mutex> hold(dirtyLock);
    dirtySignalled = true;
    ++dirtyGeneration;
    dirtyCondition.notify_one();
}

bool KestuWindowManager::WaitForDirty(int timeoutMs)
{
    std::unique_lock<std::mutex> hold(dirtyLock);
    if (timeoutMs > 0) {
        const uint64_t generation = dirtyGeneration;
        dirtyCondition.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                [&] { return dirtyGeneration != generation; });
    }
    const bool signalled = dirtySignalled;
    dirtySignalled = false;
    return signalled;
}

void KestuWindowManager::WindowStartPaint(KestuWindow* window)
{
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    paintingWindow = window;
}

void KestuWindowManager::WindowEndPaint(KestuWindow* window)
{
    std::lock_guard<std::recursive_mutex> hold(registryMonitor);
    paintingWindow = nullptr;
}

KestuWindow* KestuWindowManager::GetPaintingWindow() const
{
    return paintingWindow;
}

void KestuWindowManager::SetBrowser(OSGK::Browser* newBrowser)
{
    browser = newBrowser;
}

OSGK::Browser* KestuWindowManager::GetBrowser() const
{
    return browser;
}
