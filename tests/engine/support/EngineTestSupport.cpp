// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineTestSupport.h"

#include "MainContextWait.h"

#include <glib.h>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace EngineTest {

void QuietMediaOutput()
{
    // Ranking these audio sinks NONE keeps GStreamer from choosing them automatically. FALSE
    // leaves any value already in the environment unchanged.
    g_setenv("GST_PLUGIN_FEATURE_RANK", "alsasink:NONE,pulsesink:NONE,osssink:NONE,oss4sink:NONE,jackaudiosink:NONE",
             FALSE);
}

OSGK::Embedding& SharedEmbedding()
{
    // This is made once, on first call, and never deleted, so every test shares one engine until
    // the program exits.
    static OSGK::Embedding* embedding = [] {
        QuietMediaOutput();
        OSGK::EmbeddingOptions options;
        return new OSGK::Embedding(options);
    }();
    return *embedding;
}

bool WaitFor(const std::function<bool()>& done, unsigned deadlineMs)
{
    return OSGK::Impl::IterateUntil(done, deadlineMs);
}

// The recorder is local, so it is unregistered before return on both paths. On timeout, the events
// seen and the current URL go to stderr.
bool LoadPage(OSGK::Browser& browser, const std::string& url)
{
    LoadRecorder recorder;
    browser.RegisterBrowserEventsCallback(&recorder);
    browser.Navigate(url.c_str());
    bool loaded = WaitFor([&] { return recorder.documentsLoaded > 0; });
    browser.RegisterBrowserEventsCallback(nullptr);
    if (!loaded) {
        std::fprintf(stderr, "%s did not load; events:", url.c_str());
        for (const std::string& event : recorder.events)
            std::fprintf(stderr, " [%s]", event.c_str());
        std::fprintf(stderr, "; now at <%s>\n", browser.GetCurrentURL().c_str());
    }
    return loaded;
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

uint32_t PixelAt(const unsigned char* data, int width, int x, int y)
{
    uint32_t word;
    // The offset is computed in size_t so that y * width cannot overflow int, and memcpy avoids an
    // unaligned read. For (110, 60) at width 320, the offset is (60 * 320 + 110) * 4 = 77240.
    std::memcpy(&word, data + (static_cast<size_t>(y) * width + x) * 4, sizeof word);
    return word;
}

bool WaitForPixel(OSGK::Browser& browser, int width, int x, int y, uint32_t expected)
{
    // Each poll locks and unlocks before comparing, so no lock is held while the main loop turns.
    return WaitFor([&] {
        const unsigned char* data = browser.LockData();
        uint32_t pixel = PixelAt(data, width, x, y);
        browser.UnlockData(data);
        return pixel == expected;
    });
}

} // namespace EngineTest
