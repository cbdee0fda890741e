// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PageProcessEnds.h"
#include "ThreadAffinity.h"
#include "osgk/BrowserEventCallback.h"

#include <glib.h>

#include <deque>
#include <functional>
#include <string>

class BrowserWrapper;
class ControlScriptLoader;
class PageBrowsers;
class PagePainter;
class PlayerChooser;
struct PlayedPage;

// The page browser's load events and what follows them: the control script
// hears of each on a later turn of the main loop, never inside the engine's
// own callbacks (document loading 100 ms later, loaded on the next turn,
// with the elements the page reported at its load event; resource
// addresses on the next turn, in the order they came); once the document
// has loaded the page's location stands for the page, a control script the
// page names is loaded, the painter starts and the chooser looks for the
// video. A page whose engine process ends is loaded again, and its next
// document handled as the first. Main thread, which makes the player.
class DocumentLifecycle : public BrowserEventCallback {
public:
    // Playback control: whether the playback is ending, and ending it.
    struct Playback {
        std::function<bool()> isEnding;
        std::function<void()> end;
    };

    DocumentLifecycle(BrowserWrapper& scriptHost, PlayedPage& page, PageBrowsers& browsers, PagePainter& painter,
                      PlayerChooser& chooser, ControlScriptLoader& controlScripts, Playback playback);
    ~DocumentLifecycle();
    DocumentLifecycle(const DocumentLifecycle&) = delete;
    DocumentLifecycle& operator=(const DocumentLifecycle&) = delete;

    void OnDocumentLoading() override;
    void OnDocumentLoaded() override;
    void OnURLLoading(const char* url) override {}
    void OnURLLoaded(const char* url, int status) override;
    void OnPageLoadError(int code) override {}
    void OnPageProcessEnded() override;

private:
    static gboolean DocumentLoadingTimerCallback(gpointer data);
    static gboolean DocumentLoadedTimerCallback(gpointer data);
    static gboolean NotifyLoadedUrlsCallback(gpointer data);
    static gboolean ReloadPageCallback(gpointer data);
    void DocumentLoaded();
    void LoadPageNamedScript();

    const ThreadAffinity mainThread;
    BrowserWrapper& scriptHost;
    PlayedPage& page;
    PageBrowsers& browsers;
    PagePainter& painter;
    PlayerChooser& chooser;
    ControlScriptLoader& controlScripts;
    const Playback playback;
    // Each stays set after its timer has run: the event has been handled
    // (unless the script's "multiDoc" asks for every one).
    guint docLoadingTimer = 0;
    guint docLoadedTimer = 0;
    // Addresses loaded, waiting to be told to the control script.
    std::deque<std::string> loadedUrls;
    guint notifySource = 0;
    // A page whose engine process ends more often than this is not loaded
    // again: the playback ends instead of restarting the engine for ever.
    static constexpr size_t kMostPageProcessEnds = 3;
    static constexpr gint64 kPageProcessEndsWindowMicroseconds = 60 * G_USEC_PER_SEC;
    PageProcessEnds pageProcessEnds{kMostPageProcessEnds, kPageProcessEndsWindowMicroseconds};
};
