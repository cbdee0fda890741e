// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

class BrowserEventCallback;

namespace OSGK {
namespace Impl {

// Turns the engine's load signals into BrowserEventCallback events: document
// loading and loaded, each sub-resource loading and loaded with its HTTP
// status, and a page load error when an HTTP document answers outside
// 200..299. Addresses beginning with "about:" report nothing. The end of the
// page's web process is reported too.
class LoadEventRelay {
public:
    using CallbackSource = std::function<BrowserEventCallback*()>;

    LoadEventRelay(WebKitWebView* view, CallbackSource callback);
    ~LoadEventRelay();
    LoadEventRelay(const LoadEventRelay&) = delete;
    LoadEventRelay& operator=(const LoadEventRelay&) = delete;

private:
    static LoadEventRelay* Of(WebKitWebView* view);
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer);
    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
    static void ResourceStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request, gpointer);
    static void ResourceFinished(WebKitWebResource* resource, gpointer view);
    static gboolean PolicyAsked(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer);
    static void ProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer);

    void DocumentCommitted(WebKitWebView* view) const;

    WebKitWebView* view;
    CallbackSource callback;
    std::string navigationUri;
    std::string loadingUri;
};

} // namespace Impl
} // namespace OSGK
