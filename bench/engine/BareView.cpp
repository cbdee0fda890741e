// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BareView.h"

#include <webkit2/webkit2.h>

GtkWidget* MakeBareView(bool sandboxed)
{
    // The sandbox is set on the default context, which every later view without its own context
    // shares, so it is asked for here, before the view below is made.
    if (sandboxed)
        webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
    WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "website-policies", policies, nullptr));
    // The view holds the policies through its property, so this reference is no longer needed.
    g_object_unref(policies);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    return view;
}

GtkWidget* ShowOffScreen(GtkWidget* view, int width, int height)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    // Far outside any screen, yet still mapped by the show below.
    gtk_window_move(GTK_WINDOW(window), -5000, -5000);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    return window;
}
