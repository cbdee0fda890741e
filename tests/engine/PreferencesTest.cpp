// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineTestSupport.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>

using namespace EngineTest;

namespace {

// Each test gets its own server serving one page titled "served", and its own browser on the
// shared embedding.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Route("/page.html", {200, "text/html", "<html><head><title>served</title></head><body></body></html>"});
    }

    // The search goes newest first through reverse iterators, over a copy of the server's record.
    // It answers the most recent request whose host matches, or nullopt if there is none.
    std::optional<LocalHttpServer::Request> LastRequestFor(const std::string& host) const
    {
        const std::vector<LocalHttpServer::Request> requests = server.RequestDetails();
        auto found = std::find_if(requests.rbegin(), requests.rend(),
                                  [&](const LocalHttpServer::Request& seen) { return seen.host == host; });
        if (found == requests.rend())
            return std::nullopt;
        return *found;
    }

    LocalHttpServer server;
    OSGK::Browser browser{SharedEmbedding(), 320, 200};
};

TEST_F(PreferencesTest, UserAgentOverrideIsWhatThePageAndTheServerSeeInEveryBrowser)
{
    // Only the other browser sets the override, yet this browser's page and requests carry it, so
    // the setting is shared across the embedding. It is cleared at the end because the embedding
    // is shared with later tests.
    OSGK::Browser other(SharedEmbedding(), 320, 200);
    other.SetConfig("general.useragent.override", "KestuTest/1.0 (television)");
    ASSERT_TRUE(LoadPage(browser, server.Url("/page.html")));
    EXPECT_EQ("KestuTest/1.0 (television)", browser.EvaluateJavascript("navigator.userAgent"));
    ASSERT_TRUE(LastRequestFor("127.0.0.1"));
    EXPECT_EQ("KestuTest/1.0 (television)", LastRequestFor("127.0.0.1")->Header("user-agent"));
    other.SetConfig("general.useragent.override", "");
}

TEST_F(PreferencesTest, UserAgentPartsNameTheVendorOnlyWhenTheFirstThreeAreGiven)
{
    OSGK::EmbeddingOptions options;
    // A fresh embedding of its own, so no user agent override left by another browser changes the
    // "plain" agent.
    OSGK::Embedding embedding(options);
    OSGK::Browser browser(embedding, 320, 200);
    ASSERT_TRUE(LoadPage(browser, server.Url("/page.html")));
    std::string plain = browser.EvaluateJavascript("navigator.userAgent");
    // With only the first two parts given (the vendor part is null), the agent stays exactly as
    // before.
    osgk_browser_set_user_agent(browser.GetObject(), "20090729", "Kestu", nullptr, nullptr);
    ASSERT_TRUE(LoadPage(browser, server.Url("/page.html")));
    EXPECT_EQ(plain, browser.EvaluateJavascript("navigator.userAgent"));

    // Once the third part, "2.0", is given, the agent names the vendor as "Kestu/2.0". The fourth
    // part stays null.
    osgk_browser_set_user_agent(browser.GetObject(), "20090729", "Kestu", "2.0", nullptr);
    ASSERT_TRUE(LoadPage(browser, server.Url("/page.html")));
    std::string agent = browser.EvaluateJavascript("navigator.userAgent");
    EXPECT_NE(std::string::npos, agent.find("Kestu/2.0")) << agent;
}

TEST_F(PreferencesTest, ConfiguredProxyCarriesThePageRequestsAndItsChallengeIsAnswered)
{
    // The server now answers 407 to any request for another host that lacks the expected
    // Proxy-Authorization value. SetProxyAuth gives the browser credentials for that proxy host
    // and port.
    server.RequireProxyCredentials("viewer", "s3cret");
    browser.SetProxyAuth("127.0.0.1", server.Port(), "viewer", "s3cret");
    browser.SetConfig("network.proxy.http", "127.0.0.1");
    browser.SetConfig("network.proxy.http_port", server.Port());
    browser.SetConfig("network.proxy.ssl", "127.0.0.1");
    browser.SetConfig("network.proxy.ssl_port", server.Port());
    // Type 1 turns on the manual proxy given above. no_proxies_on keeps requests to local
    // addresses direct, so only kestu.test goes through the proxy.
    browser.SetConfig("network.proxy.type", 1);
    browser.SetConfig("network.proxy.no_proxies_on", "localhost, 127.0.0.1");

    // No such host: only the proxy can answer for it.
    ASSERT_TRUE(LoadPage(browser, "http://kestu.test/page.html"));
    EXPECT_EQ("served", browser.EvaluateJavascript("document.title"));
    // A request recorded with host kestu.test can only have arrived through the server acting as
    // proxy.
    const std::optional<LocalHttpServer::Request> proxied = LastRequestFor("kestu.test");
    ASSERT_TRUE(proxied);
    EXPECT_EQ("Basic dmlld2VyOnMzY3JldA==", proxied->Header("proxy-authorization"));

    // Proxy settings are reset to 0 because preferences reach every browser of the shared
    // embedding.
    browser.SetConfig("network.proxy.type", 0);
}

TEST_F(PreferencesTest, ProxyWithoutMatchingCredentialsIsNotAnswered)
{
    // An engine of its own: no credentials cached by another test.
    OSGK::EmbeddingOptions options;
    // A separate embedding, so no proxy credentials already accepted under the shared one can
    // answer the challenge.
    OSGK::Embedding embedding(options);
    OSGK::Browser browser(embedding, 320, 200);
    server.RequireProxyCredentials("viewer", "s3cret");
    browser.SetProxyAuth("127.0.0.1", server.Port(), "viewer", "wrong");
    browser.SetConfig("network.proxy.http", "127.0.0.1");
    browser.SetConfig("network.proxy.http_port", server.Port());
    browser.SetConfig("network.proxy.type", 1);

    // The recorder is registered by hand rather than through LoadPage because the events are
    // checked afterwards. The expected sequence places the 407 between the loading and loaded
    // events. The URL events are filtered out by DocumentEvents.
    LoadRecorder recorder;
    browser.RegisterBrowserEventsCallback(&recorder);
    browser.Navigate("http://kestu.test/page.html");
    ASSERT_TRUE(WaitFor([&] { return recorder.documentsLoaded > 0; }));
    std::vector<std::string> expected = {"DocumentLoading", "PageLoadError 407", "DocumentLoaded"};
    EXPECT_EQ(expected, recorder.DocumentEvents());
    // The page's title must not be "served", because the proxy never served that page.
    EXPECT_NE("served", browser.EvaluateJavascript("document.title"));
    browser.SetConfig("network.proxy.type", 0);
}

TEST_F(PreferencesTest, CookieSetThroughTheBrowserIsSeenByThePageAndTheServer)
{
    // The expiry is seconds since the epoch, one hour ahead, narrowed to 32 bits.
    auto inAnHour = static_cast<uint32_t>(std::time(nullptr) + 3600);
    browser.SetCookie("127.0.0.1", "flavour", "oat", inAnHour);
    // A cookie with a null value, one with a null host, and one that expires at 0 must all stay
    // away from the page and the server, leaving only flavour=oat.
    browser.SetCookie("127.0.0.1", "nothing", nullptr, inAnHour);
    browser.SetCookie(nullptr, "nowhere", "x", inAnHour);
    browser.SetCookie("127.0.0.1", "stale", "old", 0);
    ASSERT_TRUE(LoadPage(browser, server.Url("/page.html")));
    EXPECT_EQ("flavour=oat", browser.EvaluateJavascript("document.cookie"));
    ASSERT_TRUE(LastRequestFor("127.0.0.1"));
    EXPECT_EQ("flavour=oat", LastRequestFor("127.0.0.1")->Header("cookie"));
}

TEST_F(PreferencesTest, CookieBehaviourTwoRefusesCookies)
{
    OSGK::EmbeddingOptions options;
    OSGK::Embedding embedding(options);
    OSGK::Browser browser(embedding, 320, 200);
    // Behaviour 2 refuses cookies, so the page's own write is dropped. It is in a separate
    // embedding so the refusal stays off the shared one.
    browser.SetConfig("network.cookie.cookieBehavior", 2);
    ASSERT_TRUE(LoadPage(browser, server.Url("/page.html")));
    EXPECT_EQ("", browser.EvaluateJavascript("document.cookie='refused=1'; document.cookie"));
    // Enabling cookies through the C call must undo behaviour 2 for the next document.
    osgk_browser_set_cookies_enabled(browser.GetObject(), 1);
    ASSERT_TRUE(LoadPage(browser, server.Url("/page.html")));
    EXPECT_EQ("taken=1", browser.EvaluateJavascript("document.cookie='taken=1'; document.cookie"));
}

} // namespace
