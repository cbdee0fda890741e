// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Browser.h"

#include "Embedding.h"
#include "InputInjector.h"
#include "PageRoundTrip.h"
#include "PageView.h"
#include "ScriptRunner.h"

#include <algorithm>

namespace OSGK {
namespace Impl {

using EventHelpers::KeyState;

namespace {

constexpr const char* kInputWorld = "osgk-input";
constexpr unsigned kInputDeadlineMs = 2000;
// The engine's scroll step for one wheel line, and how much of a page a
// page step keeps in view.
constexpr double kLinePixels = 40.0;
constexpr double kPageOverlapPixels = 40.0;

unsigned ButtonMask(unsigned toolkitButton)
{
    return GDK_BUTTON1_MASK << (toolkitButton - 1);
}

// Whether the engine follows a key-down of this key with a key press of its
// own: it does for keys that produce text, Return, Backspace and Tab.
bool EngineSendsKeyPress(unsigned keyval)
{
    switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_BackSpace:
    case GDK_KEY_Tab:
        return true;
    default:
        return gdk_keyval_to_unicode(keyval) != 0;
    }
}

std::string Flag(bool value)
{
    return value ? "true" : "false";
}

// A key press alone, dispatched to the focused element of the page. An
// event made in the page has no default action: unless it is prevented, the
// character it carries is typed into the focused editable element as the
// engine types that of a key press of its own.
std::string KeyPressScript(uint32_t geckoCode, bool isChar, KeyState state, bool preventDefault)
{
    const bool types = isChar && !(state.bits & (KeyState::Control | KeyState::Alt | KeyState::Meta));
    std::string charCode = isChar ? std::to_string(geckoCode) : "0";
    std::string keyCode = isChar ? "0" : std::to_string(geckoCode);
    std::string key = isChar ? "String.fromCodePoint(" + charCode + ")" : "'Unidentified'";
    return "(function(){var d=document,t=d.activeElement||d.body||d.documentElement;if(!t)return false;"
           "var e=new KeyboardEvent('keypress',{bubbles:true,cancelable:true,view:window,key:" +
           key + ",charCode:" + charCode + ",keyCode:" + keyCode + ",which:" + (isChar ? charCode : keyCode) +
           ",shiftKey:" + Flag(state.bits & KeyState::Shift) + ",ctrlKey:" + Flag(state.bits & KeyState::Control) +
           ",altKey:" + Flag(state.bits & KeyState::Alt) + ",metaKey:" + Flag(state.bits & KeyState::Meta) +
           "});" + (preventDefault ? "e.preventDefault();" : "") + "var handled=!t.dispatchEvent(e);" +
           (types ? "if(!handled&&(t.isContentEditable||/^(INPUT|TEXTAREA)$/.test(t.tagName)))"
                    "d.execCommand('insertText',false,String.fromCodePoint(" + charCode + "));"
                  : "") +
           "return handled;})()";
}

} // namespace

void Browser::ApplyAutoFocus()
{
    if (embedding->autoFocus && embedding->focusedBrowser != this)
        embedding->FocusBrowser(this);
}

bool Browser::PointInside(int x, int y) const
{
    return x < buffers.Width() && y < buffers.Height();
}

void Browser::EventMouseMove(int x, int y)
{
    mainThread.Check();
    ApplyAutoFocus();
    pointerX = x;
    pointerY = y;
    if (x < 0 || y < 0 || !PointInside(x, y))
        return;
    input->Motion(x, y, keyState.ModifierMask() | buttonsHeld);
    WaitInputHandled();
}

void Browser::EventMouseButton(int button, int type)
{
    mainThread.Check();
    ApplyAutoFocus();
    if (pointerX < 0 || pointerY < 0 || !PointInside(pointerX, pointerY))
        return;
    unsigned toolkitButton = EventHelpers::ToolkitButton(button);
    if (!toolkitButton)
        return;
    unsigned state = keyState.ModifierMask() | buttonsHeld;
    switch (type) {
    case meButtonPressed:
        input->Button(GDK_BUTTON_PRESS, toolkitButton, pointerX, pointerY, state);
        buttonsHeld |= ButtonMask(toolkitButton);
        break;
    case meButtonReleased:
    case meDoubleClick:
        // The engine counts clicks itself: a release that follows a second
        // press in time makes the double click.
        input->Button(GDK_BUTTON_RELEASE, toolkitButton, pointerX, pointerY, state);
        buttonsHeld &= ~ButtonMask(toolkitButton);
        break;
    default:
        return;
    }
    WaitInputHandled();
}

void Browser::EventMouseWheel(int axis, int direction)
{
    mainThread.Check();
    ApplyAutoFocus();
    if (axis != waVertical && axis != waHorizontal)
        return;
    double steps = 0;
    double extent = axis == waVertical ? buffers.Height() : buffers.Width();
    double pageSteps = std::max(1.0, (extent - kPageOverlapPixels) / kLinePixels);
    switch (direction) {
    case wdPositive:
        steps = 1;
        break;
    case wdNegative:
        steps = -1;
        break;
    case wdPositivePage:
        steps = pageSteps;
        break;
    case wdNegativePage:
        steps = -pageSteps;
        break;
    default:
        return;
    }
    if (!PointInside(pointerX, pointerY))
        return;
    double deltaX = axis == waHorizontal ? steps : 0;
    double deltaY = axis == waVertical ? steps : 0;
    input->Scroll(pointerX, pointerY, deltaX, deltaY, keyState.ModifierMask() | buttonsHeld);
    WaitInputHandled();
}

bool Browser::EventKey(uint32_t key, int type)
{
    mainThread.Check();
    ApplyAutoFocus();
    if (!focusWidget)
        return false;
    bool isChar = false;
    uint32_t geckoCode = EventHelpers::KeyOSGKToGecko(key, &isChar);
    if (!geckoCode)
        return false;
    if (type == keyPress)
        return SendKeyPress(geckoCode, isChar, keyState, false);
    if (type != keyPressed && type != keyReleased)
        return false;

    KeyState state = keyState;
    bool down = type == keyPressed;
    state.ApplyKey(key, down);
    bool handled = DeliverKeyDownUp(geckoCode, EventHelpers::KeyvalOf(key), down, isChar, state);
    keyState = state;
    return handled;
}

bool Browser::DeliverKeyDownUp(uint32_t geckoCode, unsigned keyval, bool down, bool isChar, KeyState state)
{
    lastUnhandledKeyval = 0;
    input->Key(down ? GDK_KEY_PRESS : GDK_KEY_RELEASE, keyval, state.ModifierMask());
    bool handled = WaitKeyHandled(keyval);
    if (!down || EventHelpers::IsModifierOrLockKey(geckoCode))
        return handled;

    bool pressHandled = EngineSendsKeyPress(keyval) ? handled : SendKeyPress(geckoCode, isChar, state, handled);
    if (pressHandled)
        return true;
    if (!isChar)
        return handled;
    if (state.bits & (KeyState::Control | KeyState::Alt)) {
        KeyState plain = state;
        plain.bits &= ~(KeyState::Control | KeyState::Alt);
        return SendKeyPress(geckoCode, isChar, plain, handled);
    }
    return handled;
}

// The engine sends input events to the page's process in order, each after
// the page has handled the one before; a question to that process after an
// event is answered once the page has handled it.
void Browser::WaitInputHandled()
{
    WaitForPageProcess(page->View(), kInputDeadlineMs);
}

// The engine hands a key it did not handle back to the toolkit, which offers
// it to the window first. The round trip after the key orders behind the
// engine's answer about it.
bool Browser::WaitKeyHandled(unsigned keyval)
{
    WaitInputHandled();
    return lastUnhandledKeyval != keyval;
}

gboolean Browser::UnhandledKey(GtkWidget*, GdkEventKey* event, gpointer self)
{
    static_cast<Browser*>(self)->lastUnhandledKeyval = event->keyval;
    return FALSE;
}

bool Browser::SendKeyPress(uint32_t geckoCode, bool isChar, KeyState state, bool preventDefault)
{
    ScriptOutcome outcome =
        RunScript(page->View(), KeyPressScript(geckoCode, isChar, state, preventDefault), kInputWorld,
                  kInputDeadlineMs, OnDeadline::GiveUp);
    return outcome.text == "true";
}

} // namespace Impl
} // namespace OSGK
