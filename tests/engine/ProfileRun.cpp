// SPDX-License-Identifier: LGPL-2.1-or-later
// One run of the engine with a profile directory, as a player run would
// make it: optionally sets a cookie, loads the page given and prints the
// cookies the page sees. Used by the profile tests to make two runs.
//
//   engine_profile_run PROFILE URL [set]

#include "EngineTestSupport.h"

#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    EngineTest::QuietMediaOutput();
    OSGK::EmbeddingOptions options;
    options.SetProfileDir(argv[1], nullptr);
    OSGK::Embedding embedding(options);
    OSGK::Browser browser(embedding, 200, 100);
    if (argc > 3 && std::strcmp(argv[3], "set") == 0)
        browser.SetCookie("127.0.0.1", "kept", "yes", static_cast<uint32_t>(std::time(nullptr) + 3600));
    if (!EngineTest::LoadPage(browser, argv[2]))
        return 1;
    std::printf("%s\n", browser.EvaluateJavascript("document.cookie").c_str());
    return 0;
}
