// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

/* Reference counting, embedding options and the embedding itself.
   Thread: the one that starts the embedding, where GTK runs (the player's
   main thread); reference counts are not atomic, so a handle stays on that
   thread. */

#include "osgk_types.h"

OSGK_API int32_t osgk_addref(OSGK_BaseObject* obj);
OSGK_API int32_t osgk_release(OSGK_BaseObject* obj);

// The engine draws in software: keeps the system's GL driver (Mesa and
// libLLVM, some 45 MB) out of this process. Called before the toolkit starts
// (gtk_init); the embedding calls it again when it starts.
OSGK_API void osgk_keep_graphics_driver_out(void);

// The engine draws on an X display of its own, so that the page's web
// processes see nothing of the host's display: a headless X server, started
// now in the background and ended with this process. Called first thing; the
// process then initialises the toolkit without a display (gtk_parse_args)
// and opens it with osgk_display_open when it needs it. Where no private
// display can start, the engine keeps the host's display, or refuses to
// start where the sandbox is required (KESTU_SANDBOX=require).
OSGK_API void osgk_display_start_private(void);
// The engine draws on the host's display (DISPLAY) for this reason, which
// the sandbox's line gives.
OSGK_API void osgk_display_keep_host(const char* reason);
// Starts the engine's trial of its sandbox (a run of bubblewrap) in the
// background, so that the engine's start finds it done. Called first thing,
// on the thread that starts the embedding.
OSGK_API void osgk_sandbox_start_trial(void);
// Opens the toolkit's display: the private one once it is ready, when one
// was started, else the host's. 0 when none opens. The embedding opens it
// as it starts if it is not open yet.
OSGK_API int osgk_display_open(void);

// Removes the files the engine made for this process outside its profile
// (the video tap's rings and their folder, the sandbox's descriptions) and
// ends its private display. A process that ends without its exit handlers
// calls it last.
OSGK_API void osgk_remove_process_files(void);

OSGK_API OSGK_EmbeddingOptions* osgk_embedding_options_create(void);
OSGK_API void osgk_embedding_options_add_search_path(OSGK_EmbeddingOptions* options, const char* path);
OSGK_API void osgk_embedding_options_add_components_path(OSGK_EmbeddingOptions* options, const char* path);
OSGK_API void osgk_embedding_options_set_profile_dir(OSGK_EmbeddingOptions* options, const char* profileDir,
                                                     const char* localProfileDir);

#define OSGK_EMBEDDING_INTERFACE_VERSION 1

OSGK_API OSGK_Embedding* osgk_embedding_create2(unsigned int apiVer, OSGK_EmbeddingOptions* options,
                                                OSGK_GeckoResult* result);

/* The engine has no component services: these answer null, and the
   component manager refuses every registration. */
OSGK_API void* osgk_embedding_get_gecko_service_manager(OSGK_Embedding* embedding);
OSGK_API void* osgk_embedding_get_gecko_component_manager(OSGK_Embedding* embedding);
OSGK_API void* osgk_embedding_get_gecko_component_registrar(OSGK_Embedding* embedding);
OSGK_API OSGK_GeckoMem* osgk_embedding_get_gecko_mem(OSGK_Embedding* embedding);
OSGK_API OSGK_ComponentMgr* osgk_embedding_get_component_mgr(OSGK_Embedding* embedding);
OSGK_API int osgk_componentmgr_register_xpcom_factory(OSGK_ComponentMgr* mgr, const OSGK_CID* classID,
                                                      const char* className, const char* contractID,
                                                      void* factory, OSGK_GeckoResult* result);

#define jsgPrivileged 0x1

OSGK_API int osgk_embedding_register_js_global(OSGK_Embedding* embedding, const char* name,
                                               const char* contractID, unsigned int flags,
                                               OSGK_String** previousContract, OSGK_GeckoResult* result);

OSGK_API void osgk_embedding_set_auto_focus(OSGK_Embedding* embedding, int autoFocus);
OSGK_API int osgk_embedding_get_auto_focus(OSGK_Embedding* embedding);
OSGK_API OSGK_GeckoResult osgk_embedding_clear_focus(OSGK_Embedding* embedding);
