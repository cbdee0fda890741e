#pragma once

// Page-load events of the offscreen browser. The player implements it; the
// base versions do nothing.
class BrowserEventCallback {
public:
    virtual void OnDocumentLoading() {}
    virtual void OnDocumentLoaded() {}
    virtual void OnURLLoading(const char* url) {}
    virtual void OnURLLoaded(const char* url, int status) {}
    virtual void OnPageLoadError(int code) {}

protected:
    ~BrowserEventCallback() = default;
};
