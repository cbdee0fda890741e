// Every 2 seconds after the page has loaded, until a video window is shown:
// the plug-in window that looks like the video player becomes the picture.
#include "PluginManager.h"

#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PlayerSelection.h"
#include "WindowLifetimes.h"

namespace {

// The page is still painted, but rarely, once a video window is shown.
constexpr guint kPaintIntervalAfterChoiceMs = 3000;

} // namespace

gboolean PluginManager::VerifyPlayingWidgetTimerCallback(gpointer data)
{
    GetInstance()->ChooseBestPlayer();
    return TRUE;
}

void PluginManager::ChooseBestPlayer()
{
    if (!autoChoosePlayer || !documentLoaded)
        return;
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    if (manager->GetActiveWindow() && !scriptHost.GetBoolKestuProp("autoChooseRepeat", false))
        return;
    KestuWindowManager::ScopedLock registry(manager);
    KestuWindow* active = manager->GetActiveWindow();
    // A copy: the site's control script, loaded on a choice, may run the
    // page and so add or remove windows.
    const std::vector<KestuWindow*> windows = manager->GetWindows();
    const player_selection::Choice choice = player_selection::ChooseWindow(windows, active, url);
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
    SetRenderBrowser(false);
    if (scriptHost.GetBoolKestuProp("autoChooseChangeConfig", true))
        ConfigChange(chosen->GetWidth(), chosen->GetHeight());
    const bool repeat = scriptHost.GetBoolKestuProp("autoChooseRepeat", false);
    RestartPaintTimer(kPaintIntervalAfterChoiceMs);
    if (!repeat)
        RemoveVerifyTimer();
}
