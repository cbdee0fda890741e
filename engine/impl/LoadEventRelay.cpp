// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LoadEventRelay.h"

#include "osgk/BrowserEventCallback.h"

namespace OSGK {
namespace Impl {

namespace {

// Key under which the relay stores itself on the view. The handlers are connected with null user
// data and find the relay through this key.
constexpr const char* kRelayKey = "osgk-load-relay";

// The view's first load starts before it has an address: that is the
// initial "about:blank".
bool IsAboutAddress(const char* uri)
{
    // A null or empty address counts as an about: address, so it reports nothing either.
    return !uri || !*uri || g_str_has_prefix(uri, "about:");
}

bool IsHttpAddress(const char* uri)
{
    return uri && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:"));
}

// Status 0 means the resource has no response.
int ResponseStatus(WebKitURIResponse* response)
{
    return response ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

} // namespace

LoadEventRelay::LoadEventRelay(WebKitWebView* view, CallbackSource callback) : view(view), callback(std::move(callback))
{
    // Every handler looks the relay up through Of, so it finds nothing once the destructor has
    // cleared this data.
    g_object_set_data(G_OBJECT(view), kRelayKey, this);
    g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(LoadFailed), nullptr);
    g_signal_connect(view, "resource-load-started", G_CALLBACK(ResourceStarted), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(PolicyAsked), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(ProcessTerminated), nullptr);
}

LoadEventRelay::~LoadEventRelay()
{
    // Cleared before the handlers are disconnected, so nothing can reach the relay while it is
    // being destroyed.
    g_object_set_data(G_OBJECT(view), kRelayKey, nullptr);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(LoadChanged), nullptr);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(LoadFailed), nullptr);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(ResourceStarted), nullptr);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(PolicyAsked), nullptr);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(ProcessTerminated), nullptr);
}

// Records the address of the document about to load; the engine decides.
gboolean LoadEventRelay::PolicyAsked(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer)
{
    LoadEventRelay* relay = Of(view);
    // Only navigation decisions record an address. FALSE leaves the decision to the other handlers
    // and the engine's default.
    if (!relay || type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request with no address is recorded as empty.
    relay->navigationUri = uri ? uri : "";
    return FALSE;
}

// Answers null when the view has no relay, including after the relay's destructor has run.
LoadEventRelay* LoadEventRelay::Of(WebKitWebView* view)
{
    return static_cast<LoadEventRelay*>(g_object_get_data(G_OBJECT(view), kRelayKey));
}

void LoadEventRelay::LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    LoadEventRelay* relay = Of(view);
    if (!relay)
        return;
    // The view takes the new address only after it reports the start, and
    // a load that fails before it commits leaves the view at the address it
    // had: the events belong to the address being loaded.
    const char* uri = webkit_web_view_get_uri(view);
    // At the start, the address from the last navigation decision wins and the view's address is
    // the fallback. Redirects and commits take the view's current address. Other events keep the
    // address set at the start.
    if (event == WEBKIT_LOAD_STARTED)
        relay->loadingUri = relay->navigationUri.empty() ? (uri ? uri : "") : relay->navigationUri;
    else if (event == WEBKIT_LOAD_REDIRECTED || event == WEBKIT_LOAD_COMMITTED)
        relay->loadingUri = uri ? uri : "";
    // The target is asked for on every event and may be null, in which case nothing is reported.
    BrowserEventCallback* target = relay->callback();
    // Loads of about: addresses report nothing, so the view's initial blank page never reaches the
    // target.
    if (!target || IsAboutAddress(relay->loadingUri.c_str()))
        return;
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        target->OnDocumentLoading();
        break;
    case WEBKIT_LOAD_COMMITTED:
        // A commit reports only an error, and only through DocumentCommitted. A redirect updates
        // the address and reports nothing.
        relay->DocumentCommitted(view);
        break;
    case WEBKIT_LOAD_FINISHED:
        target->OnDocumentLoaded();
        break;
    default:
        break;
    }
}

void LoadEventRelay::DocumentCommitted(WebKitWebView* view) const
{
    WebKitWebResource* document = webkit_web_view_get_main_resource(view);
    // Only a main document with an http or https address is checked for its status.
    if (!document || !IsHttpAddress(webkit_web_resource_get_uri(document)))
        return;
    int status = ResponseStatus(webkit_web_resource_get_response(document));
    // Example: a 404 calls OnPageLoadError(404). A document with no response gives status 0, which
    // is also outside 200..299 and is reported.
    if (status < 200 || status > 299) {
        if (BrowserEventCallback* target = callback())
            target->OnPageLoadError(status);
    }
}

// Without this the engine loads an error page of its own as a second
// document.
gboolean LoadEventRelay::LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer)
{
    // TRUE stops further handling of the signal, including the engine's default handler.
    return TRUE;
}

void LoadEventRelay::ResourceStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request,
                                     gpointer)
{
    LoadEventRelay* relay = Of(view);
    BrowserEventCallback* target = relay ? relay->callback() : nullptr;
    const char* uri = webkit_uri_request_get_uri(request);
    // The document itself is announced as its resources are.
    if (!target || IsAboutAddress(uri))
        return;
    // The document's own request also arrives here and is reported as an address loading, like any
    // other resource.
    target->OnURLLoading(uri);
    // Connected with the view as the object, so the handler is disconnected when the view is
    // finalized.
    g_signal_connect_object(resource, "finished", G_CALLBACK(ResourceFinished), view, GConnectFlags(0));
}

void LoadEventRelay::ResourceFinished(WebKitWebResource* resource, gpointer view)
{
    // The relay is looked up again when the resource finishes, so a resource that finishes after
    // the relay is gone reports nothing.
    LoadEventRelay* relay = Of(WEBKIT_WEB_VIEW(view));
    BrowserEventCallback* target = relay ? relay->callback() : nullptr;
    const char* uri = webkit_web_resource_get_uri(resource);
    if (!target || IsAboutAddress(uri))
        return;
    target->OnURLLoaded(uri, ResponseStatus(webkit_web_resource_get_response(resource)));
}

void LoadEventRelay::ProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer)
{
    LoadEventRelay* relay = Of(view);
    BrowserEventCallback* target = relay ? relay->callback() : nullptr;
    // Reported whatever the current address is, about: included.
    if (target)
        target->OnPageProcessEnded();
}

} // namespace Impl
} // namespace OSGK
