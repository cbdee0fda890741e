// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BrowserWrapper.h"
#include "DomainActions.h"
#include "LocalHttpServer.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(DomainActions, CandidatesInLookupOrder)
{
    EXPECT_EQ(domain_actions::Candidates("http://www.videosite.com/v?id=1", "scripts.test:81"),
              (std::vector<std::string>{"file://videosite.js", "file://../../videosite.js",
                                        "http://scripts.test:81/apps/helper2/?v=4.0&u=http%3A%2F%2Fwww.videosite.com%2Fv%3Fid%3D1"}));
    // With an empty service host only the two file candidates remain, and a text that is no URL
    // yields `unknown.js`.
    EXPECT_EQ(domain_actions::Candidates("nothing", "").size(), 2u) << "no service host, no service";
    EXPECT_EQ(domain_actions::Candidates("nothing", "")[0], "file://unknown.js");
}

// The lookup with the real script host: a start directory holding site
// scripts, an engine directory two levels below it, and the directory
// service on a local HTTP server.
class DomainLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.Init(nullptr);
        // The engine directory lies two levels below the start directory, so the `../../`
        // candidate from it reaches the start directory's scripts.
        engineDirectory = start.Path() + "/engine/bin";
        mkdir((start.Path() + "/engine").c_str(), 0700);
        mkdir(engineDirectory.c_str(), 0700);
        // The service variable points lookups at the local server, so its requests can be checked.
        setenv(domain_actions::kServiceVariable, service.HostAndPort().c_str(), 1);
    }
    void TearDown() override
    {
        // Unset so that later tests do not reach this fixture's server.
        unsetenv(domain_actions::kServiceVariable);
        host.DeInit();
    }

    // Runs `Load` with a loader that hands each candidate to the browser host. It returns whether
    // one was loaded, and its stderr output is captured and thrown away.
    bool Lookup(const std::string& url)
    {
        testing::internal::CaptureStderr();
        const bool loaded =
            domain_actions::Load(url, [this](const std::string& location) { return host.InitActions(location.c_str()); });
        testing::internal::GetCapturedStderr();
        return loaded;
    }

    TempDirectory start;
    std::string engineDirectory;
    LocalHttpServer service;
    BrowserWrapper host;
};

TEST_F(DomainLookup, StartDirectoryFirst)
{
    start.Write("videosite.js", "var from = 'start';");
    // The working directory changes for this scope; the script found in it wins, and the service
    // is never asked.
    WorkingDirectory in(start.Path());
    EXPECT_TRUE(Lookup("http://www.videosite.com/watch"));
    EXPECT_EQ(host.EvaluateString("from"), "start");
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(DomainLookup, TwoLevelsUpFromTheEngineDirectory)
{
    start.Write("videosite.js", "var from = 'two up';");
    // From `engine/bin` the `../../` candidate finds the start directory's script before the
    // service is tried.
    WorkingDirectory in(engineDirectory);
    EXPECT_TRUE(Lookup("http://www.videosite.com/watch"));
    EXPECT_EQ(host.EvaluateString("from"), "two up");
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(DomainLookup, DirectoryServiceLast)
{
    // With no local script, the service's answer is loaded; the request shows the page URL encoded
    // as a query value.
    service.Route("/apps/helper2/", {200, "text/plain", "var from = 'service';"});
    WorkingDirectory in(engineDirectory);
    EXPECT_TRUE(Lookup("http://www.videosite.com/watch"));
    EXPECT_EQ(host.EvaluateString("from"), "service");
    EXPECT_EQ(service.Requests(),
              std::vector<std::string>{"/apps/helper2/?v=4.0&u=http%3A%2F%2Fwww.videosite.com%2Fwatch"});
}

TEST_F(DomainLookup, NothingFound)
{
    // Neither file exists and the service has no route for the lookup, so its single request gets
    // a 404 and `Load` returns false.
    WorkingDirectory in(engineDirectory);
    EXPECT_FALSE(Lookup("http://www.videosite.com/watch"));
    EXPECT_EQ(service.Requests().size(), 1u) << "the service answered 404";
}

} // namespace
