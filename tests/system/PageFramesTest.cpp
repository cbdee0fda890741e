// SPDX-License-Identifier: LGPL-2.1-or-later
// The page engine in the player, as a host sees it through flashclient: the
// preloader first, then the page itself.

#include "FrameHost.h"
#include "LocalHttpServer.h"
#include "PixelWords.h"
#include "PlayerHost.h"

#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// The preloader's accent band along its top and its background.
constexpr uint32_t kPreloaderBand = 0xFFE8A33D;
constexpr uint32_t kPreloaderBackground = 0xFF10141C;

constexpr const char* kUserAgent = "Mozilla/5.0 (X11; U; Linux i686; en-US; rv:1.9.1.2) Gecko/20090729 Firefox/3.5.2";

const char* kPage =
    "<html><body style='margin:0;background:rgb(255,0,0)'>"
    "<div style='position:absolute;left:100px;top:50px;width:40px;height:30px;background:rgb(0,0,255)'></div>"
    "<div style='position:absolute;left:1200px;top:640px;width:60px;height:60px;background:rgb(0,255,0)'></div>"
    "</body></html>";

bool IsPreloader(const HostFrame& frame)
{
    return frame.width == 640 && frame.height == 360 && frame.Pixel(320, 2) == kPreloaderBand &&
           frame.Pixel(4, 355) == kPreloaderBackground;
}

bool IsPage(const HostFrame& frame)
{
    return frame.width == 1280 && frame.height == 720 && frame.Pixel(5, 5) == kRed &&
           frame.Pixel(100, 50) == kBlue && frame.Pixel(139, 79) == kBlue && frame.Pixel(140, 80) == kRed &&
           frame.Pixel(1230, 670) == kGreen && frame.Pixel(1279, 719) == kRed;
}

// The host names a control script that turns render-browser mode on.
class PageThroughTheClient : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char* name : {"KESTU_PROXY", "KESTU_PROXY_PORT", "KESTU_PROXY_USER", "KESTU_PROXY_PASS",
                                 "KESTU_CACHE_FOLDER"})
            unsetenv(name);
    }
};

TEST_F(PageThroughTheClient, ThePreloaderComesFirstThenThePageInRenderBrowserMode)
{
    // The page is answered once the preloader has been seen: a local page
    // could otherwise be ready before the preloader has painted at all.
    LocalHttpServer server;
    server.Route("/page.html", {200, "text/html", kPage});
    server.Hold("/page.html");
    FrameHost host;
    ASSERT_TRUE(host.Open({{"src", server.Url("/page.html")}, {"width", "640"}, {"height", "360"},
                           {"ks-title", "Known%20title"}, FrameHost::RenderBrowserScript()}));
    EXPECT_EQ(host.Listener().Lines().front(), "OnConfigChange 640 360");

    ASSERT_TRUE(host.WaitForFrame(IsPreloader, kFramePatience)) << "the preloader's picture";
    EXPECT_EQ(host.Listener().Count("OnConfigChange 1280 720"), 0) << "the preloader's picture comes first";
    server.ReleaseHeld();
    ASSERT_TRUE(host.WaitForFrame(IsPage, kFramePatience)) << "the page's picture";
    const std::vector<std::string> calls = host.Listener().Lines();
    const auto pageSize = std::find(calls.begin(), calls.end(), "OnConfigChange 1280 720");
    ASSERT_NE(pageSize, calls.end()) << "the preloader is dropped for the page's size";

    const std::vector<LocalHttpServer::Request> requests = server.RequestDetails();
    const auto page = std::find_if(requests.begin(), requests.end(),
                                   [](const LocalHttpServer::Request& r) { return r.target == "/page.html"; });
    ASSERT_NE(page, requests.end());
    EXPECT_EQ(page->Header("user-agent"), kUserAgent);
}

// The page's host is not local, so the page comes through the proxy named
// in the environment, with its credentials; the engine keeps its data in
// the cache folder the environment names.
TEST_F(PageThroughTheClient, ThePageComesThroughTheEnvironmentsProxyAndTheProfileIsTheCacheFolder)
{
    gchar* scratch = g_dir_make_tmp("kestu-profile-XXXXXX", nullptr);
    const std::string profile = std::string(scratch) + "/profile";
    g_free(scratch);
    setenv("KESTU_CACHE_FOLDER", profile.c_str(), 1);
    setenv("KESTU_PROXY", "127.0.0.1", 1);
    setenv("KESTU_PROXY_USER", "viewer", 1);
    setenv("KESTU_PROXY_PASS", "s3cret", 1);
    LocalHttpServer proxy;
    proxy.Route("/page.html", {200, "text/html", kPage});
    proxy.RequireProxyCredentials("viewer", "s3cret");
    setenv("KESTU_PROXY_PORT", std::to_string(proxy.Port()).c_str(), 1);

    {
        FrameHost host;
        ASSERT_TRUE(host.Open({{"src", "http://video.example/page.html"}, FrameHost::RenderBrowserScript()}));
        EXPECT_TRUE(host.WaitForFrame(IsPage, kFramePatience));
    }

    const std::vector<LocalHttpServer::Request> requests = proxy.RequestDetails();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const LocalHttpServer::Request& r) {
        return r.host == "video.example" && r.target == "/page.html" && !r.Header("proxy-authorization").empty();
    }));
    struct stat folder = {};
    ASSERT_EQ(stat(profile.c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // The engine's helper processes may still be writing as they end.
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::error_code error;
            std::filesystem::remove_all(std::filesystem::path(profile).parent_path(), error);
            return !error;
        },
        kFramePatience));
}

} // namespace
