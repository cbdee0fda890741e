// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <gtk/gtk.h>

namespace OSGK {
namespace Impl {

// Delivers toolkit input events to a view as if they came from the seat's
// pointer and keyboard, addressed to the view's own window.
class InputInjector {
public:
    explicit InputInjector(GtkWidget* view) : view(view) {}

    void Motion(double x, double y, unsigned state) const;
    void Button(GdkEventType type, unsigned button, double x, double y, unsigned state) const;
    void Scroll(double x, double y, double deltaX, double deltaY, unsigned state) const;
    void Key(GdkEventType type, unsigned keyval, unsigned state) const;
    void FocusChange(GtkWidget* toplevel, bool in) const;

private:
    GdkEvent* NewEvent(GdkEventType type, GdkWindow* window, bool keyboard) const;
    void Deliver(GdkEvent* event) const;
    void RootPosition(double x, double y, double* rootX, double* rootY) const;
    // Time, position in the view and on the screen, and modifier state.
    template <typename PointerEvent>
    void Place(PointerEvent& event, double x, double y, unsigned state) const;

    GtkWidget* view;
};

} // namespace Impl
} // namespace OSGK
