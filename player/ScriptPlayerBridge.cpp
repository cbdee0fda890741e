#include "ScriptPlayerBridge.h"

#include "PluginManager.h"

namespace {

PluginManager* Player()
{
    return PluginManager::GetInstance();
}

} // namespace

void ScriptPlayerBridge::PlaybackPaused() { Player()->PlaybackPaused(); }
void ScriptPlayerBridge::PlaybackResumed() { Player()->PlaybackResumed(); }
void ScriptPlayerBridge::PlayerProgress(int progress) { Player()->PlayerProgress(progress); }
void ScriptPlayerBridge::PlayTime(int time) { Player()->PlayTime(time); }
void ScriptPlayerBridge::SetDuration(int duration) { Player()->SetDuration(duration); }
void ScriptPlayerBridge::ModeChange(int mode) { Player()->ModeChange(mode); }
bool ScriptPlayerBridge::ConfigChange(int width, int height) { return Player()->ConfigChange(width, height); }
void ScriptPlayerBridge::SetCanPause(bool can) { Player()->SetCanPause(can); }
void ScriptPlayerBridge::SetCanSkip(bool can) { Player()->SetCanSkip(can); }
void ScriptPlayerBridge::SetCanSetVolume(bool can) { Player()->SetCanSetVolume(can); }
void ScriptPlayerBridge::SignalQuit() { Player()->SignalQuit(); }
void ScriptPlayerBridge::SendEventToFlashClient(const char* text) { Player()->SendEventToFlashClient(text); }

std::string ScriptPlayerBridge::GetParam(const std::string& name) { return Player()->GetParam(name); }
std::string ScriptPlayerBridge::GetURL() const { return Player()->GetURL(); }
std::string ScriptPlayerBridge::GetCookie() { return Player()->GetCookie(); }
std::string ScriptPlayerBridge::SetCookie(const std::string& cookie) { return Player()->SetCookie(cookie); }
std::string ScriptPlayerBridge::GetCookieJar() const { return Player()->GetCookieJar(); }
const char* ScriptPlayerBridge::GetUserAgent() { return Player()->GetUserAgent(); }

OSGK::Browser* ScriptPlayerBridge::GetXulBrowser() { return Player()->GetXulBrowser(); }
std::string ScriptPlayerBridge::RunInBrowser(const std::string& code) { return Player()->RunInBrowser(code); }
bool ScriptPlayerBridge::IsRenderBrowser() { return Player()->IsRenderBrowser(); }
void ScriptPlayerBridge::SetRenderBrowser(bool on) { Player()->SetRenderBrowser(on); }
