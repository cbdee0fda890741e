// The plug-in window that looks like the video player becomes the picture:
// once the page has loaded, as soon as the window a choice would take has
// settled, and every 2 seconds (the verify timer) while the choice is open.
#include "PluginManager.h"

#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PlayerSelection.h"
#include "WindowLifetimes.h"

#include <string>

namespace {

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

gboolean PluginManager::VerifyPlayingWidgetTimerCallback(gpointer data)
{
    static_cast<PluginManager*>(data)->ChooseBestPlayer();
    return TRUE;
}

void PluginManager::ChooseBestPlayer()
{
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
    if (!actionsLoaded && !choice.source.empty())
        LoadDomainActions(choice.source);
    if (window_lifetimes::SerialOf(choice.window) != chosenSerial)
        return;
    ShowChosenWindow(choice.window, active && window_lifetimes::SerialOf(active) == activeSerial ? active : nullptr);
}

void PluginManager::ShowChosenWindow(KestuWindow* chosen, KestuWindow* active)
{
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    chosen->SetCrop(manager->GetDefaultCropLeft(), manager->GetDefaultCropTop(), manager->GetDefaultCropRight(),
                    manager->GetDefaultCropBottom());
    if (active)
        active->SetActive(false);
    chosen->SetActive(true);
    chosen->SetFocus(true);
    automaticChoice = window_lifetimes::SerialOf(chosen);
    SetRenderBrowser(false);
    if (scriptHost.GetBoolKestuProp("autoChooseChangeConfig", true))
        ConfigChange(chosen->GetWidth(), chosen->GetHeight());
    const bool repeat = scriptHost.GetBoolKestuProp("autoChooseRepeat", false);
    painter.PaintEvery(kPaintIntervalAfterChoiceMs);
    if (!repeat && !ChoiceWaitsForVideo(chosen))
        RemoveVerifyTimer();
}

// A script that sets either property, to any value, steers the choice itself.
bool PluginManager::ScriptLeavesChoiceToPlayer()
{
    for (const char* name : {"autoChooseRepeat", "autoChoosePlayer"})
        if (scriptHost.GetBoolKestuProp(name, false) == scriptHost.GetBoolKestuProp(name, true))
            return false;
    return true;
}

// The player's own choice of a window that is not a VIDEO (an advertisement
// slot, while a lazy player has not made its VIDEO yet) stays open to a VIDEO
// candidate; a window the script activated itself is left alone.
bool PluginManager::ChoiceWaitsForVideo(const KestuWindow* active)
{
    return active && window_lifetimes::SerialOf(active) == automaticChoice &&
           !player_selection::IsVideoElement(*active) && ScriptLeavesChoiceToPlayer();
}

player_selection::Choice PluginManager::SelectWindow(const std::vector<KestuWindow*>& windows, KestuWindow* active)
{
    if (ScriptLeavesChoiceToPlayer())
        return player_selection::ChooseWindowPreferringVideo(windows, active, page.url);
    return player_selection::ChooseWindow(windows, active, page.url);
}

// Once the page has loaded, the windows are looked at every tick; when the
// window a choice would take has stayed the same for the settle time, it is
// taken without waiting for the verify timer.
void PluginManager::WatchForSettledWindows()
{
    if (page.documentLoaded && !settleTimer)
        settleTimer = g_timeout_add(kSettleTickMs, SettleTickCallback, this);
}

gboolean PluginManager::SettleTickCallback(gpointer data)
{
    PluginManager* self = static_cast<PluginManager*>(data);
    if (self->SettleTick())
        return G_SOURCE_CONTINUE;
    self->settleTimer = 0;
    return G_SOURCE_REMOVE;
}

// False when the watch has nothing left to do: the choice is final, or the
// control script has taken it. A new window starts the watch again.
bool PluginManager::SettleTick()
{
    if (!autoChoosePlayer || !page.documentLoaded || verifyTimer == 0)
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
    if (settleClock.Settled(state, g_get_monotonic_time()))
        ChooseBestPlayer();
    return true;
}
