// SPDX-License-Identifier: LGPL-2.1-or-later
// Widget objects: the script's view of one plug-in window, and the "kestu"
// functions that find windows.
#include "BrowserWrapper.h"

#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "ScriptValues.h"
#include "WindowLifetimes.h"

#include <cstring>

using script_values::ArgFlagDefaultTrue;
using script_values::ArgText;
using script_values::ArgUint32;
using script_values::NewString;

namespace {

// These are the internal field slots of a widget: the window's address and its serial. The widget
// template must give its instances at least two.
constexpr int kWindowField = 0;
constexpr int kSerialField = 1;

// An own data property, whatever setters the script put on the prototypes.
void SetInteger(v8::Local<v8::Context> context, v8::Local<v8::Object> object, const char* name, int value)
{
    v8::Isolate* isolate = context->GetIsolate();
    // CreateDataProperty defines the property directly, so no accessor on a prototype runs. Its
    // failure is ignored by the discarded IsNothing().
    object->CreateDataProperty(context, NewString(isolate, name), v8::Integer::New(isolate, value)).IsNothing();
}

int ArgInt(const BrowserWrapper::Args& args, int i)
{
    // ArgUint32's value is cast to int, so an argument of 4294967295 arrives as -1.
    return static_cast<int>(ArgUint32(args, i));
}

} // namespace

// A widget for a null window gets no fields and no geometry, so every method treats it as
// window-less. x, y, width and height are copied once here, while the actual* properties read the
// window live.
v8::Local<v8::Object> BrowserWrapper::WrapKestuWindow(KestuWindow* window)
{
    v8::EscapableHandleScope handles(isolate);
    v8::Local<v8::Context> current = context.Get(isolate);
    v8::Local<v8::Object> widget;
    // An empty handle, returned when instantiation fails, is skipped by GetWidgets and
    // GetActiveWidget.
    if (!widgetTemplate.Get(isolate)->InstanceTemplate()->NewInstance(current).ToLocal(&widget))
        return v8::Local<v8::Object>();
    if (window) {
        SetInteger(current, widget, "height", window->GetHeight());
        SetInteger(current, widget, "width", window->GetWidth());
        SetInteger(current, widget, "x", window->GetX());
        SetInteger(current, widget, "y", window->GetY());
        widget->SetInternalField(kWindowField, v8::External::New(isolate, window));
        // The serial is kept as a double, which holds it exactly up to 2^53. WidgetWindow compares
        // it with the window's serial at call time.
        widget->SetInternalField(kSerialField,
                                 v8::Number::New(isolate, static_cast<double>(window_lifetimes::SerialOf(window))));
    }
    return handles.Escape(widget);
}

// The live window behind a receiver: none for an object that is not a
// widget, a widget without a window, or one whose window is gone.
KestuWindow* BrowserWrapper::WidgetWindow(v8::Isolate* isolate, v8::Local<v8::Object> receiver)
{
    BrowserWrapper* host = Current(isolate);
    // HasInstance rejects any object not made from widgetTemplate, so internal fields are read
    // only from widgets.
    if (receiver.IsEmpty() || !host->widgetTemplate.Get(isolate)->HasInstance(receiver))
        return nullptr;
    v8::Local<v8::Value> address = receiver->GetInternalField(kWindowField);
    v8::Local<v8::Value> serial = receiver->GetInternalField(kSerialField);
    // A widget made for a null window has its fields left undefined, which fails these checks.
    if (!address->IsExternal() || !serial->IsNumber())
        return nullptr;
    auto* window = static_cast<KestuWindow*>(address.As<v8::External>()->Value());
    const uint64_t liveSerial = window_lifetimes::SerialOf(window);
    // A live serial of 0 is taken as not live. A nonzero serial that differs from the stored one
    // means the address no longer belongs to the window this widget was made for, so a stale
    // widget gets no window.
    return liveSerial != 0 && static_cast<double>(liveSerial) == serial.As<v8::Number>()->Value() ? window : nullptr;
}

KestuWindow* BrowserWrapper::WidgetWindow(const Args& args)
{
    return WidgetWindow(args.GetIsolate(), args.This());
}

void BrowserWrapper::GetWidgetProperty(v8::Local<v8::String> name, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    KestuWindow* window = WidgetWindow(info.GetIsolate(), info.Holder());
    // For a widget without a live window the return value stays unset and the property reads as
    // undefined.
    if (!window)
        return;
    const std::string property = script_values::Text(info.GetIsolate(), name);
    const std::pair<const char*, int (KestuWindow::*)() const> readers[] = {
        {"actualWidth", &KestuWindow::GetWidth},
        {"actualHeight", &KestuWindow::GetHeight},
        {"actualX", &KestuWindow::GetX},
        {"actualY", &KestuWindow::GetY},
    };
    // Names other than these four leave the return value unset.
    for (const auto& reader : readers) {
        if (property == reader.first)
            info.GetReturnValue().Set((window->*reader.second)());
    }
}

// Assignments to widget properties are dropped without effect.
void BrowserWrapper::SetWidgetProperty(v8::Local<v8::String>, v8::Local<v8::Value>,
                                       const v8::PropertyCallbackInfo<void>&)
{
}

void BrowserWrapper::GetWidgets(const Args& args)
{
    v8::Isolate* isolate = args.GetIsolate();
    v8::HandleScope handles(isolate);
    BrowserWrapper* host = Current(isolate);
    const std::vector<KestuWindow*> windows = KestuWindowManager::GetInstance()->GetWindows();
    v8::Local<v8::Context> current = isolate->GetCurrentContext();
    // The array is sized to the window count and keeps each widget at its window's index. A failed
    // wrap leaves a hole rather than shifting the rest.
    v8::Local<v8::Array> widgets = v8::Array::New(isolate, static_cast<int>(windows.size()));
    for (size_t i = 0; i < windows.size(); ++i) {
        v8::Local<v8::Object> widget = host->WrapKestuWindow(windows[i]);
        if (!widget.IsEmpty())
            widgets->CreateDataProperty(current, static_cast<uint32_t>(i), widget).IsNothing();
    }
    args.GetReturnValue().Set(widgets);
}

void BrowserWrapper::GetActiveWidget(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    KestuWindow* active = KestuWindowManager::GetInstance()->GetActiveWindow();
    v8::Local<v8::Object> widget;
    if (active)
        widget = Current(args.GetIsolate())->WrapKestuWindow(active);
    // With no active window, or a failed wrap, the call returns undefined.
    if (!widget.IsEmpty())
        args.GetReturnValue().Set(widget);
}

void BrowserWrapper::SetDefaultCrop(const Args& args)
{
    const int left = ArgInt(args, 0), top = ArgInt(args, 1), right = ArgInt(args, 2), bottom = ArgInt(args, 3);
    KestuWindowManager::GetInstance()->SetDefaultCrop(left, top, right, bottom);
}

void BrowserWrapper::SetActive(const Args& args)
{
    const bool on = ArgFlagDefaultTrue(args);
    if (KestuWindow* window = WidgetWindow(args))
        window->SetActive(on);
}

void BrowserWrapper::SetCrop(const Args& args)
{
    // Arguments are converted before the window is looked up, and are dropped when the receiver
    // has no live window.
    const int left = ArgInt(args, 0), top = ArgInt(args, 1), right = ArgInt(args, 2), bottom = ArgInt(args, 3);
    if (KestuWindow* window = WidgetWindow(args))
        window->SetCrop(left, top, right, bottom);
}

void BrowserWrapper::IsActive(const Args& args)
{
    KestuWindow* window = WidgetWindow(args);
    args.GetReturnValue().Set(window ? window->IsActive() : false);
}

void BrowserWrapper::IsVisible(const Args& args)
{
    KestuWindow* window = WidgetWindow(args);
    args.GetReturnValue().Set(window ? window->IsVisible() : false);
}

void BrowserWrapper::GetAttribute(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string name = ArgText(args, 0);
    KestuWindow* window = WidgetWindow(args);
    // Without a live window the result is an empty string.
    args.GetReturnValue().Set(NewString(args.GetIsolate(), window ? window->GetAttribute(name) : ""));
}

void BrowserWrapper::HasAttribute(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string name = ArgText(args, 0);
    KestuWindow* window = WidgetWindow(args);
    args.GetReturnValue().Set(window ? window->HasAttribute(name) : false);
}

void BrowserWrapper::GetTagName(const Args& args)
{
    KestuWindow* window = WidgetWindow(args);
    args.GetReturnValue().Set(NewString(args.GetIsolate(), window ? window->GetTagName() : ""));
}

namespace {

uint32_t PixelWord(KestuWindow* window, const BrowserWrapper::Args& args)
{
    const int x = ArgInt(args, 0), y = ArgInt(args, 1);
    // Both coordinates are converted before the null check, and a missing window gives the word 0.
    return window ? window->GetPixel(x, y) : 0;
}

} // namespace

void BrowserWrapper::GetPixel(const Args& args)
{
    // The 32-bit word is returned as a signed integer, so words with the top bit set are negative:
    // 0xFF102030 reads as -15720400.
    args.GetReturnValue().Set(static_cast<int32_t>(PixelWord(WidgetWindow(args), args)));
}

void BrowserWrapper::GetPixelData(const Args& args)
{
    v8::Isolate* isolate = args.GetIsolate();
    v8::HandleScope handles(isolate);
    const uint32_t word = PixelWord(WidgetWindow(args), args);
    v8::Local<v8::Context> current = isolate->GetCurrentContext();
    v8::Local<v8::Object> pixel = v8::Object::New(isolate);
    // The word is split as alpha, red, green and blue from the high byte down: 0xFF102030 gives a
    // 255, r 16, g 32, b 48. Without a window all four are 0.
    SetInteger(current, pixel, "a", static_cast<int>(word >> 24));
    SetInteger(current, pixel, "r", static_cast<int>((word >> 16) & 0xFF));
    SetInteger(current, pixel, "g", static_cast<int>((word >> 8) & 0xFF));
    SetInteger(current, pixel, "b", static_cast<int>(word & 0xFF));
    args.GetReturnValue().Set(pixel);
}

void BrowserWrapper::GetZIndex(const Args& args)
{
    KestuWindow* window = WidgetWindow(args);
    // Without a live window the z index reads as 0.
    args.GetReturnValue().Set(window ? window->GetZOrder() : 0);
}

void BrowserWrapper::IsFullScreen(const Args& args)
{
    KestuWindow* window = WidgetWindow(args);
    args.GetReturnValue().Set(window ? window->IsFullScreen() : false);
}

void BrowserWrapper::SetUseRealWindow(const Args& args)
{
    const bool on = ArgFlagDefaultTrue(args);
    if (KestuWindow* window = WidgetWindow(args))
        window->SetUseRealWindow(on);
}

namespace {

// Runs a window operation that takes two converted integers.
void WithPoint(const BrowserWrapper::Args& args, void (KestuWindow::*operation)(int, int))
{
    // Both values are converted first; the operation is skipped when the receiver has no live
    // window.
    const int first = ArgInt(args, 0), second = ArgInt(args, 1);
    if (KestuWindow* window = BrowserWrapper::WidgetWindow(args))
        (window->*operation)(first, second);
}

void WithCode(const BrowserWrapper::Args& args, void (KestuWindow::*operation)(int))
{
    const int code = ArgInt(args, 0);
    if (KestuWindow* window = BrowserWrapper::WidgetWindow(args))
        (window->*operation)(code);
}

} // namespace

void BrowserWrapper::MouseDown(const Args& args) { WithPoint(args, &KestuWindow::MouseDown); }
void BrowserWrapper::MouseUp(const Args& args) { WithPoint(args, &KestuWindow::MouseUp); }
void BrowserWrapper::Click(const Args& args) { WithPoint(args, &KestuWindow::MouseClick); }
void BrowserWrapper::MouseMove(const Args& args) { WithPoint(args, &KestuWindow::MouseMove); }
void BrowserWrapper::Resize(const Args& args)
{
    // The cast picks the Resize member that takes two ints, the form WithPoint expects.
    WithPoint(args, static_cast<void (KestuWindow::*)(int, int)>(&KestuWindow::Resize));
}
void BrowserWrapper::KeyDown(const Args& args) { WithCode(args, &KestuWindow::KeyDown); }
void BrowserWrapper::KeyUp(const Args& args) { WithCode(args, &KestuWindow::KeyUp); }

void BrowserWrapper::Focus(const Args& args)
{
    const bool on = ArgFlagDefaultTrue(args);
    if (KestuWindow* window = WidgetWindow(args))
        window->SetFocus(on);
}

void BrowserWrapper::WidgetEnableRender(const Args& args)
{
    const bool on = ArgFlagDefaultTrue(args);
    if (KestuWindow* window = WidgetWindow(args))
        window->SetRenderEnabled(on);
}

void BrowserWrapper::WidgetIsRenderEnabled(const Args& args)
{
    KestuWindow* window = WidgetWindow(args);
    // A widget without a live window reports rendering as enabled, not disabled.
    args.GetReturnValue().Set(window ? window->IsRenderEnabled() : true);
}
