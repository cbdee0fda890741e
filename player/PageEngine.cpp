// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PageEngine.h"

#include "osgk/Browser.h"

#include <glib.h>

#include <cstdio>
#include <utility>

PageEngine::PageEngine() = default;

PageEngine::~PageEngine()
{
    (void)embedding.release();
}

bool PageEngine::Start(const std::string& profileDirectory)
{
    OSGK::EmbeddingOptions options;
    if (!profileDirectory.empty())
        options.SetProfileDir(profileDirectory.c_str(), nullptr);
    embedding.reset(new OSGK::Embedding(options));
    // A null object means the engine did not start. The embedding is dropped, so IsStarted reports
    // false and NewBrowser returns null.
    if (!embedding->GetObject()) {
        std::fprintf(stderr, "the page engine did not start\n");
        embedding.reset();
        return false;
    }
    return true;
}

bool PageEngine::IsStarted() const
{
    return embedding != nullptr;
}

OSGK::Browser* PageEngine::NewBrowser(int width, int height)
{
    if (!embedding)
        return nullptr;
    OSGK::Browser* browser = new OSGK::Browser(*embedding, width, height);
    if (!browser->GetObject()) {
        std::fprintf(stderr, "no %d x %d page browser could be made\n", width, height);
        delete browser;
        return nullptr;
    }
    // Only browsers that were made are counted. The count is what CollectRetired weighs before
    // releasing the engine.
    ++liveBrowsers;
    return browser;
}

void PageEngine::Delete(OSGK::Browser* browser)
{
    if (!browser)
        return;
    // The callback is cleared at retirement, so a retired browser reports no events while its
    // deletion waits.
    browser->RegisterBrowserEventsCallback(nullptr);
    retired.push_back(browser);
    CollectRetired();
}

void PageEngine::CollectRetired()
{
    // A g_main_depth above zero means the call is inside a dispatch, so deletion waits for a later
    // call.
    if (retired.empty() || g_main_depth() > 0)
        return;
    std::vector<OSGK::Browser*> deleting;
    // The list is emptied before any delete runs. A browser retired during these deletions stays
    // for the next call.
    deleting.swap(retired);
    for (OSGK::Browser* browser : deleting) {
        delete browser;
        --liveBrowsers;
    }
    // For example, with a main browser and a preloader the count is 2. Once both are deleted it is
    // 0, the engine is released, and later NewBrowser calls return null.
    if (liveBrowsers == 0)
        embedding.reset();
}

void PageEngine::WatchPageMemory(PageMemoryCeiling::OnExceeded onExceeded)
{
    memoryCeiling.Watch(std::move(onExceeded));
}
