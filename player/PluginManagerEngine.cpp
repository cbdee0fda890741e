// The player's steps that need the page engine or the page itself.

#include "PluginManager.h"
#include "UrlText.h"

#include "PageEngineSeam.h"
#include "ProxySettings.h"
#include "SoundOutput.h"
#include "osgk/Browser.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kUserAgent = "Mozilla/5.0 (X11; U; Linux i686; en-US; rv:1.9.1.2) Gecko/20090729 Firefox/3.5.2";

// The engine's helper processes inherit the player's environment; the
// drawing interposer is the player's alone.
void KeepInterposerFromEngineProcesses()
{
    unsetenv("LD_PRELOAD");
}

void SetPagePreferences(OSGK::Browser* browser)
{
    if (!browser)
        return;
    browser->SetConfig("dom.disable_open_during_load", true);
    browser->SetConfig("dom.disable_window_flip", false);
    browser->SetConfig("dom.disable_window_move_resize", false);
    browser->SetConfig("dom.disable_window_status_change", true);
}

void SetProxyPreferences(OSGK::Browser* browser, const ProxySettings& proxy)
{
    if (!browser)
        return;
    browser->SetConfig("network.proxy.http", proxy.host.c_str());
    browser->SetConfig("network.proxy.http_port", proxy.port);
    browser->SetConfig("network.proxy.ssl", proxy.host.c_str());
    browser->SetConfig("network.proxy.ssl_port", proxy.port);
    browser->SetConfig("network.proxy.type", 1);
    browser->SetConfig("network.proxy.no_proxies_on", "localhost, 127.0.0.1");
}

void SetProxyCredentials(OSGK::Browser* browser, const ProxySettings& proxy)
{
    if (browser && proxy.user)
        browser->SetProxyAuth(proxy.host.c_str(), proxy.port, proxy.user->c_str(), proxy.password.c_str());
}

} // namespace

// The engine (profile directory from KESTU_CACHE_FOLDER unless the script's
// "disableProfile") and mainBrowser of browserWidth × browserHeight.
void PluginManager::StartEngine()
{
    if (PageEngineTurnedOffByTestLibrary())
        return;
    QuietAudioSinksWithoutSoundOutput();
    KeepInterposerFromEngineProcesses();
    const char* cacheFolder = std::getenv("KESTU_CACHE_FOLDER");
    const bool withProfile = cacheFolder && !scriptHost.GetBoolKestuProp("disableProfile", false);
    if (!pageEngine.Start(withProfile ? cacheFolder : ""))
        return;
    pageEngine.WatchPageMemory([this](const std::string& reason) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        SignalQuit();
    });
    OSGK::SetElementListener(&elementWindows);
    OSGK::SetElementPictureSink(&elementWindows);
    mainBrowser = pageEngine.NewBrowser(browserWidth, browserHeight);
}

void PluginManager::StartPreloaderBrowser()
{
    preloaderBrowser = pageEngine.NewBrowser(preloaderWidth, preloaderHeight);
}

// The "ks-cookiejar" file (with the script's "useKestuCookies") and
// cookieJarPath into mainBrowser.
void PluginManager::ImportCookies()
{
    if (!mainBrowser)
        return;
    const CookieSink intoPage = [this](const std::string& domain, const std::string& name, const std::string& value,
                                       time_t expiry) {
        mainBrowser->SetCookie(domain.c_str(), name.c_str(), value.c_str(), static_cast<uint32_t>(expiry));
    };
    const std::string importedJar = url_text::URLDecode(GetParam("ks-cookiejar"));
    if (!importedJar.empty() && scriptHost.GetBoolKestuProp("useKestuCookies", false))
        LoadCookieFile(importedJar, intoPage);
    LoadCookieFile(GetCookieJar(), intoPage);
}

// Preferences are global to the engine; they are set through both browsers
// all the same, the main one first.
void PluginManager::ApplyBrowserPreferences()
{
    if (mainBrowser)
        mainBrowser->SetConfig("general.useragent.override", kUserAgent);
    SetPagePreferences(mainBrowser);
    SetPagePreferences(preloaderBrowser);
    const std::optional<ProxySettings> proxy = ProxyFromEnvironment();
    if (!proxy)
        return;
    SetProxyCredentials(mainBrowser, *proxy);
    SetProxyCredentials(preloaderBrowser, *proxy);
    SetProxyPreferences(mainBrowser, *proxy);
    SetProxyPreferences(preloaderBrowser, *proxy);
}

void PluginManager::ReadUserAgent()
{
    userAgent = mainBrowser ? mainBrowser->GetUserAgent() : std::string();
}

// Registers this manager for mainBrowser's events and loads url into it; the
// preloader page into preloaderBrowser, or no preloader for an empty URL.
void PluginManager::NavigateBrowsers(const std::string& preloaderUrl)
{
    if (mainBrowser) {
        mainBrowser->RegisterBrowserEventsCallback(this);
        if (!url.empty())
            mainBrowser->Navigate(url.c_str());
    }
    if (preloaderUrl.empty())
        DeletePreloaderBrowser();
    else if (preloaderBrowser)
        preloaderBrowser->Navigate(preloaderUrl.c_str());
}

void PluginManager::NavigateMainBrowserToBlank()
{
    if (mainBrowser)
        mainBrowser->Navigate("about:blank");
}

// The page's script result as text; "" without a page.
std::string PluginManager::RunInBrowser(const std::string& code)
{
    return mainBrowser ? mainBrowser->EvaluateJavascript(code) : std::string();
}

void PluginManager::InvalidateMainBrowser()
{
    if (mainBrowser)
        mainBrowser->Invalidate();
}

void PluginManager::DeleteMainBrowser()
{
    OSGK::Browser* browser = mainBrowser;
    mainBrowser = nullptr;
    pageEngine.Delete(browser);
}

void PluginManager::DeletePreloaderBrowser()
{
    OSGK::Browser* browser = preloaderBrowser;
    preloaderBrowser = nullptr;
    pageEngine.Delete(browser);
}

bool PluginManager::BrowserHasNewPixels(OSGK::Browser* browser)
{
    return browser && browser->IsDirty();
}

const uint8_t* PluginManager::LockBrowserPixels(OSGK::Browser* browser)
{
    return browser ? browser->LockData() : nullptr;
}

void PluginManager::BrowserPixelSize(OSGK::Browser* browser, int& width, int& height)
{
    width = height = 0;
    if (browser)
        browser->GetSize(width, height);
}

void PluginManager::UnlockBrowserPixels(OSGK::Browser* browser, const uint8_t* pixels)
{
    if (browser && pixels)
        browser->UnlockData(pixels);
}
