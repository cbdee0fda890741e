// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <gtk/gtk.h>

// A bare engine view, without any of this project's code, set up as the
// player sets up its page: software painting, autoplay allowed, media
// without a gesture; its web process in the engine's sandbox when asked.
GtkWidget* MakeBareView(bool sandboxed = false);
// Shows the view in a pop-up window placed off screen (media plays only in a
// mapped window); answers the window.
GtkWidget* ShowOffScreen(GtkWidget* view, int width, int height);
