// SPDX-License-Identifier: LGPL-2.1-or-later
// The preloader page with what a host may put in its query: the fields are
// shown as text, none of it becomes markup or script.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <glib.h>

using namespace EngineTest;

namespace {

// Percent-encodes a field value with no reserved characters allowed, so "&", "=", "<" and quotes
// cannot end a field or reach the page raw; for example, "<b>" becomes "%3Cb%3E". The GLib string
// is copied into the result and then freed with g_free.
std::string Escaped(const char* text)
{
    gchar* escaped = g_uri_escape_string(text, nullptr, FALSE);
    std::string result = escaped;
    g_free(escaped);
    return result;
}

// Joins the fields into the page's query as "name=value&" each, leaving a trailing "&". Names go
// in unescaped, so they must be plain words; {"season","2"} adds "season=2&".
std::string PreloaderUrl(const std::vector<std::pair<const char*, const char*>>& fields)
{
    std::string url = std::string("file://") + KESTU_PRELOADER_PAGE + "?";
    for (const auto& field : fields)
        url += std::string(field.first) + "=" + Escaped(field.second) + "&";
    return url;
}

TEST(PreloaderPage, ShowsTheQueryFieldsAsText)
{
    OSGK::Browser browser(SharedEmbedding(), 640, 360);
    ASSERT_TRUE(LoadPage(browser, PreloaderUrl({
                                      {"title", "<b>Bold</b> & <i>tags</i>"},
                                      {"show", "The <script>window.injected=1</script> Show"},
                                      {"season", "2"},
                                      {"episode", "5"},
                                      {"plot", "<img src=x onerror=\"window.injected=2\">"},
                                      {"plot2", "Second part"},
                                      {"thumb", "javascript:window.injected=3"},
                                      {"lang", "en\"><script>window.injected=4</script>"},
                                  })));
    // Each expression is evaluated in the loaded page and its result compared as text. The test
    // expects zero matched markup elements and an undefined window.injected, meaning no field
    // became markup or ran script. It also expects no src on the thumb from a javascript: value,
    // and an empty lang when that value carries quotes and tags.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"document.getElementById('title').textContent", "<b>Bold</b> & <i>tags</i>"},
        {"document.getElementById('show').textContent", "The <script>window.injected=1</script> Show"},
        {"document.getElementById('episode').textContent", "Season 2 \u00b7 Episode 5"},
        {"document.getElementById('plot').textContent", "<img src=x onerror=\"window.injected=2\">"},
        {"document.getElementById('plot2').textContent", "Second part"},
        {"document.querySelectorAll('#safe b, #safe i, #safe script, #text img').length", "0"},
        {"document.getElementById('thumb').hasAttribute('src')", "false"},
        {"document.documentElement.lang", ""},
        {"String(window.injected)", "undefined"},
        {"document.getElementById('studio').className", "empty"},
    };
    // The expression goes into the failure message, naming the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(browser.EvaluateJavascript(c.expression), c.expected) << c.expression;
}

TEST(PreloaderPage, ShowsAThumbnailFromTheWebOrThisMachine)
{
    OSGK::Browser browser(SharedEmbedding(), 640, 360);
    const std::string picture = std::string("file://") + KESTU_TEST_PICTURE;
    ASSERT_TRUE(LoadPage(browser, PreloaderUrl({{"title", "Clip"}, {"thumb", picture.c_str()}, {"lang", "fr"}})));
    // The picture loads after the page, so the test waits until the thumb is no longer hidden
    // before reading its src.
    EXPECT_TRUE(WaitFor([&] { return browser.EvaluateJavascript("document.getElementById('thumb').hidden") == "false"; }));
    EXPECT_EQ(browser.EvaluateJavascript("document.getElementById('thumb').src"), picture);
    EXPECT_EQ(browser.EvaluateJavascript("document.documentElement.lang"), "fr");
}

} // namespace
