// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProgramRun.h"
#include "StaticSite.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

namespace {

struct Answer {
    unsigned status = 0;
    std::string body;
    std::string contentType;
};

// One blocking GET with a fresh session per call. `Range` is added only when given. The body stays
// empty if nothing was read, and the content type is taken without its parameters.
Answer Get(const std::string& url, const char* range = nullptr)
{
    SoupSession* session = soup_session_new();
    SoupMessage* message = soup_message_new(SOUP_METHOD_GET, url.c_str());
    if (range)
        soup_message_headers_replace(soup_message_get_request_headers(message), "Range", range);
    Answer answer;
    GBytes* body = soup_session_send_and_read(session, message, nullptr, nullptr);
    answer.status = soup_message_get_status(message);
    if (body) {
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(body, &size));
        // An empty body may give null data, so an empty string with size 0 is assigned instead.
        answer.body.assign(data ? data : "", size);
        g_bytes_unref(body);
    }
    const char* type = soup_message_headers_get_content_type(soup_message_get_response_headers(message), nullptr);
    answer.contentType = type ? type : "";
    g_object_unref(message);
    g_object_unref(session);
    return answer;
}

class ServedFolder : public ::testing::Test {
protected:
    // The files are written before `Start`, so they exist from the site's first request.
    void SetUp() override
    {
        folder.Write("index.html", "<p>home</p>");
        folder.Write("clip.webm", "0123456789");
        std::string error;
        ASSERT_TRUE(site.Start(&error)) << error;
    }

    ScratchFolder folder;
    // Declared after `folder` so `folder.Path()` exists when the site is built; members are
    // destroyed in reverse, so the site goes before its folder.
    StaticSite site{folder.Path(), "127.0.0.1"};
};

TEST_F(ServedFolder, ServesItsFilesWithTheirTypesAndIndexAtTheRoot)
{
    const Answer home = Get(site.Url("/"));
    EXPECT_EQ(home.status, 200u);
    EXPECT_EQ(home.body, "<p>home</p>");
    EXPECT_EQ(home.contentType, "text/html");
    const Answer clip = Get(site.Url("/clip.webm"));
    EXPECT_EQ(clip.body, "0123456789");
    EXPECT_EQ(clip.contentType, "video/webm");
}

TEST_F(ServedFolder, AnswersAByteRangeAsMediaElementsAskForIt)
{
    // Range bounds are inclusive: bytes 2 to 5 of "0123456789" are the four bytes "2345", sent as
    // 206 Partial Content.
    const Answer part = Get(site.Url("/clip.webm"), "bytes=2-5");
    EXPECT_EQ(part.status, 206u);
    EXPECT_EQ(part.body, "2345");
}

TEST_F(ServedFolder, ServesNothingOutsideItsFolder)
{
    EXPECT_EQ(Get(site.Url("/missing.html")).status, 404u);
    // A percent-encoded parent step and a plain one both get the same 404 as a missing file.
    EXPECT_EQ(Get(site.Url("/%2e%2e/etc/passwd")).status, 404u);
    EXPECT_EQ(Get(site.Url("/../../etc/passwd")).status, 404u);
}

} // namespace
