// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerChooser.h"

#include "BrowserWrapper.h"
#include "ControlScriptLoader.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PagePainter.h"
#include "PlayedPage.h"
#include "TimelineMarks.h"
#include "WindowLifetimes.h"

#include <string>

namespace {

constexpr guint kVerifyIntervalMs = 2000;
// The page is still painted, but rarely, once a video window is shown.
constexpr guint kPaintIntervalAfterChoiceMs = 3000;
// How often the settle watch looks at the windows: the page reports its
// elements at most once an animation frame.
constexpr guint kSettleTickMs = 50;

// What a choice would take, where: a settle watch that sees it change starts
// its settle time again.
std::string SettleState(const KestuWindow& window)
{
    return std::to_string(window_lifetimes::SerialOf(&window)) + " " + std::to_string(window.GetX()) + "," +
           std::to_string(window.GetY()) + " " + std::to_string(window.GetOriginalWidth()) + "x" +
           std::to_string(window.GetOriginalHeight());
}

} // namespace

PlayerChooser::PlayerChooser(BrowserWrapper& scriptHost, const PlayedPage& page, ControlScriptLoader& controlScripts,
                             PagePainter& painter)
    : scriptHost(scriptHost), page(page), controlScripts(controlScripts), painter(painter)
{
}

PlayerChooser::~PlayerChooser()
{
    RemoveVerifyTimer();
    if (settleTimer)
        g_source_remove(settleTimer);
}

void PlayerChooser::ReadAutoChoose()
{
    mainThread.Check();
    autoChoosePlayer = scriptHost.GetBoolKestuProp("autoChoosePlayer", true);
}

void PlayerChooser::StartLooking()
{
    mainThread.Check();
    RemoveVerifyTimer();
    verifyTimer = g_timeout_add(kVerifyIntervalMs, VerifyTimerCallback, this);
    // The settle time counts from the candidate's last change, watched since
    // the page's first window: a candidate that has not changed for the
    // settle time is taken now. What the control script did to the loaded
    // page (a click on a poster) changes the candidate within a tick, and
    // the settle time starts again.
    if (SettleTick())
        WatchForSettledWindows();
}

void PlayerChooser::RemoveVerifyTimer()
{
    if (verifyTimer)
        g_source_remove(verifyTimer);
    verifyTimer = 0;
}

gboolean PlayerChooser::VerifyTimerCallback(gpointer data)
{
    static_cast<PlayerChooser*>(data)->ChooseBestPlayer();
    return TRUE;
}

void PlayerChooser::ChooseBestPlayer()
{
    mainThread.Check();
    if (!autoChoosePlayer || !page.documentLoaded)
        return;
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    KestuWindow* current = manager->GetActiveWindow();
    if (current && !scriptHost.GetBoolKestuProp("autoChooseRepeat", false) && !ChoiceWaitsForVideo(current))
        return;
    KestuWindowManager::ScopedLock registry(manager);
    KestuWindow* active = manager->GetActiveWindow();
    // A copy: the site's control script, loaded on a choice, may run the
    // page and so add or remove windows.
    const std::vector<KestuWindow*> windows = manager->GetWindows();
    const player_selection::Choice choice = SelectWindow(windows, active);
    if (!choice.window)
        return;
    const uint64_t chosenSerial = window_lifetimes::SerialOf(choice.window);
    const uint64_t activeSerial = window_lifetimes::SerialOf(active);
    if (!controlScripts.IsLoaded() && !choice.source.empty())
        controlScripts.LoadForSite(choice.source);
    if (window_lifetimes::SerialOf(choice.window) != chosenSerial)
        return;
    ShowChosenWindow(choice.window, active && window_lifetimes::SerialOf(active) == activeSerial ? active : nullptr);
}

void PlayerChooser::ShowChosenWindow(KestuWindow* chosen, KestuWindow* active)
{
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    chosen->SetCrop(manager->GetDefaultCropLeft(), manager->GetDefaultCropTop(), manager->GetDefaultCropRight(),
                    manager->GetDefaultCropBottom());
    if (active)
        active->SetActive(false);
    chosen->SetActive(true);
    chosen->SetFocus(true);
    automaticChoice = window_lifetimes::SerialOf(chosen);
    MarkTimeline("video chosen");
    painter.SetRenderBrowser(false);
    if (scriptHost.GetBoolKestuProp("autoChooseChangeConfig", true))
        painter.ConfigChange(chosen->GetWidth(), chosen->GetHeight());
    const bool repeat = scriptHost.GetBoolKestuProp("autoChooseRepeat", false);
    painter.PaintEvery(kPaintIntervalAfterChoiceMs);
    if (!repeat && !ChoiceWaitsForVideo(chosen))
        RemoveVerifyTimer();
}

// A script that sets either property, to any value, steers the choice itself.
bool PlayerChooser::ScriptLeavesChoiceToPlayer()
{
    for (const char* name : {"autoChooseRepeat", "autoChoosePlayer"})
        if (scriptHost.GetBoolKestuProp(name, false) == scriptHost.GetBoolKestuProp(name, true))
            return false;
    return true;
}

// The player's own choice of a window that is not a VIDEO (an advertisement
// slot, while a lazy player has not made its VIDEO yet) stays open to a VIDEO
// candidate; a window the script activated itself is left alone.
bool PlayerChooser::ChoiceWaitsForVideo(const KestuWindow* active)
{
    return active && window_lifetimes::SerialOf(active) == automaticChoice &&
           !player_selection::IsVideoElement(*active) && ScriptLeavesChoiceToPlayer();
}

player_selection::Choice PlayerChooser::SelectWindow(const std::vector<KestuWindow*>& windows, KestuWindow* active)
{
    if (ScriptLeavesChoiceToPlayer())
        return player_selection::ChooseWindowPreferringVideo(windows, active, page.url);
    return player_selection::ChooseWindow(windows, active, page.url);
}

// The watch looks every tick and, once the document has loaded, also just
// when the candidate it saw would have settled, so that the choice is not
// left for the rest of a tick.
void PlayerChooser::WatchForSettledWindows()
{
    mainThread.Check();
    if (settleTimer)
        return;
    guint wait = kSettleTickMs;
    const int64_t left = page.documentLoaded ? settleClock.Left(g_get_monotonic_time()) : -1;
    if (left >= 0 && left / 1000 + 1 < wait)
        wait = static_cast<guint>(left / 1000 + 1);
    settleTimer = g_timeout_add(wait, SettleTickCallback, this);
}

gboolean PlayerChooser::SettleTickCallback(gpointer data)
{
    PlayerChooser* self = static_cast<PlayerChooser*>(data);
    self->settleTimer = 0;
    if (self->SettleTick())
        self->WatchForSettledWindows();
    return G_SOURCE_REMOVE;
}

// False when the watch has nothing left to do: the choice is final, or the
// control script has taken it. Before the document has loaded the watch
// only follows the candidate.
bool PlayerChooser::SettleTick()
{
    if (!autoChoosePlayer || (page.documentLoaded && verifyTimer == 0))
        return false;
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    std::string state;
    {
        KestuWindowManager::ScopedLock registry(manager);
        KestuWindow* active = manager->GetActiveWindow();
        if (active && !ChoiceWaitsForVideo(active))
            return false;
        const player_selection::Choice pending = SelectWindow(manager->GetWindows(), active);
        if (pending.window)
            state = SettleState(*pending.window);
    }
    if (settleClock.Settled(state, g_get_monotonic_time()) && page.documentLoaded)
        ChooseBestPlayer();
    return true;
}
