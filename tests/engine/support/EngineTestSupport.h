// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/BrowserEventCallback.h"
#include "osgk/Browser.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace EngineTest {

constexpr unsigned kDeadlineMs = 30000;

// One ephemeral embedding for the whole test program.
OSGK::Embedding& SharedEmbedding();

// Quiets the audio sinks of a machine without a sound card; call before the
// first embedding is made.
void QuietMediaOutput();

// Iterates the main loop until `done` answers true or the deadline passes.
bool WaitFor(const std::function<bool()>& done, unsigned deadlineMs = kDeadlineMs);

// Records every load event as one line of text.
class LoadRecorder : public BrowserEventCallback {
public:
    void OnDocumentLoading() override { events.push_back("DocumentLoading"); }
    void OnDocumentLoaded() override
    {
        events.push_back("DocumentLoaded");
        ++documentsLoaded;
    }
    void OnURLLoading(const char* url) override { events.push_back(std::string("URLLoading ") + url); }
    void OnURLLoaded(const char* url, int status) override
    {
        events.push_back(std::string("URLLoaded ") + url + " " + std::to_string(status));
    }
    void OnPageLoadError(int code) override { events.push_back("PageLoadError " + std::to_string(code)); }
    // The document's own events, without the loads of addresses.
    std::vector<std::string> DocumentEvents() const
    {
        std::vector<std::string> documentEvents;
        for (const std::string& event : events)
            if (event.rfind("URL", 0) != 0)
                documentEvents.push_back(event);
        return documentEvents;
    }

    std::vector<std::string> events;
    int documentsLoaded = 0;
};

// Navigates and waits until the document has loaded.
bool LoadPage(OSGK::Browser& browser, const std::string& url);

// The blank-separated words of a text, such as a page's record of events.
std::vector<std::string> Words(const std::string& text);

// The pixel word at (x, y) of a buffer `width` pixels wide.
uint32_t PixelAt(const unsigned char* data, int width, int x, int y);

// Locks until the pixel at (x, y) is `expected`; answers whether it became so.
bool WaitForPixel(OSGK::Browser& browser, int width, int x, int y, uint32_t expected);

} // namespace EngineTest
