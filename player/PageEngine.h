// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PageMemoryCeiling.h"

#include <memory>
#include <string>
#include <vector>

namespace OSGK {
class Browser;
class Embedding;
} // namespace OSGK

// The player's page engine: one embedding, the browsers made on it, and the
// ceiling on the memory of their web processes.
//
// The engine's page queries iterate the main loop while they wait, so any
// player callback may run inside a call on a browser. A browser is
// therefore never deleted inside a main-loop dispatch: it is retired there
// and deleted by the next call made outside any dispatch.
class PageEngine {
public:
    PageEngine();
    // The process is ending: objects still alive are left to the system, as
    // the engine's own teardown may already have run.
    ~PageEngine();
    PageEngine(const PageEngine&) = delete;
    PageEngine& operator=(const PageEngine&) = delete;

    // An empty profile directory: the engine keeps nothing on disk. False
    // when the engine did not start.
    bool Start(const std::string& profileDirectory);
    bool IsStarted() const;
    // Null when the engine is not started or the size is not positive.
    OSGK::Browser* NewBrowser(int width, int height);
    void Delete(OSGK::Browser* browser);
    // Deletes retired browsers when called outside any main-loop dispatch;
    // once no browser is left, the engine is released.
    void CollectRetired();
    // From now on a web process above the memory ceiling is ended and
    // onExceeded is called once, on the main loop, with the reason.
    void WatchPageMemory(PageMemoryCeiling::OnExceeded onExceeded);

private:
    std::unique_ptr<OSGK::Embedding> embedding;
    int liveBrowsers = 0;
    std::vector<OSGK::Browser*> retired;
    PageMemoryCeiling memoryCeiling{PageMemoryCeiling::CeilingFromEnvironment()};
};
