// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageBrowsers.h"

#include "CookieJar.h"
#include "PageEngineSeam.h"
#include "ProxySettings.h"
#include "SoundOutput.h"
#include "osgk/Browser.h"

#include <cstdio>
#include <cstdlib>

namespace {

// ApplyPreferences sets this as the main browser's user-agent override, and ReadUserAgent reads
// the result back from the browser.
constexpr const char* kUserAgent = "Mozilla/5.0 (X11; U; Linux i686; en-US; rv:1.9.1.2) Gecko/20090729 Firefox/3.5.2";

// The engine's helper processes inherit the player's environment; the
// drawing interposer is the player's alone.
void KeepInterposerFromEngineProcesses()
{
    // Start calls this before the engine starts. Processes the engine launches afterwards get the
    // environment without the variable.
    unsetenv("LD_PRELOAD");
}

void SetPagePreferences(OSGK::Browser* browser)
{
    // A browser that could not be made, or has been deleted, is null. Callers can therefore pass
    // either browser without checking it.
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
    // HTTP and SSL traffic use the same host and port.
    browser->SetConfig("network.proxy.http", proxy.host.c_str());
    browser->SetConfig("network.proxy.http_port", proxy.port);
    browser->SetConfig("network.proxy.ssl", proxy.host.c_str());
    browser->SetConfig("network.proxy.ssl_port", proxy.port);
    browser->SetConfig("network.proxy.type", 1);
    // Addresses on the local machine are left out of the proxy.
    browser->SetConfig("network.proxy.no_proxies_on", "localhost, 127.0.0.1");
}

void SetProxyCredentials(OSGK::Browser* browser, const ProxySettings& proxy)
{
    // Credentials are set only when the settings name a user; the password is passed as it is.
    if (browser && proxy.user)
        browser->SetProxyAuth(proxy.host.c_str(), proxy.port, proxy.user->c_str(), proxy.password.c_str());
}

} // namespace

PageBrowsers::~PageBrowsers()
{
    // The listener and picture sink point at elementWindows, which is destroyed right after this
    // body. Both are cleared here so the engine no longer holds the member's address.
    OSGK::SetElementListener(nullptr);
    OSGK::SetElementPictureSink(nullptr);
}

bool PageBrowsers::Start(int width, int height, bool keepProfile, PageMemoryCeiling::OnExceeded onMemoryExceeded)
{
    mainThread.Check();
    // With the test library loaded, the result is true but no engine starts. Both browsers stay
    // null, so each method that uses them does nothing.
    if (PageEngineTurnedOffByTestLibrary())
        return true;
    QuietAudioSinksWithoutSoundOutput();
    KeepInterposerFromEngineProcesses();
    const char* cacheFolder = std::getenv("KESTU_CACHE_FOLDER");
    // The cache folder is used only when it is set and keepProfile is true. Otherwise "" is
    // passed, which PageEngine::Start takes as keeping nothing on disk.
    if (!pageEngine.Start(cacheFolder && keepProfile ? cacheFolder : ""))
        return false;
    pageEngine.WatchPageMemory(std::move(onMemoryExceeded));
    OSGK::SetElementListener(&elementWindows);
    OSGK::SetElementPictureSink(&elementWindows);
    // NewBrowser may return null here, and Start still returns true.
    mainBrowser = pageEngine.NewBrowser(width, height);
    return true;
}

void PageBrowsers::StartPreloader(int width, int height)
{
    mainThread.Check();
    // The result is null when the engine is not started.
    preloaderBrowser = pageEngine.NewBrowser(width, height);
}

void PageBrowsers::ImportCookies(const std::string& importedJar, const std::string& ownJar)
{
    mainThread.Check();
    if (!mainBrowser)
        return;
    const CookieSink intoPage = [this](const std::string& domain, const std::string& name, const std::string& value,
                                       time_t expiry) {
        // The expiry is narrowed to 32 bits for the engine.
        mainBrowser->SetCookie(domain.c_str(), name.c_str(), value.c_str(), static_cast<uint32_t>(expiry));
    };
    if (!importedJar.empty())
        LoadCookieFile(importedJar, intoPage);
    // The own jar is always loaded, after the imported one.
    LoadCookieFile(ownJar, intoPage);
}

void PageBrowsers::ApplyPreferences()
{
    mainThread.Check();
    // Only the main browser gets the user-agent override.
    if (mainBrowser)
        mainBrowser->SetConfig("general.useragent.override", kUserAgent);
    SetPagePreferences(mainBrowser);
    SetPagePreferences(preloaderBrowser);
    const std::optional<ProxySettings> proxy = ProxyFromEnvironment();
    // Without proxy settings in the environment, only the page preferences above apply.
    if (!proxy)
        return;
    // For each browser, the credentials are set before the proxy preferences.
    SetProxyCredentials(mainBrowser, *proxy);
    SetProxyCredentials(preloaderBrowser, *proxy);
    SetProxyPreferences(mainBrowser, *proxy);
    SetProxyPreferences(preloaderBrowser, *proxy);
}

void PageBrowsers::AllowWebGL(bool allowed)
{
    mainThread.Check();
    // The preference is the negation: allowed true sets webgl.disabled to false.
    if (mainBrowser)
        mainBrowser->SetConfig("webgl.disabled", !allowed);
}

void PageBrowsers::ReadUserAgent()
{
    mainThread.Check();
    // The value is empty without a main browser. The pointer UserAgent returns stays valid until
    // the next call.
    userAgent = mainBrowser ? mainBrowser->GetUserAgent() : std::string();
}

void PageBrowsers::Navigate(const std::string& url, const std::string& preloaderUrl, BrowserEventCallback* events)
{
    mainThread.Check();
    // The page first: its web process starts before the preloader's.
    if (mainBrowser) {
        // The event callback is registered even when url is empty, so events can arrive without a
        // new navigation.
        mainBrowser->RegisterBrowserEventsCallback(events);
        if (!url.empty())
            mainBrowser->Navigate(url.c_str());
    }
    // An empty preloaderUrl deletes a preloader that already exists.
    if (preloaderUrl.empty())
        DeletePreloader();
    else if (preloaderBrowser)
        preloaderBrowser->Navigate(preloaderUrl.c_str());
}

void PageBrowsers::ReloadMain()
{
    mainThread.Check();
    if (mainBrowser)
        mainBrowser->Reload();
}

void PageBrowsers::InvalidateMain()
{
    mainThread.Check();
    if (mainBrowser)
        mainBrowser->Invalidate();
}

std::string PageBrowsers::RunInPage(const std::string& code)
{
    mainThread.Check();
    return mainBrowser ? mainBrowser->EvaluateJavascript(code) : std::string();
}

std::string PageBrowsers::MainLocation()
{
    mainThread.Check();
    return mainBrowser ? mainBrowser->GetCurrentURL() : std::string();
}

std::string PageBrowsers::MetaTag(const char* name)
{
    mainThread.Check();
    return mainBrowser ? mainBrowser->GetMetaTag(name) : std::string();
}

void PageBrowsers::DeleteMain()
{
    mainThread.Check();
    OSGK::Browser* browser = mainBrowser;
    // The member is cleared before Delete runs, so Main() returns null from this point, even while
    // the deletion is deferred.
    mainBrowser = nullptr;
    pageEngine.Delete(browser);
}

void PageBrowsers::DeletePreloader()
{
    mainThread.Check();
    OSGK::Browser* browser = preloaderBrowser;
    // The member is cleared before Delete, in the same way as for the main browser.
    preloaderBrowser = nullptr;
    pageEngine.Delete(browser);
}

void PageBrowsers::CollectRetired()
{
    mainThread.Check();
    pageEngine.CollectRetired();
}

bool PageBrowsers::HasNewPixels(OSGK::Browser* browser)
{
    return browser && browser->IsDirty();
}

const uint8_t* PageBrowsers::LockPixels(OSGK::Browser* browser)
{
    return browser ? browser->LockData() : nullptr;
}

void PageBrowsers::PixelSize(OSGK::Browser* browser, int& width, int& height)
{
    // Both sizes are zeroed first, so a null browser yields 0 × 0.
    width = height = 0;
    if (browser)
        browser->GetSize(width, height);
}

void PageBrowsers::UnlockPixels(OSGK::Browser* browser, const uint8_t* pixels)
{
    // Unlocking is skipped when LockPixels handed out null.
    if (browser && pixels)
        browser->UnlockData(pixels);
}
