// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CompositingMode.h"
#include "MainLoop.h"
#include "PluginManager.h"
#include "ProgramArguments.h"
#include "QuitSignals.h"
#include "TimelineMarks.h"

#include "osgk/osgk_embedding.h"

#include <curl/curl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    InstallQuitSignals();
    MarkTimeline("main");
    // The engine's display and the trial of its sandbox run while the rest
    // starts; the player opens the display only as the engine starts
    // (PluginManager::Init).
    if (UseXCompositeFromEnvironment())
        osgk_display_keep_host("compositing mode shows the player's windows there");
    else
        osgk_display_start_private();
    osgk_sandbox_start_trial();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    curl_global_init(CURL_GLOBAL_ALL);
    osgk_keep_graphics_driver_out();
    gtk_parse_args(&argc, &argv);

    PluginManager* player = PluginManager::GetInstance();
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (int i = 1; i < argc; ++i) {
        const ProgramArgument argument = SplitProgramArgument(argv[i]);
        if (argument.malformed)
            player->SendEventToHost("ERROR in parameters");
        names.push_back(argument.name);
        values.push_back(argument.value);
    }
    std::vector<const char*> namePointers;
    std::vector<const char*> valuePointers;
    for (size_t i = 0; i < names.size(); ++i) {
        namePointers.push_back(names[i].c_str());
        valuePointers.push_back(values[i].c_str());
    }
    player->Init(static_cast<int>(names.size()), namePointers.data(), valuePointers.data());

    RunMainLoop(*player);
    player->Finish();
    MarkTimeline("main returns");
    // Everything the player made is undone by the teardown and the engine's
    // files go here; the engine's and the libraries' exit handlers would only
    // keep the host waiting.
    osgk_remove_process_files();
    _exit(0);
}
