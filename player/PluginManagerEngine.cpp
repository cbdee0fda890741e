// The player's steps that need the page engine or the page itself. Until
// the engine is built into the player there are no browsers: the player
// starts, takes commands and composes plug-in windows without them. Each body
// below is where the engine's call goes.

#include "PluginManager.h"

// Engine embedding (profile directory from KESTU_CACHE_FOLDER unless the
// script's "disableProfile") and mainBrowser of browserWidth × browserHeight.
void PluginManager::StartEngine() {}

// preloaderBrowser of preloaderWidth × preloaderHeight on the same embedding.
void PluginManager::StartPreloaderBrowser() {}

// The "ks-cookiejar" file (with the script's "useKestuCookies") and
// cookieJarPath into mainBrowser.
void PluginManager::ImportCookies() {}

// Preferences and KESTU_PROXY settings on mainBrowser, then preloaderBrowser.
void PluginManager::ApplyBrowserPreferences() {}

// userAgent = navigator.userAgent of mainBrowser.
void PluginManager::ReadUserAgent() {}

// Registers this manager for mainBrowser's events and loads url into it; the
// preloader page into preloaderBrowser, or no preloader for an empty URL.
void PluginManager::NavigateBrowsers(const std::string& preloaderUrl)
{
    if (preloaderUrl.empty())
        DeletePreloaderBrowser();
}

void PluginManager::NavigateMainBrowserToBlank() {}

// The page's script result as text; "" without a page.
std::string PluginManager::RunInBrowser(const std::string& code)
{
    return std::string();
}

void PluginManager::InvalidateMainBrowser() {}

void PluginManager::DeleteMainBrowser()
{
    mainBrowser = nullptr;
}

void PluginManager::DeletePreloaderBrowser()
{
    preloaderBrowser = nullptr;
}

bool PluginManager::BrowserHasNewPixels(OSGK::Browser* browser)
{
    return false;
}

const uint8_t* PluginManager::LockBrowserPixels(OSGK::Browser* browser)
{
    return nullptr;
}

void PluginManager::UnlockBrowserPixels(OSGK::Browser* browser, const uint8_t* pixels) {}
