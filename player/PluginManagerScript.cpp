// SPDX-License-Identifier: LGPL-2.1-or-later
// The cookie jar that the page, the control script's requests and its cookie
// functions share.
#include "PluginManager.h"

#include "UrlCoding.h"
#include "UrlText.h"

#include <unistd.h>

// The jar of this process, with the cookies the host gave for the page.
void PluginManager::PrepareCookieJar()
{
    if (!cookieJar.Create(CookieJar::PathForProcess(static_cast<unsigned long>(getpid()))))
        return;
    const auto cookies = params.find("ks-cookie");
    if (cookies != params.end())
        cookieJar.Preset(cookies->second, GetDomain(""));
}

void PluginManager::ImportCookies()
{
    std::string importedJar;
    URLDecode(GetParam("ks-cookiejar"), importedJar);
    const bool useImported = !importedJar.empty() && scriptHost.GetBoolKestuProp("useKestuCookies", false);
    browsers.ImportCookies(useImported ? importedJar : "", GetCookieJar());
}

void PluginManager::RemoveCookieJar()
{
    cookieJar.Remove();
}

std::string PluginManager::GetCookieJar() const
{
    return cookieJar.Path();
}

std::string PluginManager::GetDomain(const std::string& u) const
{
    return url_text::GetDomain(u.empty() ? page.url : u);
}

std::string PluginManager::GetCookie()
{
    return cookieJar.Get(GetDomain(""));
}

std::string PluginManager::SetCookie(const std::string& text)
{
    return cookieJar.Set(text, GetDomain(""));
}
