// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ViewerKeys.h"

#include <gdk/gdkkeysyms.h>

// Maps GDK key values to remote keys. Both "=" and "+" give Plus, so the volume can be raised
// without Shift. Only lower-case s and q are matched, and Escape also gives Quit. Any other value
// gives nothing.
std::optional<RemoteKey> RemoteKeyOf(unsigned keyval)
{
    switch (keyval) {
    case GDK_KEY_Left: return RemoteKey::Left;
    case GDK_KEY_Right: return RemoteKey::Right;
    case GDK_KEY_Up: return RemoteKey::Up;
    case GDK_KEY_Down: return RemoteKey::Down;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return RemoteKey::Enter;
    case GDK_KEY_space: return RemoteKey::Space;
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: return RemoteKey::Plus;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract: return RemoteKey::Minus;
    case GDK_KEY_s: return RemoteKey::Snapshot;
    case GDK_KEY_q:
    case GDK_KEY_Escape: return RemoteKey::Quit;
    default: return std::nullopt;
    }
}
