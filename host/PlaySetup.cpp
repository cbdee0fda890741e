// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlaySetup.h"

#include "Preflight.h"
#include "RunLocations.h"

#include <glib.h>

namespace {

// The demo site's name resolves to 127.0.0.1, and the player finds the
// site's control script, kestu-demo.js, in its run directory by it.
constexpr const char* kDemoHost = "kestu-demo.localhost";

// No reserved characters are allowed and UTF-8 is not kept, so everything but letters, digits and
// -._~ is percent-encoded: "a b/c" becomes "a%20b%2Fc".
std::string Encoded(const std::string& value)
{
    gchar* escaped = g_uri_escape_string(value.c_str(), nullptr, FALSE);
    std::string text = escaped;
    g_free(escaped);
    return text;
}

// The name must match exactly, case included.
bool HasParameter(const StartupParameters& parameters, const std::string& name)
{
    for (const auto& parameter : parameters) {
        if (parameter.first == name)
            return true;
    }
    return false;
}

// The fields set so far stay; the setup is moved because its unique_ptr cannot be copied.
PlaySetup Failed(PlaySetup&& setup, PlayStatus status, const std::string& error)
{
    setup.status = status;
    setup.error = error;
    return std::move(setup);
}

} // namespace

// The checks run in this order and the first failure sets the status, so a missing player hides a
// bad page or script.
PlaySetup PlaySetup::Prepare(const std::string& playerFolder, const std::string& page, const std::string& script,
                             bool checkPage)
{
    PlaySetup setup;
    setup.playerFolder = run_locations::PlayerFolder(playerFolder);
    const std::string missing = preflight::PlayerFolder(setup.playerFolder, run_locations::PlayerProgramName());
    if (!missing.empty())
        return Failed(std::move(setup), kNoPlayer, missing);

    if (page.empty()) {
        // This runs only when no page is named; the demo site is owned by the setup and lives as
        // long as it.
        setup.demoSite.reset(new StaticSite(run_locations::DemoFolder(), kDemoHost));
        std::string error;
        if (!setup.demoSite->Start(&error))
            return Failed(std::move(setup), kNoDemo, "cannot serve the demo: " + error);
        setup.page = setup.demoSite->Url("/");
    } else {
        const preflight::Checked checked = preflight::Page(page, checkPage);
        if (!checked.error.empty())
            return Failed(std::move(setup), kBadPage, checked.error);
        setup.page = checked.address;
    }
    // An empty script skips the check and leaves setup.script empty, so no ks-jsactions is sent.
    if (!script.empty()) {
        const preflight::Checked checked = preflight::Script(script);
        if (!checked.error.empty())
            return Failed(std::move(setup), kBadScript, checked.error);
        setup.script = checked.address;
    }
    return setup;
}

StartupParameters PlaySetup::Parameters(int width, int height, const StartupParameters& extra) const
{
    StartupParameters parameters = {
        {"src", Encoded(page)},
        {"width", std::to_string(width)},
        {"height", std::to_string(height)},
    };
    if (!script.empty())
        parameters.emplace_back("ks-jsactions", Encoded(script));
    // The demo title is added only when the user's parameters do not name ks-title; other user
    // parameters are appended after these, even when a name repeats.
    if (demoSite && !HasParameter(extra, "ks-title"))
        parameters.emplace_back("ks-title", Encoded("Kestu demo"));
    for (const auto& parameter : extra)
        parameters.emplace_back(parameter.first, Encoded(parameter.second));
    return parameters;
}
