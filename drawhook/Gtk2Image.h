// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <glib-object.h>

// GDK 2's drawing types, which plug-ins written for GTK 2 still hand to
// gdk_draw_image. GTK 3 has none of them; the image record is declared here
// with GDK 2's public field layout.
typedef struct _GdkDrawable GdkDrawable;
typedef struct _GdkGC GdkGC;

typedef struct _GdkImage {
    GObject parent_instance;
    int type;
    void* visual;
    int byte_order;
    gint width;
    gint height;
    guint16 depth;
    guint16 bpp;
    guint16 bpl;
    guint16 bits_per_pixel;
    gpointer mem;
    void* colormap;
    gpointer windowing_data;
} GdkImage;

extern "C" void gdk_draw_image(GdkDrawable* drawable, GdkGC* gc, GdkImage* image, gint xsrc, gint ysrc,
                               gint xdest, gint ydest, gint width, gint height);
