#include "PluginManager.h"

#include "CompositingMode.h"
#include "KestuWindowManager.h"
#include "ScriptPlayerBridge.h"

#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

PluginManager* PluginManager::GetInstance()
{
    static PluginManager instance;
    return &instance;
}

PluginManager::PluginManager() : useXComposite(UseXCompositeFromEnvironment()), scriptPlayer(*this)
{
    scriptHost.SetPlayer(&scriptPlayer);
}

PluginManager::~PluginManager() = default;

bool PluginManager::HandleEvents()
{
    mainThread.Check();
    if (ending != Ending::None)
        return false;
    RenderWidgets();
    if (browsers.Preloader())
        RenderPreloader();
    return true;
}

void PluginManager::SignalQuit()
{
    SendEvent(protocol::EventType::End);
    ending = Ending::Quit;
    if (commandReader)
        commandReader->RequestStop();
}

void PluginManager::Finish()
{
    mainThread.Check();
    if (ending == Ending::Quit)
        scriptHost.JSClose();
    DeInit();
}

void PluginManager::DeInit()
{
    if (browsers.Main()) {
        browsers.NavigateMainToBlank();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (commandReader)
        commandReader->Stop();
    browsers.DeleteMain();
    scriptHost.DeInit();
    DetachFrameBuffer();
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

BrowserWrapper* PluginManager::GetBrowser()
{
    return &scriptHost;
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
    return renderBrowser;
}

std::string PluginManager::GetURL() const
{
    return url;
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
    WatchForSettledWindows();
}

void PluginManager::PreCreateWindow(KestuWindow* window)
{
    scriptHost.JSPreCreateWindow(window);
}
