// SPDX-License-Identifier: LGPL-2.1-or-later
// Fetching, deciphering, compiling and running control scripts.
#include "BrowserWrapper.h"

#include "ContextScope.h"
#include "EncryptedScript.h"
#include "IScriptPlayer.h"
#include "ScriptValues.h"
#include "UrlFetch.h"

#include <cstdio>

using script_values::NewString;

namespace {

v8::MaybeLocal<v8::Script> CompileWithOrigin(v8::Local<v8::Context> context, const std::string& source,
                                             const std::string& name)
{
    v8::Isolate* isolate = context->GetIsolate();
    // The origin carries the given name, so compile errors and stack traces of the script show its
    // URL or "evaluated code".
    v8::ScriptOrigin origin(isolate, NewString(isolate, name));
    return v8::Script::Compile(context, NewString(isolate, source), &origin);
}

url_fetch::Settings FetchSettings(IScriptPlayer* player, bool allowFile)
{
    url_fetch::Settings settings;
    if (player) {
        settings.cookieJar = player->GetCookieJar();
        const char* agent = player->GetUserAgent();
        // A null user agent becomes an empty string, because constructing a std::string from a
        // null pointer is undefined. With no player, the settings keep their defaults apart from
        // allowFile.
        settings.userAgent = agent ? agent : "";
    }
    settings.allowFile = allowFile;
    return settings;
}

// The script text of a body: deciphered when it carries the marker. An
// error text when the key it needs is not configured.
encrypted_script::Result ScriptText(const std::string& body)
{
    if (!encrypted_script::HasMarker(body))
        return {body, std::string()};
    // The keys are read from the environment on every load, so a changed variable applies to the
    // next script deciphered.
    return encrypted_script::Decipher(body, ScriptKeys::FromEnvironment());
}

// Marks a context that has run a control script the page named.
v8::Local<v8::Private> PageNamedScriptMark(v8::Isolate* isolate)
{
    // ForApi returns the same private symbol for the same name within an isolate. That makes the
    // mark set in InitPageNamedActions the one HoldsPageNamedScript reads.
    return v8::Private::ForApi(isolate, NewString(isolate, "kestu page-named script"));
}

bool HoldsPageNamedScript(v8::Local<v8::Context> context)
{
    v8::Local<v8::Value> mark;
    // A context that was never marked yields undefined here, which is not true, so it counts as
    // holding no page-named script.
    return context->Global()->GetPrivate(context, PageNamedScriptMark(context->GetIsolate())).ToLocal(&mark) &&
           mark->IsTrue();
}

} // namespace

std::string BrowserWrapper::GetStringURL(const std::string& url)
{
    PageWait wait(*this);
    // Control scripts are fetched with allowFile on, whereas the script's own getHttp turns it
    // off.
    return url_fetch::Fetch(url, FetchSettings(player, true));
}

bool BrowserWrapper::InitActions(const char* url)
{
    mainThread.Check();
    if (isolate && turns.Waiting()) {
        // The player asks while a call into the script waits for the page:
        // the script is loaded once that call has returned.
        const std::string later = url;
        // The URL is copied because the caller's pointer need not outlive the queued call. True is
        // returned for the queued load even though the script has not run yet.
        turns.RunOrQueue([this, later] { InitActions(later.c_str()); });
        return true;
    }
    std::fprintf(stderr, "about to eval script from: <%s>\n", url);
    if (!isolate)
        return false;
    const encrypted_script::Result script = ScriptText(GetStringURL(url));
    if (!script.error.empty()) {
        std::fprintf(stderr, "cannot decipher script <%s>: %s\n", url, script.error.c_str());
        return false;
    }
    // An empty unmarked body passes ScriptText unchanged and gives false here without compiling.
    if (script.script.empty())
        return false;
    return RunScript(script.script, url);
}

bool BrowserWrapper::InitPageNamedActions(const char* url)
{
    mainThread.Check();
    if (!isolate || !url_fetch::IsPageScriptLocationAllowed(url))
        return false;
    {
        // The mark is set before the load, so loadJS calls made by the script as it runs already
        // see it. It stays even when the load then fails or is queued.
        ContextScope scope(isolate, context);
        (void)scope.Context()->Global()->SetPrivate(scope.Context(), PageNamedScriptMark(isolate), v8::True(isolate));
    }
    return InitActions(url);
}

bool BrowserWrapper::RunScript(const std::string& source, const char* url)
{
    ContextScope scope(isolate, context);
    // The TryCatch covers both compiling and running, so neither lets an exception reach the
    // caller; failures only go to standard error.
    v8::TryCatch guard(isolate);
    v8::Local<v8::Script> compiled;
    if (!CompileWithOrigin(scope.Context(), source, url).ToLocal(&compiled)) {
        std::fprintf(stderr, "failed to compile <%s>\n", url);
        return false;
    }
    // The ScriptCall is made after compiling, so it spans only the run.
    ScriptCall call(*this, std::string("script ") + url);
    if (compiled->Run(scope.Context()).IsEmpty()) {
        const std::string error = guard.HasCaught() ? script_values::Text(isolate, guard.Exception()) : "";
        std::fprintf(stderr, "error executing script %s: %s\n", url, error.c_str());
        return false;
    }
    std::fprintf(stderr, "successfully evaluated script from %s\n", url);
    return true;
}

std::string BrowserWrapper::EvaluateString(const std::string& source)
{
    mainThread.Check();
    if (!isolate)
        return std::string();
    ContextScope scope(isolate, context);
    v8::TryCatch guard(isolate);
    v8::Local<v8::Script> compiled;
    v8::Local<v8::Value> result;
    ScriptCall call(*this, "evaluated code");
    // An empty string stands alike for a compile error, a thrown exception, an undefined result
    // and a result whose text is empty.
    if (!CompileWithOrigin(scope.Context(), source, "evaluated code").ToLocal(&compiled) ||
        !compiled->Run(scope.Context()).ToLocal(&result) || result->IsUndefined())
        return std::string();
    return script_values::Text(isolate, result);
}

void BrowserWrapper::LoadJS(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string url = script_values::ArgText(args, 0);
    // Once a page has named a control script, loadJS in that context takes only locations that
    // IsPageScriptLocationAllowed accepts. Otherwise any URL reaches InitActions.
    if (HoldsPageNamedScript(args.GetIsolate()->GetCurrentContext()) && !url_fetch::IsPageScriptLocationAllowed(url)) {
        std::fprintf(stderr, "kestu.loadJS <%s> refused: a page named a control script, so only http and https are loaded\n",
                     url.c_str());
        args.GetReturnValue().Set(false);
        return;
    }
    // The result is InitActions' own, so it is true also when the load is queued behind a waiting
    // call.
    args.GetReturnValue().Set(Current(args.GetIsolate())->InitActions(url.c_str()));
}

void BrowserWrapper::GetHttp(const Args& args)
{
    v8::Isolate* isolate = args.GetIsolate();
    v8::HandleScope handles(isolate);
    BrowserWrapper* host = Current(isolate);
    const std::string url = script_values::ArgText(args, 0);
    PageWait wait(*host);
    const std::string body = url_fetch::Fetch(url, FetchSettings(host->player, false));
    args.GetReturnValue().Set(NewString(isolate, body));
}
