// Widget objects before the plug-in window registry is part of the build:
// there are no windows, so every widget behaves as one without a window.
#include "BrowserWrapper.h"

#include "ScriptValues.h"

namespace {

// These are return-value helpers for the methods whose window-less answer is false or 0.
void ReturnFalse(const BrowserWrapper::Args& args) { args.GetReturnValue().Set(false); }
void ReturnZero(const BrowserWrapper::Args& args) { args.GetReturnValue().Set(0); }

} // namespace

// Makes a widget with its internal fields unset, as the registry version does for a null window.
v8::Local<v8::Object> BrowserWrapper::WrapKestuWindow(KestuWindow*)
{
    v8::EscapableHandleScope handles(isolate);
    v8::Local<v8::Context> current = context.Get(isolate);
    v8::Local<v8::Object> widget;
    if (!widgetTemplate.Get(isolate)->InstanceTemplate()->NewInstance(current).ToLocal(&widget))
        return v8::Local<v8::Object>();
    return handles.Escape(widget);
}

void BrowserWrapper::GetWidgets(const Args& args)
{
    // With no windows the list is always an empty array.
    args.GetReturnValue().Set(v8::Array::New(args.GetIsolate(), 0));
}

// GetActiveWidget, and the setters and input methods below, leave the return value undefined.
void BrowserWrapper::GetActiveWidget(const Args&) {}
void BrowserWrapper::SetDefaultCrop(const Args&) {}
void BrowserWrapper::SetActive(const Args&) {}
void BrowserWrapper::SetCrop(const Args&) {}
void BrowserWrapper::IsActive(const Args& args) { ReturnFalse(args); }
void BrowserWrapper::IsVisible(const Args& args) { ReturnFalse(args); }
// The attribute and the tag name read as empty strings, as for a window-less widget.
void BrowserWrapper::GetAttribute(const Args& args) { args.GetReturnValue().Set(v8::String::Empty(args.GetIsolate())); }
void BrowserWrapper::HasAttribute(const Args& args) { ReturnFalse(args); }
void BrowserWrapper::GetTagName(const Args& args) { args.GetReturnValue().Set(v8::String::Empty(args.GetIsolate())); }
void BrowserWrapper::GetPixel(const Args& args) { ReturnZero(args); }
// Pixel data leaves the return value undefined instead of building an object.
void BrowserWrapper::GetPixelData(const Args&) {}
void BrowserWrapper::GetZIndex(const Args& args) { ReturnZero(args); }
void BrowserWrapper::IsFullScreen(const Args& args) { ReturnFalse(args); }
void BrowserWrapper::SetUseRealWindow(const Args&) {}
void BrowserWrapper::MouseDown(const Args&) {}
void BrowserWrapper::MouseUp(const Args&) {}
void BrowserWrapper::Click(const Args&) {}
void BrowserWrapper::Resize(const Args&) {}
void BrowserWrapper::MouseMove(const Args&) {}
void BrowserWrapper::KeyDown(const Args&) {}
void BrowserWrapper::KeyUp(const Args&) {}
void BrowserWrapper::Focus(const Args&) {}
void BrowserWrapper::WidgetEnableRender(const Args&) {}
// Rendering reads as enabled, the same answer a window-less widget gives.
void BrowserWrapper::WidgetIsRenderEnabled(const Args& args) { args.GetReturnValue().Set(true); }
// Widget properties read as undefined and writes are dropped.
void BrowserWrapper::GetWidgetProperty(v8::Local<v8::String>, const v8::PropertyCallbackInfo<v8::Value>&) {}
void BrowserWrapper::SetWidgetProperty(v8::Local<v8::String>, v8::Local<v8::Value>,
                                       const v8::PropertyCallbackInfo<void>&)
{
}
