// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

/* The offscreen browser: one page rendered into a pixel buffer of
   width x height words, blue in the lowest byte, then green, red and
   premultiplied alpha; pitch width x 4.
   Thread: the one that made the embedding, where GTK runs (the player's
   main thread); a call that reaches the page from another thread ends the
   process where thread checks are built in (ThreadAffinity). Locking and
   unlocking the pixel buffer and the dirty and size queries make no page
   call. */

#include "osgk_types.h"

#ifdef __cplusplus
class BrowserEventCallback;
#else
typedef struct BrowserEventCallback BrowserEventCallback;
#endif

OSGK_API OSGK_Browser* osgk_browser_create(OSGK_Embedding* embedding, int width, int height);

OSGK_API void osgk_browser_navigate(OSGK_Browser* browser, const char* uri);
OSGK_API void osgk_browser_reload(OSGK_Browser* browser);
/* Allocated with malloc; the caller frees it. */
OSGK_API char* osgk_browser_get_url(OSGK_Browser* browser);
OSGK_API void osgk_browser_resize(OSGK_Browser* browser, int width, int height);
OSGK_API void osgk_browser_invalidate(OSGK_Browser* browser);

OSGK_API int osgk_browser_query_dirty(OSGK_Browser* browser);
OSGK_API const unsigned char* osgk_browser_lock_data(OSGK_Browser* browser, int* isDirty);
OSGK_API void osgk_browser_unlock_data(OSGK_Browser* browser, const unsigned char* data);
// The size of the buffer lock_data hands out now (rows of width * 4 bytes); 0 x 0 without a browser.
OSGK_API void osgk_browser_get_size(OSGK_Browser* browser, int* width, int* height);

OSGK_API void osgk_browser_set_antialias(OSGK_Browser* browser, OSGK_AntiAliasType aaType);
OSGK_API OSGK_AntiAliasType osgk_browser_get_antialias(OSGK_Browser* browser);

OSGK_API void osgk_browser_register_browser_events_callback(OSGK_Browser* browser,
                                                            BrowserEventCallback* callback);

OSGK_API OSGK_GeckoResult osgk_browser_focus(OSGK_Browser* browser);
OSGK_API void osgk_browser_event_mouse_move(OSGK_Browser* browser, int x, int y);
OSGK_API void osgk_browser_event_mouse_button(OSGK_Browser* browser, OSGK_MouseButton button,
                                              OSGK_MouseButtonEventType eventType);
OSGK_API void osgk_browser_event_mouse_wheel(OSGK_Browser* browser, OSGK_WheelAxis axis,
                                             OSGK_WheelDirection direction);
OSGK_API int osgk_browser_event_key(OSGK_Browser* browser, unsigned int key,
                                    OSGK_KeyboardEventType eventType);

/* Preferences, cookies, credentials and page queries. Returned strings are
   allocated with malloc; the caller frees them. */
OSGK_API void osgk_browser_set_config_char(OSGK_Browser* browser, const char* name, const char* value);
OSGK_API void osgk_browser_set_config_int(OSGK_Browser* browser, const char* name, int32_t value);
OSGK_API void osgk_browser_set_config_bool(OSGK_Browser* browser, const char* name, int value);
OSGK_API void osgk_browser_set_cookies_enabled(OSGK_Browser* browser, int enabled);
OSGK_API void osgk_browser_set_cookie(OSGK_Browser* browser, const char* domain, const char* name,
                                      const char* value, uint32_t expiry);
OSGK_API void osgk_browser_set_user_agent(OSGK_Browser* browser, const char* productSub, const char* vendor,
                                          const char* vendorSub, const char* misc);
OSGK_API void osgk_browser_set_proxy_auth(OSGK_Browser* browser, const char* host, int port,
                                          const char* user, const char* password);
OSGK_API char* osgk_browser_get_meta_tag(OSGK_Browser* browser, const char* name);
OSGK_API char* osgk_browser_evaluate_javascript(OSGK_Browser* browser, const char* script);
/* The user agent the page sees as navigator.userAgent, without asking the page. */
OSGK_API char* osgk_browser_get_user_agent(OSGK_Browser* browser);
OSGK_API int osgk_browser_set_user_data(OSGK_Browser* browser, unsigned int key, void* data, int replace);
OSGK_API int osgk_browser_get_user_data(OSGK_Browser* browser, unsigned int key, void** data);
