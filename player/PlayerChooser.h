// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PlayerSelection.h"
#include "ThreadAffinity.h"

#include <glib.h>

#include <cstdint>
#include <vector>

class BrowserWrapper;
class ControlScriptLoader;
class KestuWindow;
class PagePainter;
struct PlayedPage;

// Picks the plug-in window that shows the video once the page has loaded
// (the rules are PlayerSelection's): as soon as the window a choice would
// take has settled (the settle watch), and every 2 seconds (the verify
// timer) while the choice is open. A choice makes its window the active
// one, shows it and slows the page painter down. The control script steers
// the choice through its settings. Main thread, which makes the player.
class PlayerChooser {
public:
    PlayerChooser(BrowserWrapper& scriptHost, const PlayedPage& page, ControlScriptLoader& controlScripts,
                  PagePainter& painter);
    ~PlayerChooser();
    PlayerChooser(const PlayerChooser&) = delete;
    PlayerChooser& operator=(const PlayerChooser&) = delete;

    // Reads the script's "autoChoosePlayer" again (a script just loaded may
    // have set it).
    void ReadAutoChoose();
    // The page's document has loaded: the verify timer starts (one timer: it
    // replaces the one of a document before), and a candidate that has not
    // changed for the settle time is chosen at once.
    void StartLooking();
    // The windows are looked at every tick of the settle watch, from the
    // page's first window on; a new window starts the watch again. The
    // choice waits for the document's load.
    void WatchForSettledWindows();
    void ChooseBestPlayer();

private:
    static gboolean VerifyTimerCallback(gpointer data);
    static gboolean SettleTickCallback(gpointer data);
    bool SettleTick();
    void RemoveVerifyTimer();
    void ShowChosenWindow(KestuWindow* chosen, KestuWindow* active);
    bool ScriptLeavesChoiceToPlayer();
    bool ChoiceWaitsForVideo(const KestuWindow* active);
    player_selection::Choice SelectWindow(const std::vector<KestuWindow*>& windows, KestuWindow* active);

    const ThreadAffinity mainThread;
    BrowserWrapper& scriptHost;
    const PlayedPage& page;
    ControlScriptLoader& controlScripts;
    PagePainter& painter;
    bool autoChoosePlayer = true;
    guint verifyTimer = 0;
    guint settleTimer = 0;
    player_selection::SettleClock settleClock{player_selection::kSettleMicroseconds};
    // The serial of the window the player chose itself last (0: none).
    uint64_t automaticChoice = 0;
};
