// SPDX-License-Identifier: LGPL-2.1-or-later
// The functions of "kestu" and the global functions through which a control
// script reports to the player and the host.
#include "BrowserWrapper.h"

#include "IScriptPlayer.h"
#include "Protocol.h"
#include "ScriptValues.h"
#include "UrlCoding.h"

#include <ctime>
#include <cstdio>
#include <pthread.h>

using script_values::ArgInt32;
using script_values::ArgText;
using script_values::ArgTruthy;
using script_values::ArgUint32;
using script_values::NewString;

namespace {

// GetApiVersion returns this unchanged, as a plain integer.
constexpr int kApiVersion = 4;

// Assumes a host is current for the isolate, which holds while one of its script functions runs;
// the player may still be null.
IScriptPlayer* PlayerOf(const BrowserWrapper::Args& args)
{
    return BrowserWrapper::Current(args.GetIsolate())->GetPlayer();
}

// Runs report on the player when there is one.
template <typename Action>
void ReportToPlayer(const BrowserWrapper::Args& args, Action report)
{
    // Opens a handle scope for any handles report creates. With no player nothing runs, and the
    // script function returns undefined.
    v8::HandleScope handles(args.GetIsolate());
    IScriptPlayer* player = PlayerOf(args);
    if (player)
        report(*player);
}

void ReturnText(const BrowserWrapper::Args& args, const std::string& text)
{
    args.GetReturnValue().Set(NewString(args.GetIsolate(), text));
}

// Sends one host request line made from event.
void SendRequest(const BrowserWrapper::Args& args, const protocol::Event& event)
{
    // No handle scope here: callers open one around their argument reads and the encoding.
    IScriptPlayer* player = PlayerOf(args);
    if (player)
        player->SendEventToHost(protocol::FormatEvent(event).c_str());
}

std::string EncodedArg(const BrowserWrapper::Args& args, int i)
{
    // The text of argument i, URL-encoded before it goes into an event field.
    return URLEncode(ArgText(args, i));
}

} // namespace

void BrowserWrapper::GetApiVersion(const Args& args)
{
    args.GetReturnValue().Set(kApiVersion);
}

void BrowserWrapper::GetPlatform(const Args& args)
{
    // Hands the script the same text the static GetPlatform gives native callers.
    ReturnText(args, GetPlatform());
}

void BrowserWrapper::Alert(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    // Nothing is printed, and the argument is not even read, unless EnableLog turned logging on.
    if (!Current(args.GetIsolate())->logEnabled)
        return;
    const std::string text = ArgText(args, 0);
    // One stderr line holding the calling thread's id, the seconds since the epoch and the text;
    // it is flushed so it appears at once.
    std::fprintf(stderr, "%p (%lu) %s\n", reinterpret_cast<void*>(pthread_self()),
                 static_cast<unsigned long>(time(nullptr)), text.c_str());
    std::fflush(stderr);
}

void BrowserWrapper::EnableLog(const Args& args)
{
    // Stored on the current host, so it affects Alert calls from every script in this context.
    Current(args.GetIsolate())->logEnabled = ArgTruthy(args, 0);
}

void BrowserWrapper::SetCanPause(const Args& args)
{
    const bool flag = ArgTruthy(args, 0);
    ReportToPlayer(args, [&](IScriptPlayer& player) { player.SetCanPause(flag); });
}

void BrowserWrapper::SetCanSkip(const Args& args)
{
    const bool flag = ArgTruthy(args, 0);
    ReportToPlayer(args, [&](IScriptPlayer& player) { player.SetCanSkip(flag); });
}

void BrowserWrapper::SetCanSetVolume(const Args& args)
{
    const bool flag = ArgTruthy(args, 0);
    ReportToPlayer(args, [&](IScriptPlayer& player) { player.SetCanSetVolume(flag); });
}

void BrowserWrapper::SetMode(const Args& args)
{
    const int32_t mode = ArgInt32(args, 0);
    ReportToPlayer(args, [&](IScriptPlayer& player) { player.ModeChange(mode); });
}

void BrowserWrapper::NotifyConfigChange(const Args& args)
{
    const uint32_t width = ArgUint32(args, 0);
    const uint32_t height = ArgUint32(args, 1);
    bool taken = false;
    ReportToPlayer(args, [&](IScriptPlayer& player) { taken = player.ConfigChange(width, height); });
    // False both when the player refused the size and when there is no player.
    args.GetReturnValue().Set(taken);
}

void BrowserWrapper::NotifyPlaybackEnded(const Args& args)
{
    // The end of playback is reported to the player as a quit request.
    ReportToPlayer(args, [](IScriptPlayer& player) { player.SignalQuit(); });
}

void BrowserWrapper::NotifyPlaybackPaused(const Args& args)
{
    ReportToPlayer(args, [](IScriptPlayer& player) { player.PlaybackPaused(); });
}

void BrowserWrapper::NotifyPlaybackResumed(const Args& args)
{
    ReportToPlayer(args, [](IScriptPlayer& player) { player.PlaybackResumed(); });
}

void BrowserWrapper::NotifyCurrentProgress(const Args& args)
{
    const uint32_t progress = ArgUint32(args, 0);
    ReportToPlayer(args, [&](IScriptPlayer& player) { player.PlayerProgress(progress); });
}

void BrowserWrapper::SetDuration(const Args& args)
{
    const uint32_t duration = ArgUint32(args, 0);
    ReportToPlayer(args, [&](IScriptPlayer& player) { player.SetDuration(duration); });
}

void BrowserWrapper::NotifyCurrentTime(const Args& args)
{
    const uint32_t time = ArgUint32(args, 0);
    ReportToPlayer(args, [&](IScriptPlayer& player) { player.PlayTime(time); });
}

void BrowserWrapper::GetParam(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string name = ArgText(args, 0);
    IScriptPlayer* player = PlayerOf(args);
    // Without a player the script gets an empty string, not undefined.
    ReturnText(args, player ? player->GetParam(name) : std::string());
}

void BrowserWrapper::GetCookie(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    IScriptPlayer* player = PlayerOf(args);
    ReturnText(args, player ? player->GetCookie() : std::string());
}

void BrowserWrapper::SetCookie(const Args& args)
{
    const std::string cookie = ArgText(args, 0);
    // The string the player's SetCookie returns is not handed back to the script.
    ReportToPlayer(args, [&](IScriptPlayer& player) { player.SetCookie(cookie); });
}

void BrowserWrapper::GetCurrentLocation(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    IScriptPlayer* player = PlayerOf(args);
    ReturnText(args, player ? player->GetURL() : std::string());
}

void BrowserWrapper::RunInBrowser(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string code = ArgText(args, 0);
    IScriptPlayer* player = PlayerOf(args);
    if (!player) {
        ReturnText(args, std::string());
        return;
    }
    // Made only after the player check, so only the page call itself waits. Its time is not
    // charged to this script call, and events the player raises meanwhile queue until this
    // function returns.
    BrowserWrapper::PageWait wait(*Current(args.GetIsolate()));
    ReturnText(args, player->RunInBrowser(code));
}

void BrowserWrapper::EnableExt(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    protocol::Event event;
    event.type = protocol::EventType::ExtOn;
    // The unsigned argument is stored as int32_t, so values above 2147483647 come out negative:
    // 4294967295 becomes -1.
    event.value = static_cast<int32_t>(ArgUint32(args, 0));
    event.first = EncodedArg(args, 1);
    event.last = EncodedArg(args, 2);
    SendRequest(args, event);
}

void BrowserWrapper::DisableExt(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    protocol::Event event;
    event.type = protocol::EventType::ExtOff;
    event.value = static_cast<int32_t>(ArgUint32(args, 0));
    // Only the id is set; first and last keep what a default Event holds.
    SendRequest(args, event);
}

void BrowserWrapper::ShowNotification(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    protocol::Event event;
    event.type = protocol::EventType::Notify;
    event.first = EncodedArg(args, 0);
    event.last = EncodedArg(args, 1);
    // Unlike EnableExt, the number comes third, after the two encoded texts.
    event.value = static_cast<int32_t>(ArgUint32(args, 2));
    SendRequest(args, event);
}

void BrowserWrapper::GetTextInput(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    protocol::Event event;
    event.type = protocol::EventType::GetText;
    event.first = EncodedArg(args, 0);
    event.last = ArgText(args, 1);
    SendRequest(args, event);
}

void BrowserWrapper::GetRenderBrowser(const Args& args)
{
    IScriptPlayer* player = PlayerOf(args);
    // No handle scope is needed: the return value is a bool, set without creating a handle.
    args.GetReturnValue().Set(player ? player->IsRenderBrowser() : false);
}

void BrowserWrapper::SetRenderBrowser(const Args& args)
{
    const bool on = ArgTruthy(args, 0);
    ReportToPlayer(args, [&](IScriptPlayer& player) { player.SetRenderBrowser(on); });
}
