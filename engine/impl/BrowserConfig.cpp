// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Browser.h"

#include "DocumentMetaTags.h"
#include "Embedding.h"
#include "MainContextWait.h"
#include "PageView.h"
#include "ScriptRunner.h"

#include <libsoup/soup.h>

namespace OSGK {
namespace Impl {

namespace {

// The meta-tag query script runs in its own named script world, apart from the page's scripts.
constexpr const char* kQueryWorld = "osgk-query";
// How long a cookie change is waited for. The script deadline below is shared by every browser in
// the process and changed only by SetScriptDeadline.
constexpr unsigned kCookieDeadlineMs = 5000;
unsigned scriptDeadlineMs = 10000;

// The first META element whose name matches without regard to ASCII case;
// its content, or "" when it has none.
std::string MetaTagScript(const std::string& name)
{
    // Only A–Z are lowered, so the name "Description" matches name="DESCRIPTION" while non-ASCII
    // letters must match exactly. The name enters the script through JsStringLiteral rather than
    // as raw text.
    return "(function(n){function low(s){return s.replace(/[A-Z]/g,function(c){return c.toLowerCase();});}"
           "n=low(n);var m=document.getElementsByTagName('meta');"
           "for(var i=0;i<m.length;i++){var a=m[i].getAttribute('name');"
           "if(a!==null&&low(a)===n){var c=m[i].getAttribute('content');return c===null?'':c;}}return '';})(" +
           JsStringLiteral(name) + ")";
}

// The waiting caller and the completion callback each own one shared_ptr to this. A callback that
// arrives after the wait has timed out therefore still writes into a live object.
struct CookieChange {
    bool done = false;
};

// The callback ignores any error and frees the heap-allocated shared_ptr it was given. The waiting
// side sees done either way.
void CookieAdded(GObject* source, GAsyncResult* result, gpointer data)
{
    webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    auto* change = static_cast<std::shared_ptr<CookieChange>*>(data);
    (*change)->done = true;
    delete change;
}

void CookieDeleted(GObject* source, GAsyncResult* result, gpointer data)
{
    webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    auto* change = static_cast<std::shared_ptr<CookieChange>*>(data);
    (*change)->done = true;
    delete change;
}

// Every cookie made here has path "/", a max-age of -1, and is neither secure nor HTTP-only.
SoupCookie* NewCookie(const char* domain, const char* name, const char* value)
{
    SoupCookie* cookie = soup_cookie_new(name, value, domain, "/", -1);
    soup_cookie_set_secure(cookie, FALSE);
    soup_cookie_set_http_only(cookie, FALSE);
    return cookie;
}

} // namespace

void Browser::SetScriptDeadline(unsigned milliseconds)
{
    scriptDeadlineMs = milliseconds;
}

void Browser::SetConfig(const char* name, PreferenceValue value)
{
    mainThread.Check();
    if (name)
        embedding->SetPreference(name, std::move(value));
}

void Browser::SetCookiesEnabled(bool enabled)
{
    mainThread.Check();
    // Enabled maps to cookieBehavior 0 and disabled to 2.
    SetConfig("network.cookie.cookieBehavior", int32_t(enabled ? 0 : 2));
}

// Waits for the engine to store the cookie, so that a page loaded next
// sees it.
void Browser::SetCookie(const char* domain, const char* name, const char* value, uint32_t expiry)
{
    mainThread.Check();
    if (!domain || !name || !value)
        return;
    SoupCookie* cookie = NewCookie(domain, name, value);
    // expiry is read as seconds since the Unix epoch in UTC and replaces the -1 max-age set by
    // NewCookie.
    GDateTime* expires = g_date_time_new_from_unix_utc(static_cast<gint64>(expiry));
    soup_cookie_set_expires(cookie, expires);
    g_date_time_unref(expires);

    auto change = std::make_shared<CookieChange>();
    webkit_cookie_manager_add_cookie(embedding->Engine().CookieManager(), cookie, nullptr, CookieAdded,
                                     new std::shared_ptr<CookieChange>(change));
    soup_cookie_free(cookie);
    // The main loop is iterated until the callback has run or 5000 ms pass. On timeout the call
    // returns without knowing whether the cookie was stored.
    IterateUntil([&] { return change->done; }, kCookieDeadlineMs);
}

void Browser::RemoveCookie(const char* domain, const char* name)
{
    mainThread.Check();
    if (!domain || !name)
        return;
    // The cookie to delete is described only by domain, name and path "/"; its value is left
    // empty.
    SoupCookie* cookie = NewCookie(domain, name, "");
    auto change = std::make_shared<CookieChange>();
    webkit_cookie_manager_delete_cookie(embedding->Engine().CookieManager(), cookie, nullptr, CookieDeleted,
                                        new std::shared_ptr<CookieChange>(change));
    soup_cookie_free(cookie);
    IterateUntil([&] { return change->done; }, kCookieDeadlineMs);
}

void Browser::RemoveAllCookies()
{
    mainThread.Check();
    // A timespan of 0 clears cookies of every age. Unlike SetCookie, this call does not wait for
    // the clearing to finish.
    webkit_website_data_manager_clear(embedding->Engine().DataManager(), WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr,
                                      nullptr, nullptr);
}

void Browser::SetUserAgent(const char* productSub, const char* vendor, const char* vendorSub, const char*)
{
    mainThread.Check();
    if (!productSub || !vendor || !vendorSub)
        return;
    // productSub must be non-null but is not used; only vendor and vendorSub reach the settings,
    // and misc is ignored.
    webkit_settings_set_user_agent_with_application_details(embedding->Engine().Settings(), vendor, vendorSub);
}

void Browser::SetProxyAuth(const char* host, int port, const char* user, const char* password)
{
    mainThread.Check();
    if (!host || !user)
        return;
    // A null password is stored as "".
    embedding->Credentials().Set(host, port, user, password ? password : "");
}

gboolean Browser::Authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer self)
{
    // Returning TRUE keeps WebKit from its own handling of the request; the embedding's
    // credentials answer it.
    static_cast<Browser*>(self)->embedding->Credentials().Answer(request);
    return TRUE;
}

std::string Browser::GetMetaTag(const char* name)
{
    mainThread.Check();
    if (!name)
        return {};
    // Tags already known for the document are answered without running a script. Only an unknown
    // name runs the query in the page, bounded by the script deadline.
    if (std::optional<std::string> known = metaTags->Find(name))
        return *known;
    return RunScript(page->View(), MetaTagScript(name), kQueryWorld, scriptDeadlineMs).text;
}

std::string Browser::EvaluateJavascript(const std::string& script)
{
    mainThread.Check();
    return queries.Run(page->View(), script, scriptDeadlineMs);
}

// The view's settings hold the agent its pages report; reading it there
// needs no web process.
std::string Browser::GetUserAgent() const
{
    const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(page->View()));
    return agent ? agent : "";
}

} // namespace Impl
} // namespace OSGK
