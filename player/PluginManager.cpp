// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PluginManager.h"

#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "ScriptPlayerBridge.h"
#include "TimelineMarks.h"

#include <curl/curl.h>
#include <unistd.h>


PluginManager* PluginManager::GetInstance()
{
    static PluginManager instance;
    return &instance;
}

PluginManager::PluginManager() : scriptPlayer(*this)
{
    scriptHost.SetPlayer(&scriptPlayer);
}

PluginManager::~PluginManager() = default;

bool PluginManager::HandleEvents()
{
    mainThread.Check();
    if (host.IsEnding())
        return false;
    painter.Tick();
    return true;
}

void PluginManager::AfterMainIteration()
{
    mainThread.Check();
    browsers.CollectRetired();
    painter.PaintIfPageChanged();
    builtInControl.FollowActiveWindow();
}

void PluginManager::SignalQuit()
{
    MarkTimeline("quit requested");
    host.Quit();
}

void PluginManager::Finish()
{
    mainThread.Check();
    MarkTimeline("main loop ended");
    if (host.QuitRequested())
        scriptHost.JSClose();
    MarkTimeline("control script closed");
    DeInit();
    MarkTimeline("teardown done");
}

// The page's view is deleted at once: the engine closes the page (its unload
// handlers run) and ends its web process.
void PluginManager::DeInit()
{
    host.StopReading();
    MarkTimeline("host's commands no longer read");
    browsers.DeleteMain();
    MarkTimeline("page deleted");
    scriptHost.DeInit();
    DetachFrameBuffer();
    KestuWindowManager::GetInstance()->SetMainWindow(nullptr);
    mainWindow.reset();
    curl_global_cleanup();
    RemoveCookieJar();
}

void PluginManager::DetachFrameBuffer()
{
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    if (manager->GetGlobalSurface() == GetImageRenderAddress())
        manager->SetGlobalSurface(nullptr, 0, 0);
    frameOutput.Detach();
}

OSGK::Browser* PluginManager::GetPageBrowser()
{
    return browsers.Main();
}

const char* PluginManager::GetUserAgent()
{
    return browsers.UserAgent();
}

bool PluginManager::IsRenderBrowser()
{
    return painter.IsRenderBrowser();
}

void PluginManager::SetRenderBrowser(bool on)
{
    painter.SetRenderBrowser(on);
}

bool PluginManager::LockImageRender()
{
    return frameOutput.Lock();
}

void PluginManager::UnlockImageRender()
{
    frameOutput.Unlock();
}

uint8_t* PluginManager::GetImageRenderAddress() const
{
    return frameOutput.Pixels();
}

// Called after pixels were written through the window manager's surface.
void PluginManager::PostImageUpdated()
{
    frameOutput.MarkChanged();
    frameOutput.Announce();
}

bool PluginManager::LockRegion()
{
    return LockImageRender();
}

void PluginManager::UnlockRegion(bool updated)
{
    if (updated)
        PostImageUpdated();
    UnlockImageRender();
}

std::string PluginManager::GetURL() const
{
    return page.url;
}

std::string PluginManager::RunInBrowser(const std::string& code)
{
    return browsers.RunInPage(code);
}

std::string PluginManager::GetParam(const std::string& name)
{
    return params[name];
}

void PluginManager::NewWindow(KestuWindow* window)
{
    scriptHost.JSNewWindow(window);
    chooser.WatchForSettledWindows();
}

void PluginManager::PreCreateWindow(KestuWindow* window)
{
    scriptHost.JSPreCreateWindow(window);
}
