// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ControlScriptLoader.h"

#include "BrowserWrapper.h"
#include "DomainActions.h"
#include "UrlFetch.h"

#include <cstdio>

void ControlScriptLoader::LoadForSite(const std::string& address)
{
    mainThread.Check();
    // loaded holds whether a candidate was accepted, so a search that found nothing lets a later
    // call try again.
    if (loaded)
        return;
    loaded = domain_actions::Load(
        address, [this](const std::string& location) { return scriptHost.InitActions(location.c_str()); });
}

void ControlScriptLoader::LoadNamedByPage(const std::string& location)
{
    mainThread.Check();
    // A refused or failed location leaves loaded as it was; unlike LoadForSite, a page-named
    // script is tried even when one is loaded already.
    if (!url_fetch::IsPageScriptLocationAllowed(location))
        std::fprintf(stderr, "control script <%s> named by the page refused: only http and https are loaded\n",
                     location.c_str());
    else if (scriptHost.InitPageNamedActions(location.c_str()))
        loaded = true;
}
