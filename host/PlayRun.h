// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FrameImage.h"
#include "FrameSequenceWriter.h"
#include "FrameStats.h"
#include "LoadProgress.h"
#include "PlayConsole.h"
#include "PlayOptions.h"
#include "PlaySetup.h"
#include "PlayerDiagnostics.h"
#include "PlaySummary.h"
#include "PlayerSession.h"
#include "RemoteKeys.h"

#include <memory>
#include <string>

class TerminalKeys;

// One run of kestu-play: checks what it was given, starts the player, plays
// until the time is up or the playback ends, then closes and sums up.
class PlayRun {
public:
    explicit PlayRun(PlayOptions options);
    int Execute();

private:
    int Prepare();
    int Loop();
    void TakeEvents();
    void RunDueActions();
    void TakeKeys(TerminalKeys& keys);
    void OnFrame();
    void Send(const RemoteCommand& command);
    void WriteSnapshot(const std::string& path);
    void WritePicture(const FrameImage& picture, const std::string& path, const std::string& what);
    std::string EndReason();
    void Finish(const std::string& end);
    int Fail(int status, const std::string& message);

    PlayOptions options;
    PlayerDiagnostics diagnostics;
    std::unique_ptr<PlayConsole> console;
    PlaySetup setup;
    std::unique_ptr<FrameSequenceWriter> frameWriter;
    PlayerSession session;
    RemoteKeys remote;
    FrameStats stats;
    FrameImage latest;
    LoadProgress progress;
    size_t nextAction = 0;
    bool quitAsked = false;
    bool untilSeen = false;
};
