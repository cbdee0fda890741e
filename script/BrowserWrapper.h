// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ScriptTimers.h"
#include "ScriptTurns.h"
#include "ScriptWatchdog.h"
#include "ThreadAffinity.h"

#include <memory>

#include <v8.h>

#include <string>

class IScriptPlayer;
class KestuWindow;

// The control-script host: one V8 context for the life of the player, with
// the objects "kestu" (the player), "browser" (the page) and widget objects
// (plug-in windows). Every control script runs in this one context; the
// player raises its events there and runs its timers.
//
// Thread: the one that makes it, the player's main thread, where the script
// functions run too; loading, events and timer passes check it, and every
// call into the script does (ScriptTurns). Only its watchdog's thread
// (ScriptWatchdog) reaches into the isolate from elsewhere.
class BrowserWrapper {
public:
    using Args = v8::FunctionCallbackInfo<v8::Value>;

    BrowserWrapper();
    virtual ~BrowserWrapper();
    BrowserWrapper(const BrowserWrapper&) = delete;
    BrowserWrapper& operator=(const BrowserWrapper&) = delete;

    // Builds the context and, when source is given, loads it as the control
    // script. Always true.
    bool Init(const char* source);
    void DeInit();
    // The player the script functions report to; none by default.
    void SetPlayer(IScriptPlayer* player);
    IScriptPlayer* GetPlayer() const;

    // Loading.
    bool InitActions(const char* url);
    // A control script the page named: from then on the context may hold the
    // page's code, and kestu.loadJS loads only over http(s).
    bool InitPageNamedActions(const char* url);
    std::string GetStringURL(const std::string& url);
    std::string EvaluateString(const std::string& source);

    // Configuration properties of the "kestu" object.
    std::string GetStringKestuProp(const char* name, const std::string& defaultValue);
    // Whether the script set the property at all.
    bool HasKestuProp(const char* name);
    int GetIntKestuProp(const char* name, int defaultValue);
    bool GetBoolKestuProp(const char* name, bool defaultValue);

    static const char* GetPlatform();
    // The current global "kestu" ("browser"); empty when it is not an object.
    static v8::Local<v8::Object> GetKestuObject(v8::Local<v8::Context> context);
    static v8::Local<v8::Object> GetBrowserObject(v8::Local<v8::Context> context);
    v8::Local<v8::Object> WrapKestuWindow(KestuWindow* window);

    // Events.
    void JSInitialize();
    void JSClose();
    void JSDocumentLoading();
    void JSDocumentLoaded();
    void JSNotifyURL(const char* url);
    void JSPreCreateWindow(KestuWindow* window);
    void JSNewWindow(KestuWindow* window);
    void JSSetFullScreen(KestuWindow* window);
    void JSPlay();
    void JSPause();
    void JSStep(bool back);
    void JSBigStep(bool back);
    void JSLeft();
    void JSRight();
    void JSUp();
    void JSDown();
    void JSEnter();
    void JSBack();
    void JSVolume(int volume);
    void JSActivateExt(int id);
    void JSActivateKeyboardCallback(const std::string& name, const std::string& text, bool confirmed);
    std::string RewriteSrc(const std::string& src);
    // Whether the control script handles the event itself: kestu[handler]
    // is a function.
    bool HasHandler(const char* handler);

    // Timers.
    int GetTimerId();
    void ExpireTimers();

    // Global functions.
    static void Alert(const Args& args);
    static void SetTimeout(const Args& args);
    static void SetInterval(const Args& args);
    static void CancelTimeout(const Args& args);
    static void RunInBrowser(const Args& args);
    static void GetPlatform(const Args& args);

    // "kestu" functions.
    static void GetApiVersion(const Args& args);
    static void EnableLog(const Args& args);
    static void SetCanPause(const Args& args);
    static void SetCanSkip(const Args& args);
    static void SetMode(const Args& args);
    static void SetCanSetVolume(const Args& args);
    static void NotifyConfigChange(const Args& args);
    static void GetWidgets(const Args& args);
    static void GetActiveWidget(const Args& args);
    static void SetDefaultCrop(const Args& args);
    static void SetDuration(const Args& args);
    static void NotifyCurrentTime(const Args& args);
    static void NotifyPlaybackEnded(const Args& args);
    static void NotifyCurrentProgress(const Args& args);
    static void NotifyPlaybackPaused(const Args& args);
    static void NotifyPlaybackResumed(const Args& args);
    static void GetHttp(const Args& args);
    static void GetCurrentLocation(const Args& args);
    static void GetParam(const Args& args);
    static void GetCookie(const Args& args);
    static void SetCookie(const Args& args);
    static void LoadJS(const Args& args);
    static void EnableExt(const Args& args);
    static void DisableExt(const Args& args);
    static void ShowNotification(const Args& args);
    static void GetTextInput(const Args& args);
    // Getter and setter of "renderBrowser" (the setter takes the value).
    static void GetRenderBrowser(const Args& args);
    static void SetRenderBrowser(const Args& args);

    // "browser" functions.
    static void BrowserNavigate(const Args& args);
    static void BrowserMouseMove(const Args& args);
    static void BrowserClick(const Args& args);
    static void BrowserMouseDown(const Args& args);
    static void BrowserMouseUp(const Args& args);
    static void BrowserKeyPress(const Args& args);
    static void BrowserKeyUp(const Args& args);
    static void BrowserKeyDown(const Args& args);
    static void BrowserFocus(const Args& args);
    static void BrowserResize(const Args& args);
    static void BrowserSetCookie(const Args& args);
    static void BrowserGetLocation(const Args& args);
    static void BrowserWheelScrollLeft(const Args& args);
    static void BrowserWheelScrollRight(const Args& args);
    static void BrowserWheelPageLeft(const Args& args);
    static void BrowserWheelPageRight(const Args& args);
    static void BrowserWheelScrollUp(const Args& args);
    static void BrowserWheelScrollDown(const Args& args);
    static void BrowserWheelPageUp(const Args& args);
    static void BrowserWheelPageDown(const Args& args);
    static void BrowserSetConfigInt(const Args& args);
    static void BrowserSetConfigBool(const Args& args);
    static void BrowserSetConfigChar(const Args& args);
    static void BrowserGetMeta(const Args& args);
    static void BrowserReload(const Args& args);
    static void BrowserInvalidate(const Args& args);

    // Widget functions.
    static void SetActive(const Args& args);
    static void SetCrop(const Args& args);
    static void IsActive(const Args& args);
    static void IsVisible(const Args& args);
    static void GetAttribute(const Args& args);
    static void HasAttribute(const Args& args);
    static void GetTagName(const Args& args);
    static void GetPixel(const Args& args);
    static void GetPixelData(const Args& args);
    static void GetZIndex(const Args& args);
    static void IsFullScreen(const Args& args);
    static void SetUseRealWindow(const Args& args);
    static void MouseDown(const Args& args);
    static void MouseUp(const Args& args);
    static void Click(const Args& args);
    static void Resize(const Args& args);
    static void MouseMove(const Args& args);
    static void KeyDown(const Args& args);
    static void KeyUp(const Args& args);
    static void Focus(const Args& args);
    static void WidgetEnableRender(const Args& args);
    static void WidgetIsRenderEnabled(const Args& args);
    static void GetWidgetProperty(v8::Local<v8::String> name, const v8::PropertyCallbackInfo<v8::Value>& info);
    static void SetWidgetProperty(v8::Local<v8::String> name, v8::Local<v8::Value> value,
                                  const v8::PropertyCallbackInfo<void>& info);

    // The live window of a widget object; null for anything else.
    static KestuWindow* WidgetWindow(v8::Isolate* isolate, v8::Local<v8::Object> receiver);
    static KestuWindow* WidgetWindow(const Args& args);

    // A script function waits for the page or the network for as long as
    // this lives: its time does not count against the call, and what the
    // player raises meanwhile waits for the call to return.
    class PageWait {
    public:
        explicit PageWait(BrowserWrapper& host);
        PageWait(const PageWait&) = delete;
        PageWait& operator=(const PageWait&) = delete;

    private:
        ScriptTurns::Wait wait;
        ScriptWatchdog::Pause pause;
    };

    // The host whose context is running the current script function.
    static BrowserWrapper* Current(v8::Isolate* isolate);
    v8::Isolate* GetIsolate() const { return isolate; }
    v8::Local<v8::Context> GetContext() const;

private:
    // Internal fields of a widget object: the window's address and the
    // window's lifetime token, so that a window that is gone is noticed.
    static constexpr int kWidgetFieldCount = 2;

    // One call into the script: watched for its time; what the player raises
    // while it waits runs after it.
    class ScriptCall {
    public:
        ScriptCall(BrowserWrapper& host, const std::string& what);

    private:
        ScriptTurns::Call call;
        ScriptWatchdog::Watch watch;
    };

    void BuildTemplates(v8::Local<v8::ObjectTemplate> global);
    // Prints what a call into the script threw, with the place it was thrown.
    void ReportException(const std::string& what, const v8::TryCatch& guard);
    // Calls kestu[handler] with kestu as "this"; an exception is reported.
    void RaiseEvent(const char* handler, int argc = 0, v8::Local<v8::Value>* argv = nullptr);
    // Raises the event once the call that waits has returned.
    void QueueEvent(const char* handler, int argc, v8::Local<v8::Value>* argv);
    void RaisePlainEvent(const char* handler);
    void RaiseWindowEvent(const char* handler, KestuWindow* window);
    void RaiseIntEvent(const char* handler, int value);
    // kestu[name], or nothing when kestu is not an object or lacks it.
    v8::MaybeLocal<v8::Value> KestuProperty(v8::Local<v8::Context> context, const char* name);
    // kestu[name] converted, or the default when it is missing.
    template <typename T, typename Convert>
    T ReadKestuProp(const char* name, T defaultValue, Convert convert);
    bool RunScript(const std::string& source, const char* url);
    void RunDueTimers();
    void AddTimer(const Args& args, bool repeating);
    void CallTimer(v8::Local<v8::Context> context, const ScriptTimers::Item& item);

    const ThreadAffinity mainThread;
    v8::Isolate* isolate = nullptr;
    // Stops a call into the script that runs too long.
    std::unique_ptr<ScriptWatchdog> watchdog;
    v8::Global<v8::Context> context;
    v8::Global<v8::FunctionTemplate> widgetTemplate;
    bool logEnabled = false;
    ScriptTimers timers;
    ScriptTurns turns;
    // A timer pass waits in the queue of turns.
    bool timerPassQueued = false;
    IScriptPlayer* player = nullptr;
};
