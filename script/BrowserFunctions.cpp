// The "browser" object's functions. They drive the page browser, which the
// engine layer provides; until the player hands one over there is no page
// browser, and every function does nothing and returns its neutral result.
#include "BrowserWrapper.h"

#include "ScriptValues.h"

namespace {

void ReturnEmptyText(const BrowserWrapper::Args& args)
{
    args.GetReturnValue().Set(v8::String::Empty(args.GetIsolate()));
}

} // namespace

void BrowserWrapper::BrowserNavigate(const Args&) {}
void BrowserWrapper::BrowserMouseMove(const Args&) {}
void BrowserWrapper::BrowserClick(const Args&) {}
void BrowserWrapper::BrowserMouseDown(const Args&) {}
void BrowserWrapper::BrowserMouseUp(const Args&) {}
void BrowserWrapper::BrowserKeyPress(const Args&) {}
void BrowserWrapper::BrowserKeyUp(const Args&) {}
void BrowserWrapper::BrowserKeyDown(const Args&) {}
void BrowserWrapper::BrowserFocus(const Args&) {}
void BrowserWrapper::BrowserResize(const Args&) {}
void BrowserWrapper::BrowserSetCookie(const Args&) {}
void BrowserWrapper::BrowserWheelScrollLeft(const Args&) {}
void BrowserWrapper::BrowserWheelScrollRight(const Args&) {}
void BrowserWrapper::BrowserWheelPageLeft(const Args&) {}
void BrowserWrapper::BrowserWheelPageRight(const Args&) {}
void BrowserWrapper::BrowserWheelScrollUp(const Args&) {}
void BrowserWrapper::BrowserWheelScrollDown(const Args&) {}
void BrowserWrapper::BrowserWheelPageUp(const Args&) {}
void BrowserWrapper::BrowserWheelPageDown(const Args&) {}
void BrowserWrapper::BrowserSetConfigInt(const Args&) {}
void BrowserWrapper::BrowserSetConfigBool(const Args&) {}
void BrowserWrapper::BrowserSetConfigChar(const Args&) {}
void BrowserWrapper::BrowserReload(const Args&) {}
void BrowserWrapper::BrowserInvalidate(const Args&) {}

void BrowserWrapper::BrowserGetLocation(const Args& args)
{
    ReturnEmptyText(args);
}

void BrowserWrapper::BrowserGetMeta(const Args& args)
{
    ReturnEmptyText(args);
}
