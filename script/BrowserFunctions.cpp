// SPDX-License-Identifier: LGPL-2.1-or-later
// The "browser" object's functions: each drives the player's page browser.
// Arguments are converted first in every case; without a page browser (a
// start-up script runs before the engine) nothing else is done and the
// neutral result is returned. A call waits until the page has handled it;
// meanwhile the script's clock stands still and nothing else of the script
// runs (BrowserWrapper::PageWait).
#include "BrowserWrapper.h"

#include "IScriptPlayer.h"
#include "ScriptValues.h"
#include "osgk/Browser.h"

#include <cstdint>
#include <ctime>

using script_values::ArgText;
using script_values::ArgTruthy;
using script_values::ArgUint32;
using script_values::NewString;

namespace {

// A cookie a script sets lives this long.
constexpr uint32_t kCookieLifetimeSeconds = 86400;

OSGK::Browser* PageBrowser(const BrowserWrapper::Args& args)
{
    // The wrapper is found through the isolate that runs the call; with no player, or a player
    // without a page browser, every caller takes its neutral path.
    IScriptPlayer* player = BrowserWrapper::Current(args.GetIsolate())->GetPlayer();
    return player ? player->GetPageBrowser() : nullptr;
}

void ReturnText(const BrowserWrapper::Args& args, const std::string& text)
{
    args.GetReturnValue().Set(NewString(args.GetIsolate(), text));
}

// Runs action on the page browser, when there is one, after the arguments
// it needs have been converted by the caller.
template <typename Action>
void OnPage(const BrowserWrapper::Args& args, Action action)
{
    if (OSGK::Browser* browser = PageBrowser(args)) {
        // The wait is only set up when there is a browser, and lasts exactly as long as the
        // action, so without a page nothing waits.
        BrowserWrapper::PageWait wait(*BrowserWrapper::Current(args.GetIsolate()));
        action(*browser);
    }
}

// Moves the pointer, then presses and releases the left button as given.
// Coordinates are unsigned to the script; one of 2^31 or more reaches the
// page browser as a negative number, which it drops.
void Pointer(const BrowserWrapper::Args& args, bool press, bool release)
{
    // Each entry point opens its own handle scope, so the handles made while converting arguments
    // are freed when it returns.
    v8::HandleScope handles(args.GetIsolate());
    // With two's-complement wrapping, 4294967295 becomes -1 here.
    const int x = static_cast<int>(ArgUint32(args, 0));
    const int y = static_cast<int>(ArgUint32(args, 1));
    // The lambda runs before OnPage returns, so capturing the converted values by reference is
    // enough.
    OnPage(args, [&](OSGK::Browser& browser) {
        browser.EventMouseMove(x, y);
        // The move comes first so the press and release land at the new position; a click sends
        // both in that order.
        if (press)
            browser.EventMouseButton(mbLeft, meButtonPressed);
        if (release)
            browser.EventMouseButton(mbLeft, meButtonReleased);
    });
}

void Key(const BrowserWrapper::Args& args, OSGK_KeyboardEventType type)
{
    v8::HandleScope handles(args.GetIsolate());
    const uint32_t code = ArgUint32(args, 0);
    OnPage(args, [&](OSGK::Browser& browser) { browser.EventKey(code, type); });
}

void Wheel(const BrowserWrapper::Args& args, OSGK_WheelAxis axis, OSGK_WheelDirection direction)
{
    v8::HandleScope handles(args.GetIsolate());
    OnPage(args, [&](OSGK::Browser& browser) { browser.EventMouseWheel(axis, direction); });
}

} // namespace

void BrowserWrapper::BrowserNavigate(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    // Converted before the page is looked up, and kept in a std::string so c_str stays valid
    // through Navigate.
    const std::string url = ArgText(args, 0);
    OnPage(args, [&](OSGK::Browser& browser) { browser.Navigate(url.c_str()); });
}

void BrowserWrapper::BrowserMouseMove(const Args& args) { Pointer(args, false, false); }
void BrowserWrapper::BrowserClick(const Args& args) { Pointer(args, true, true); }
void BrowserWrapper::BrowserMouseDown(const Args& args) { Pointer(args, true, false); }
void BrowserWrapper::BrowserMouseUp(const Args& args) { Pointer(args, false, true); }

void BrowserWrapper::BrowserKeyPress(const Args& args)
{
    Key(args, keyPress);
}

void BrowserWrapper::BrowserKeyUp(const Args& args)
{
    Key(args, keyReleased);
}

void BrowserWrapper::BrowserKeyDown(const Args& args)
{
    // KeyDown sends keyPressed, KeyUp keyReleased and KeyPress keyPress: the three are separate
    // event types.
    Key(args, keyPressed);
}

void BrowserWrapper::BrowserFocus(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    OnPage(args, [](OSGK::Browser& browser) { browser.Focus(); });
}

void BrowserWrapper::BrowserResize(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    // The same wrap as for pointer coordinates: a size of 2^31 or more reaches Resize negative.
    const int width = static_cast<int>(ArgUint32(args, 0));
    const int height = static_cast<int>(ArgUint32(args, 1));
    OnPage(args, [&](OSGK::Browser& browser) { browser.Resize(width, height); });
}

void BrowserWrapper::BrowserSetCookie(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string domain = ArgText(args, 0);
    const std::string name = ArgText(args, 1);
    const std::string value = ArgText(args, 2);
    OnPage(args, [&](OSGK::Browser& browser) {
        // Expiry is the current time plus 86400 seconds in 32-bit unsigned arithmetic, taken only
        // when there is a page.
        const uint32_t expiry = static_cast<uint32_t>(std::time(nullptr)) + kCookieLifetimeSeconds;
        browser.SetCookie(domain.c_str(), name.c_str(), value.c_str(), expiry);
    });
}

void BrowserWrapper::BrowserGetLocation(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    OSGK::Browser* browser = PageBrowser(args);
    // Reads the URL without OnPage, so this call sets up no page wait; without a page browser the
    // script gets "".
    ReturnText(args, browser ? browser->GetCurrentURL() : std::string());
}

void BrowserWrapper::BrowserGetMeta(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string name = ArgText(args, 0);
    std::string content;
    // content stays empty when there is no page, so the script then gets "".
    OnPage(args, [&](OSGK::Browser& browser) { content = browser.GetMetaTag(name.c_str()); });
    ReturnText(args, content);
}

// Positive is down or right, negative up or left; the Page variants move by a page rather than a
// step.
void BrowserWrapper::BrowserWheelScrollDown(const Args& args) { Wheel(args, waVertical, wdPositive); }
void BrowserWrapper::BrowserWheelScrollUp(const Args& args) { Wheel(args, waVertical, wdNegative); }
void BrowserWrapper::BrowserWheelPageDown(const Args& args) { Wheel(args, waVertical, wdPositivePage); }
void BrowserWrapper::BrowserWheelPageUp(const Args& args) { Wheel(args, waVertical, wdNegativePage); }
void BrowserWrapper::BrowserWheelScrollRight(const Args& args) { Wheel(args, waHorizontal, wdPositive); }
void BrowserWrapper::BrowserWheelScrollLeft(const Args& args) { Wheel(args, waHorizontal, wdNegative); }
void BrowserWrapper::BrowserWheelPageRight(const Args& args) { Wheel(args, waHorizontal, wdPositivePage); }
void BrowserWrapper::BrowserWheelPageLeft(const Args& args) { Wheel(args, waHorizontal, wdNegativePage); }

void BrowserWrapper::BrowserSetConfigInt(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string name = ArgText(args, 0);
    // Converted as unsigned like the other numbers, so a value of 2^31 or more reaches SetConfig
    // negative.
    const int value = static_cast<int>(ArgUint32(args, 1));
    OnPage(args, [&](OSGK::Browser& browser) { browser.SetConfig(name.c_str(), value); });
}

void BrowserWrapper::BrowserSetConfigBool(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string name = ArgText(args, 0);
    const bool value = ArgTruthy(args, 1);
    // The bool picks SetConfig's bool overload; the int and text variants pick theirs by their
    // argument types.
    OnPage(args, [&](OSGK::Browser& browser) { browser.SetConfig(name.c_str(), value); });
}

void BrowserWrapper::BrowserSetConfigChar(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    const std::string name = ArgText(args, 0);
    const std::string value = ArgText(args, 1);
    OnPage(args, [&](OSGK::Browser& browser) { browser.SetConfig(name.c_str(), value.c_str()); });
}

void BrowserWrapper::BrowserReload(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    OnPage(args, [](OSGK::Browser& browser) { browser.Reload(); });
}

void BrowserWrapper::BrowserInvalidate(const Args& args)
{
    v8::HandleScope handles(args.GetIsolate());
    OnPage(args, [](OSGK::Browser& browser) { browser.Invalidate(); });
}
