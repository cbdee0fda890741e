// SPDX-License-Identifier: LGPL-2.1-or-later
// The names a control script sees, in the order they are installed.
#include "BrowserWrapper.h"

#include "ScriptValues.h"

using script_values::NewString;

namespace {

// Describes one script-visible function: the name it gets on its target and the native callback
// behind it.
struct FunctionEntry {
    const char* name;
    v8::FunctionCallback callback;
};

// Describes one native property of widget objects, read and written through the getter and setter.
struct AccessorEntry {
    const char* name;
    v8::AccessorGetterCallback getter;
    v8::AccessorSetterCallback setter;
};

using BW = BrowserWrapper;
// Typed as a FunctionCallback, this pointer picks the GetPlatform that fits that signature;
// BuildTemplates also calls a GetPlatform with no arguments. FWPlatform and kestu.getPlatform both
// use this pointer.
const v8::FunctionCallback kScriptGetPlatform = &BW::GetPlatform;

// These are installed on the global object. The cancel names are aliases for one callback, and
// timeouts and intervals take ids from one counter, so any of the five names cancels either kind.
const FunctionEntry kGlobalFunctions[] = {
    {"alert", BW::Alert},
    {"setTimeout", BW::SetTimeout},
    {"setInterval", BW::SetInterval},
    {"cancelTimeout", BW::CancelTimeout},
    {"cancelTimer", BW::CancelTimeout},
    {"clearTimeout", BW::CancelTimeout},
    {"cancelInterval", BW::CancelTimeout},
    {"clearInterval", BW::CancelTimeout},
    {"FWRunInBrowser", BW::RunInBrowser},
    {"FWPlatform", kScriptGetPlatform},
};

// Methods of the kestu object. log is the same callback as the global alert, and runInBrowser is
// the same as FWRunInBrowser and browser.execute.
const FunctionEntry kKestuFunctions[] = {
    {"getVersion", BW::GetApiVersion},
    {"log", BW::Alert},
    {"enableLog", BW::EnableLog},
    {"setCanPause", BW::SetCanPause},
    {"setCanSkip", BW::SetCanSkip},
    {"setMode", BW::SetMode},
    {"setCanSetVolume", BW::SetCanSetVolume},
    {"notifyConfigChange", BW::NotifyConfigChange},
    {"getWidgets", BW::GetWidgets},
    {"getActiveWidget", BW::GetActiveWidget},
    {"setDefaultCrop", BW::SetDefaultCrop},
    {"runInBrowser", BW::RunInBrowser},
    {"setDuration", BW::SetDuration},
    {"notifyCurrentTime", BW::NotifyCurrentTime},
    {"notifyPlaybackEnded", BW::NotifyPlaybackEnded},
    {"notifyCurrentProgress", BW::NotifyCurrentProgress},
    {"notifyPlaybackPaused", BW::NotifyPlaybackPaused},
    {"notifyPlaybackResumed", BW::NotifyPlaybackResumed},
    {"getHttp", BW::GetHttp},
    {"getCurrentLocation", BW::GetCurrentLocation},
    {"getParam", BW::GetParam},
    {"getPlatform", kScriptGetPlatform},
    {"getCookie", BW::GetCookie},
    {"setCookie", BW::SetCookie},
    {"loadJS", BW::LoadJS},
    {"enableExt", BW::EnableExt},
    {"disableExt", BW::DisableExt},
    {"showNotification", BW::ShowNotification},
    {"getTextInput", BW::GetTextInput},
};

// Integer constants on kestu, set as plain values.
const std::pair<const char*, int> kKestuConstants[] = {
    {"NORMAL_MODE", 0},
    {"BROWSER_MODE", 1},
};

// Methods of the browser object. Its setCookie is a different callback from kestu.setCookie, and
// its mouse and key methods differ from the widget methods of the same names.
const FunctionEntry kBrowserFunctions[] = {
    {"execute", BW::RunInBrowser},
    {"navigate", BW::BrowserNavigate},
    {"mouseMove", BW::BrowserMouseMove},
    {"click", BW::BrowserClick},
    {"mouseDown", BW::BrowserMouseDown},
    {"mouseUp", BW::BrowserMouseUp},
    {"keyPress", BW::BrowserKeyPress},
    {"keyUp", BW::BrowserKeyUp},
    {"keyDown", BW::BrowserKeyDown},
    {"focus", BW::BrowserFocus},
    {"resize", BW::BrowserResize},
    {"setCookie", BW::BrowserSetCookie},
    {"getLocation", BW::BrowserGetLocation},
    {"mouseWheelLeft", BW::BrowserWheelScrollLeft},
    {"mouseWheelRight", BW::BrowserWheelScrollRight},
    {"mouseWheelPageLeft", BW::BrowserWheelPageLeft},
    {"mouseWheelPageRight", BW::BrowserWheelPageRight},
    {"mouseWheelUp", BW::BrowserWheelScrollUp},
    {"mouseWheelDown", BW::BrowserWheelScrollDown},
    {"mouseWheelPageUp", BW::BrowserWheelPageUp},
    {"mouseWheelPageDown", BW::BrowserWheelPageDown},
    {"setConfigInt", BW::BrowserSetConfigInt},
    {"setConfigBool", BW::BrowserSetConfigBool},
    {"setConfigChar", BW::BrowserSetConfigChar},
    {"getMeta", BW::BrowserGetMeta},
    {"reload", BW::BrowserReload},
    {"invalidate", BW::BrowserInvalidate},
};

// Keys without a character, numbered from the first value above the Unicode
// code-point range.
constexpr int kFirstSpecialKey = 0x110000;
// Codes follow table order from kFirstSpecialKey. KEY_BACKSPACE is 0x110000, KEY_TAB is 0x110001,
// and KEY_META, the 34th, is 0x110021. A key inserted in the middle renumbers every key after it.
const char* const kSpecialKeys[] = {
    "KEY_BACKSPACE", "KEY_TAB",    "KEY_RETURN", "KEY_SHIFT",    "KEY_CONTROL",   "KEY_ALT",    "KEY_CAPSLOCK",
    "KEY_ESCAPE",    "KEY_SPACE",  "KEY_PAGEUP", "KEY_PAGEDOWN", "KEY_END",       "KEY_HOME",   "KEY_LEFT",
    "KEY_UP",        "KEY_RIGHT",  "KEY_DOWN",   "KEY_INSERT",   "KEY_DELETE",    "KEY_F1",     "KEY_F2",
    "KEY_F3",        "KEY_F4",     "KEY_F5",     "KEY_F6",       "KEY_F7",        "KEY_F8",     "KEY_F9",
    "KEY_F10",       "KEY_F11",    "KEY_F12",    "KEY_NUMLOCK",  "KEY_SCROLLLOCK", "KEY_META",
};
// The assert pins the count, so adding or removing a key also needs an edit here.
static_assert(sizeof kSpecialKeys / sizeof *kSpecialKeys == 34, "special keys");

// All four share one getter and setter, and V8 passes each the property name it was reached
// through.
const AccessorEntry kWidgetAccessors[] = {
    {"actualWidth", BW::GetWidgetProperty, BW::SetWidgetProperty},
    {"actualHeight", BW::GetWidgetProperty, BW::SetWidgetProperty},
    {"actualX", BW::GetWidgetProperty, BW::SetWidgetProperty},
    {"actualY", BW::GetWidgetProperty, BW::SetWidgetProperty},
};

// Methods of every widget object made from the widget template.
const FunctionEntry kWidgetFunctions[] = {
    {"setActive", BW::SetActive},
    {"setCrop", BW::SetCrop},
    {"isActive", BW::IsActive},
    {"isVisible", BW::IsVisible},
    {"getAttribute", BW::GetAttribute},
    {"hasAttribute", BW::HasAttribute},
    {"getTagName", BW::GetTagName},
    {"getPixel", BW::GetPixel},
    {"getPixelData", BW::GetPixelData},
    {"getZIndex", BW::GetZIndex},
    {"isFullScreen", BW::IsFullScreen},
    {"setUseRealWindow", BW::SetUseRealWindow},
    {"mouseDown", BW::MouseDown},
    {"mouseUp", BW::MouseUp},
    {"click", BW::Click},
    {"resize", BW::Resize},
    {"mouseMove", BW::MouseMove},
    {"keyDown", BW::KeyDown},
    {"keyUp", BW::KeyUp},
    {"focus", BW::Focus},
    {"enableRender", BW::WidgetEnableRender},
    {"isRenderEnabled", BW::WidgetIsRenderEnabled},
};

// N is deduced from the array, so each table is installed whole without a separate count.
template <size_t N>
void InstallFunctions(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> target, const FunctionEntry (&entries)[N])
{
    // Each entry gets its own FunctionTemplate, so aliases in a table become distinct function
    // objects that share a callback.
    for (const FunctionEntry& entry : entries)
        target->Set(NewString(isolate, entry.name), v8::FunctionTemplate::New(isolate, entry.callback));
}

// V8 gives an instance the template's native accessors in the reverse order
// of their installation; installing them last to first keeps the table's.
template <size_t N>
void InstallAccessors(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> target, const AccessorEntry (&entries)[N])
{
    // i-- > 0 tests before decrementing, so the unsigned index runs from N-1 down to 0 without
    // wrapping. For four entries it takes 3, 2, 1, 0.
    for (size_t i = N; i-- > 0;)
        target->SetAccessor(NewString(isolate, entries[i].name), entries[i].getter, entries[i].setter);
}

void InstallInteger(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> target, const char* name, int value)
{
    // This sets a data property on the template, so every object made from it gets the value.
    target->Set(NewString(isolate, name), v8::Integer::New(isolate, value));
}

} // namespace

void BrowserWrapper::BuildTemplates(v8::Local<v8::ObjectTemplate> global)
{
    // Widget objects come from this function template's instance template, so the fields,
    // accessors and methods below are on every one of them.
    v8::Local<v8::FunctionTemplate> widget = v8::FunctionTemplate::New(isolate);
    v8::Local<v8::ObjectTemplate> widgetObject = widget->InstanceTemplate();
    // Each widget instance gets kWidgetFieldCount internal fields for native data, a count fixed
    // before any instance exists.
    widgetObject->SetInternalFieldCount(kWidgetFieldCount);
    InstallAccessors(isolate, widgetObject, kWidgetAccessors);
    InstallFunctions(isolate, widgetObject, kWidgetFunctions);
    // The Global handle keeps the widget template after this call's local handles are gone.
    widgetTemplate.Reset(isolate, widget);

    v8::Local<v8::ObjectTemplate> kestu = v8::ObjectTemplate::New(isolate);
    InstallFunctions(isolate, kestu, kKestuFunctions);
    for (const auto& constant : kKestuConstants)
        InstallInteger(isolate, kestu, constant.first, constant.second);

    v8::Local<v8::ObjectTemplate> browser = v8::ObjectTemplate::New(isolate);
    InstallFunctions(isolate, browser, kBrowserFunctions);
    int code = kFirstSpecialKey;
    for (const char* key : kSpecialKeys)
        InstallInteger(isolate, browser, key, code++);

    // A property with getter and setter functions: assigning it reaches the
    // player and never turns it into a plain value.
    kestu->SetAccessorProperty(NewString(isolate, "renderBrowser"),
                               v8::FunctionTemplate::New(isolate, GetRenderBrowser),
                               v8::FunctionTemplate::New(isolate, SetRenderBrowser), v8::None);
    // Read when the document has loaded: true captures a video from the
    // page's painting, with what the page draws over it.
    kestu->Set(NewString(isolate, "captureVideoFromPage"), v8::False(isolate));

    InstallFunctions(isolate, global, kGlobalFunctions);
    // platform is a plain string fixed when the templates are built, while FWPlatform is a
    // function that runs GetPlatform at each call.
    global->Set(NewString(isolate, "platform"), NewString(isolate, GetPlatform()));
    // A template set as a value gives each object made from the global template its own kestu
    // object built from it.
    global->Set(NewString(isolate, "kestu"), kestu);
    global->Set(NewString(isolate, "browser"), browser);
}
