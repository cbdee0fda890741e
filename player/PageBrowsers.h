// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ElementWindows.h"
#include "PageEngine.h"
#include "ThreadAffinity.h"

#include <cstdint>
#include <string>

class BrowserEventCallback;
namespace OSGK {
class Browser;
}

// The player's two page browsers on the page engine: the page (the main
// browser) and the preloader page shown while the page loads, with the
// engine calls around them: starting, preferences, cookies, navigating,
// the user agent and deleting. Either browser is null when it could not be
// made or has been deleted. Main thread, which makes the player.
class PageBrowsers {
public:
    PageBrowsers() = default;
    ~PageBrowsers();
    PageBrowsers(const PageBrowsers&) = delete;
    PageBrowsers& operator=(const PageBrowsers&) = delete;

    // Starts the engine, the element windows and the main browser of
    // width × height; the engine keeps its profile in KESTU_CACHE_FOLDER
    // unless keepProfile is false. A web process above the memory ceiling
    // calls onMemoryExceeded with the reason. False when the engine did not
    // start (for instance refusing to run its pages outside its sandbox).
    bool Start(int width, int height, bool keepProfile, PageMemoryCeiling::OnExceeded onMemoryExceeded);
    void StartPreloader(int width, int height);
    // Cookies into the page: those of importedJar (none for "") first, then
    // those of the player's own jar.
    void ImportCookies(const std::string& importedJar, const std::string& ownJar);
    // Preferences are global to the engine; they are set through both
    // browsers all the same, the main one first.
    void ApplyPreferences();
    // WebGL for the pages: off unless the site's control script turns it on
    // (it makes the page's web process load the GL driver). Before the page
    // is navigated.
    void AllowWebGL(bool allowed);
    // Read from the view's settings, so start-up waits for no web process.
    void ReadUserAgent();
    const char* UserAgent() const { return userAgent.c_str(); }

    // Registers events for the main browser's page events and loads url into
    // it; the preloader page into the preloader browser, or no preloader for
    // an empty preloaderUrl.
    void Navigate(const std::string& url, const std::string& preloaderUrl, BrowserEventCallback* events);
    void ReloadMain();
    void InvalidateMain();
    // The page's script result as text; "" without a page.
    std::string RunInPage(const std::string& code);
    // The address of the page's document, as the engine's view holds it
    // (asking the page would wait for its web process); "" without a page.
    std::string MainLocation();
    // The content of the page's meta tag of that name; "" without a page.
    std::string MetaTag(const char* name);

    OSGK::Browser* Main() const { return mainBrowser; }
    OSGK::Browser* Preloader() const { return preloaderBrowser; }
    void DeleteMain();
    void DeletePreloader();
    // Outside any main-loop dispatch: deletes the browsers retired inside one.
    void CollectRetired();
    // The windows of the pages' elements.
    ElementWindows& Windows() { return elementWindows; }

    // A browser's pixels; each takes a null browser as one with none.
    static bool HasNewPixels(OSGK::Browser* browser);
    static const uint8_t* LockPixels(OSGK::Browser* browser);
    // The size of the pixels LockPixels hands out.
    static void PixelSize(OSGK::Browser* browser, int& width, int& height);
    static void UnlockPixels(OSGK::Browser* browser, const uint8_t* pixels);

private:
    const ThreadAffinity mainThread;
    ElementWindows elementWindows;
    PageEngine pageEngine;
    OSGK::Browser* mainBrowser = nullptr;
    OSGK::Browser* preloaderBrowser = nullptr;
    std::string userAgent;
};
