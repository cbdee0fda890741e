// SPDX-License-Identifier: LGPL-2.1-or-later
#include "InputInjector.h"

#include <cstring>

namespace OSGK {
namespace Impl {

namespace {

// Event times are in milliseconds, but the monotonic clock counts microseconds, so 2,500,000 µs
// becomes 2500. The cast to 32 bits wraps the value.
guint32 EventTime()
{
    return static_cast<guint32>(g_get_monotonic_time() / 1000);
}

// Uses the default seat of the window's display. Key and focus events take the seat's keyboard;
// motion, button and scroll events take its pointer.
GdkDevice* SeatDevice(GdkWindow* window, bool keyboard)
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    return keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat);
}

// Uses the first keymap entry found for the keyval. The answer is 0 when the keymap has no entry
// for it.
guint16 HardwareKeycode(unsigned keyval)
{
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    guint16 code = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                          &count) &&
        count > 0)
        code = static_cast<guint16>(keys[0].keycode);
    // Freed on both paths. When the lookup fails, `keys` is still null, and g_free ignores null.
    g_free(keys);
    return code;
}

// Answers a newly allocated string, which is stored in the event's key.string.
gchar* KeyText(unsigned keyval)
{
    gunichar character = gdk_keyval_to_unicode(keyval);
    // Control characters below 0x20 and DEL get empty text. So does a keyval with no Unicode
    // character, since the lookup answers 0 for it.
    if (character < 0x20 || character == 0x7f)
        return g_strdup("");
    // Zero-filled and larger than the longest UTF-8 sequence, so the bytes written are always
    // terminated.
    gchar buffer[8] = {};
    g_unichar_to_utf8(character, buffer);
    return g_strdup(buffer);
}

bool IsModifierKeyval(unsigned keyval)
{
    // The block of keyvals from Shift_L to Hyper_R counts as modifiers, and so do Num Lock and
    // Scroll Lock.
    return (keyval >= GDK_KEY_Shift_L && keyval <= GDK_KEY_Hyper_R) || keyval == GDK_KEY_Num_Lock ||
           keyval == GDK_KEY_Scroll_Lock;
}

} // namespace

template <typename PointerEvent>
void InputInjector::Place(PointerEvent& event, double x, double y, unsigned state) const
{
    event.time = EventTime();
    event.x = x;
    event.y = y;
    event.state = state;
    // The root position is the view position moved by the window's screen origin, so widgets that
    // read either see matching values.
    RootPosition(x, y, &event.x_root, &event.y_root);
}

GdkEvent* InputInjector::NewEvent(GdkEventType type, GdkWindow* window, bool keyboard) const
{
    GdkEvent* event = gdk_event_new(type);
    // The event holds its own reference on the window, which is dropped when the event is freed in
    // Deliver or FocusChange.
    event->any.window = GDK_WINDOW(g_object_ref(window));
    // Marked as not sent by another client, so handlers treat it as real device input.
    event->any.send_event = FALSE;
    GdkDevice* device = SeatDevice(window, keyboard);
    gdk_event_set_device(event, device);
    gdk_event_set_source_device(event, device);
    return event;
}

void InputInjector::Deliver(GdkEvent* event) const
{
    // Dispatched synchronously to the view. The event is freed right after, so callers must not
    // keep it.
    gtk_widget_event(view, event);
    gdk_event_free(event);
}

void InputInjector::RootPosition(double x, double y, double* rootX, double* rootY) const
{
    gint originX = 0, originY = 0;
    // Example: with the window's origin at (100, 50), a view position of (10, 20) gives a root
    // position of (110, 70).
    gdk_window_get_origin(gtk_widget_get_window(view), &originX, &originY);
    *rootX = x + originX;
    *rootY = y + originY;
}

void InputInjector::Motion(double x, double y, unsigned state) const
{
    GdkEvent* event = NewEvent(GDK_MOTION_NOTIFY, gtk_widget_get_window(view), false);
    Place(event->motion, x, y, state);
    Deliver(event);
}

void InputInjector::Button(GdkEventType type, unsigned button, double x, double y, unsigned state) const
{
    // The caller chooses the type (press or release) and the state, which is the modifier and
    // button mask in force before this event.
    GdkEvent* event = NewEvent(type, gtk_widget_get_window(view), false);
    Place(event->button, x, y, state);
    event->button.button = button;
    Deliver(event);
}

void InputInjector::Scroll(double x, double y, double deltaX, double deltaY, unsigned state) const
{
    GdkEvent* event = NewEvent(GDK_SCROLL, gtk_widget_get_window(view), false);
    Place(event->scroll, x, y, state);
    // A smooth scroll carries both deltas as given, with no discrete direction.
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_x = deltaX;
    event->scroll.delta_y = deltaY;
    Deliver(event);
}

void InputInjector::Key(GdkEventType type, unsigned keyval, unsigned state) const
{
    GdkEvent* event = NewEvent(type, gtk_widget_get_window(view), true);
    event->key.time = EventTime();
    event->key.keyval = keyval;
    event->key.state = state;
    // Some handlers read the hardware keycode rather than the keyval, so it is looked up. It is 0
    // when no key produces this keyval.
    event->key.hardware_keycode = HardwareKeycode(keyval);
    event->key.is_modifier = IsModifierKeyval(keyval);
    event->key.string = KeyText(keyval);
    // The length counts bytes of the UTF-8 text: 0 for control keys, 1 for "a", 2 for "é".
    event->key.length = static_cast<gint>(strlen(event->key.string));
    Deliver(event);
}

void InputInjector::FocusChange(GtkWidget* toplevel, bool in) const
{
    GdkEvent* event = NewEvent(GDK_FOCUS_CHANGE, gtk_widget_get_window(toplevel), true);
    event->focus_change.in = in;
    // The event goes to the toplevel rather than the view. Sending the focus change does not free
    // the event, so it is freed here.
    gtk_widget_send_focus_change(toplevel, event);
    gdk_event_free(event);
}

} // namespace Impl
} // namespace OSGK
