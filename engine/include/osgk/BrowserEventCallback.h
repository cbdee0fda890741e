// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Page-load events of the offscreen browser. The player implements it; the
// base versions do nothing. Called on the browser's thread (the main
// thread), from inside the engine's callbacks.
class BrowserEventCallback {
public:
    virtual void OnDocumentLoading() {}
    virtual void OnDocumentLoaded() {}
    virtual void OnURLLoading(const char* url) {}
    virtual void OnURLLoaded(const char* url, int status) {}
    virtual void OnPageLoadError(int code) {}
    // The engine process that ran the page has ended (crashed, or ended for
    // a stuck script): the page is gone until it is loaded again.
    virtual void OnPageProcessEnded() {}

protected:
    ~BrowserEventCallback() = default;
};
