// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ScriptPlayerBridge.h"

#include "PluginManager.h"

// Each method here forwards to the PluginManager the bridge was made with and returns its result
// unchanged.
void ScriptPlayerBridge::PlaybackPaused() { player.PlaybackPaused(); }
void ScriptPlayerBridge::PlaybackResumed() { player.PlaybackResumed(); }
void ScriptPlayerBridge::PlayerProgress(int progress) { player.PlayerProgress(progress); }
void ScriptPlayerBridge::PlayTime(int time) { player.PlayTime(time); }
void ScriptPlayerBridge::SetDuration(int duration) { player.SetDuration(duration); }
void ScriptPlayerBridge::ModeChange(int mode) { player.ModeChange(mode); }
// Returns whatever the player reports for the new size.
bool ScriptPlayerBridge::ConfigChange(int width, int height) { return player.ConfigChange(width, height); }
void ScriptPlayerBridge::SetCanPause(bool can) { player.SetCanPause(can); }
void ScriptPlayerBridge::SetCanSkip(bool can) { player.SetCanSkip(can); }
void ScriptPlayerBridge::SetCanSetVolume(bool can) { player.SetCanSetVolume(can); }
void ScriptPlayerBridge::SignalQuit() { player.SignalQuit(); }
// The text is passed on as the same pointer; nothing here copies it.
void ScriptPlayerBridge::SendEventToHost(const char* text) { player.SendEventToHost(text); }

// GetParam answers from the player's params, the decoded start-up values.
std::string ScriptPlayerBridge::GetParam(const std::string& name) { return player.GetParam(name); }
std::string ScriptPlayerBridge::GetURL() const { return player.GetURL(); }
// Both cookie calls use the player's shared jar under the domain of the page URL. So the script
// sees the same cookies as the page.
std::string ScriptPlayerBridge::GetCookie() { return player.GetCookie(); }
std::string ScriptPlayerBridge::SetCookie(const std::string& cookie) { return player.SetCookie(cookie); }
std::string ScriptPlayerBridge::GetCookieJar() const { return player.GetCookieJar(); }
// The pointer comes from the player, and its lifetime is the player's concern.
const char* ScriptPlayerBridge::GetUserAgent() { return player.GetUserAgent(); }

// Gives the script the player's page browser. RunInBrowser returns the player's result for the
// code as a string.
OSGK::Browser* ScriptPlayerBridge::GetPageBrowser() { return player.GetPageBrowser(); }
std::string ScriptPlayerBridge::RunInBrowser(const std::string& code) { return player.RunInBrowser(code); }
// These two let the script ask whether the page browser is being rendered and switch that on or
// off.
bool ScriptPlayerBridge::IsRenderBrowser() { return player.IsRenderBrowser(); }
void ScriptPlayerBridge::SetRenderBrowser(bool on) { player.SetRenderBrowser(on); }
