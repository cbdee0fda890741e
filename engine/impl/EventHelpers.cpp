// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EventHelpers.h"

#include <gdk/gdk.h>

namespace OSGK {
namespace Impl {
namespace EventHelpers {

namespace {

// isChar marks a special key that also types a character; in the table that is only space.
struct SpecialKey {
    uint32_t geckoCode;
    unsigned keyval;
    bool isChar;
};

// Codes below this are Unicode characters, which are passed through as they are.
constexpr uint32_t kCharacterLimit = OSGKKey_First;

// Indexed by key - OSGKKey_First; KEY_META has no engine key.
const SpecialKey kSpecialKeys[] = {
    {8, GDK_KEY_BackSpace, false},   {9, GDK_KEY_Tab, false},        {13, GDK_KEY_Return, false},
    {16, GDK_KEY_Shift_L, false},    {17, GDK_KEY_Control_L, false}, {18, GDK_KEY_Alt_L, false},
    {20, GDK_KEY_Caps_Lock, false},  {27, GDK_KEY_Escape, false},    {32, GDK_KEY_space, true},
    {33, GDK_KEY_Page_Up, false},    {34, GDK_KEY_Page_Down, false}, {35, GDK_KEY_End, false},
    {36, GDK_KEY_Home, false},       {37, GDK_KEY_Left, false},      {38, GDK_KEY_Up, false},
    {39, GDK_KEY_Right, false},      {40, GDK_KEY_Down, false},      {45, GDK_KEY_Insert, false},
    {46, GDK_KEY_Delete, false},     {112, GDK_KEY_F1, false},       {113, GDK_KEY_F2, false},
    {114, GDK_KEY_F3, false},        {115, GDK_KEY_F4, false},       {116, GDK_KEY_F5, false},
    {117, GDK_KEY_F6, false},        {118, GDK_KEY_F7, false},       {119, GDK_KEY_F8, false},
    {120, GDK_KEY_F9, false},        {121, GDK_KEY_F10, false},      {122, GDK_KEY_F11, false},
    {123, GDK_KEY_F12, false},       {144, GDK_KEY_Num_Lock, false}, {145, GDK_KEY_Scroll_Lock, false},
    {0, 0, false},
};

// Answers null for codes outside the table and for entries with engine code 0, such as the last
// one. For example, OSGKKey_First + 2 gives the Return entry, with engine code 13.
const SpecialKey* SpecialKeyOf(uint32_t key)
{
    if (key < OSGKKey_First || key - OSGKKey_First >= sizeof kSpecialKeys / sizeof kSpecialKeys[0])
        return nullptr;
    const SpecialKey* special = &kSpecialKeys[key - OSGKKey_First];
    return special->geckoCode ? special : nullptr;
}

// Only the four modifier keys have a bit. Every other key answers 0, so ApplyKey leaves the bits
// as they are and reports no change.
uint8_t ModifierBitOf(uint32_t key)
{
    switch (key) {
    case OSGKKey_Shift:
        return KeyState::Shift;
    case OSGKKey_Control:
        return KeyState::Control;
    case OSGKKey_Alt:
        return KeyState::Alt;
    case OSGKKey_Meta:
        return KeyState::Meta;
    default:
        return 0;
    }
}

} // namespace

// isChar may be null. For an unknown special key it is set to false and the result is 0.
uint32_t KeyOSGKToGecko(uint32_t key, bool* isChar)
{
    if (key < kCharacterLimit) {
        if (isChar)
            *isChar = true;
        return key;
    }
    const SpecialKey* special = SpecialKeyOf(key);
    if (isChar)
        *isChar = special && special->isChar;
    return special ? special->geckoCode : 0;
}

unsigned KeyvalOf(uint32_t key)
{
    if (key < kCharacterLimit)
        return gdk_unicode_to_keyval(key);
    const SpecialKey* special = SpecialKeyOf(key);
    return special ? special->keyval : 0;
}

// These are the engine codes of Shift, Control, Alt, Caps Lock, Num Lock and Scroll Lock in the
// table above.
bool IsModifierOrLockKey(uint32_t geckoCode)
{
    switch (geckoCode) {
    case 16:
    case 17:
    case 18:
    case 20:
    case 144:
    case 145:
        return true;
    default:
        return false;
    }
}

// With bits 0, Shift down sets bit 0x1 and answers true. A second Shift down finds the bit already
// set and answers false.
bool KeyState::ApplyKey(uint32_t key, bool down)
{
    uint8_t bit = ModifierBitOf(key);
    uint8_t before = bits;
    bits = down ? (bits | bit) : (bits & ~bit);
    return bits != before;
}

unsigned KeyState::ModifierMask() const
{
    unsigned mask = 0;
    if (bits & Shift)
        mask |= GDK_SHIFT_MASK;
    if (bits & Control)
        mask |= GDK_CONTROL_MASK;
    // Alt is reported to the toolkit as MOD1.
    if (bits & Alt)
        mask |= GDK_MOD1_MASK;
    if (bits & Meta)
        mask |= GDK_META_MASK;
    return mask;
}

// Uses the X button numbering, where the middle button is 2 and the right button is 3.
unsigned ToolkitButton(int button)
{
    switch (button) {
    case mbLeft:
        return 1;
    case mbRight:
        return 3;
    case mbMiddle:
        return 2;
    default:
        return 0;
    }
}

} // namespace EventHelpers
} // namespace Impl
} // namespace OSGK
