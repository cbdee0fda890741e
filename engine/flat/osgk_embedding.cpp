// SPDX-License-Identifier: LGPL-2.1-or-later
#include "impl/Embedding.h"
#include "impl/EmbeddingOptions.h"
#include "impl/EngineDisplay.h"
#include "impl/EngineSandbox.h"
#include "impl/SoftwareRendering.h"
#include "VideoRings.h"
#include "osgk/osgk_embedding.h"

#include <gtk/gtk.h>

using namespace OSGK::Impl;

namespace {

Embedding* EmbeddingOf(OSGK_Embedding* handle)
{
    return ObjectFromHandle<Embedding>(handle);
}

EmbeddingOptions* OptionsOf(OSGK_EmbeddingOptions* handle)
{
    return ObjectFromHandle<EmbeddingOptions>(handle);
}

} // namespace

void osgk_keep_graphics_driver_out(void)
{
    KeepGraphicsDriverOutOfThisProcess();
}

void osgk_display_start_private(void)
{
    EngineDisplay::Instance().StartPrivate();
}

void osgk_sandbox_start_trial(void)
{
    StartSandboxTrial();
}

void osgk_display_keep_host(const char* reason)
{
    EngineDisplay::Instance().KeepHost(reason ? reason : "");
}

// The engine display is put to use before GTK starts, so gtk_init_check opens the display chosen
// there. The result is 1 only when GTK could initialise.
int osgk_display_open(void)
{
    EngineDisplay::Instance().Use();
    return gtk_init_check(nullptr, nullptr) ? 1 : 0;
}

// Ends the display, removes this process's video ring folder and its sandbox descriptions, in that
// order. It is for the end of teardown of a player that may not run its exit handlers.
void osgk_remove_process_files(void)
{
    EngineDisplay::Instance().End();
    VideoRings::Instance().RemoveFolder();
    RemoveOwnSandboxDescriptions();
}

// The options start with a reference count of 1; the caller gives them up with osgk_release.
OSGK_EmbeddingOptions* osgk_embedding_options_create(void)
{
    return (new EmbeddingOptions())->GetHandle();
}

// A null path is skipped; paths are kept in the order added, duplicates included.
void osgk_embedding_options_add_search_path(OSGK_EmbeddingOptions* handle, const char* path)
{
    EmbeddingOptions* options = OptionsOf(handle);
    if (options && path)
        options->searchPaths.emplace_back(path);
}

void osgk_embedding_options_add_components_path(OSGK_EmbeddingOptions* handle, const char* path)
{
    if (EmbeddingOptions* options = OptionsOf(handle))
        options->EnsureDirectoryService().AddComponentsPath(path);
}

// Both directories are set on every call, whatever the arguments hold.
void osgk_embedding_options_set_profile_dir(OSGK_EmbeddingOptions* handle, const char* profileDir,
                                            const char* localProfileDir)
{
    EmbeddingOptions* options = OptionsOf(handle);
    if (!options)
        return;
    DirectoryService& directories = options->EnsureDirectoryService();
    directories.SetProfileDirectory(profileDir);
    directories.SetLocalProfileDirectory(localProfileDir);
}

// On a version mismatch the call returns null without writing *result, so the caller must not read
// it then.
OSGK_Embedding* osgk_embedding_create2(unsigned int apiVer, OSGK_EmbeddingOptions* options, OSGK_GeckoResult* result)
{
    if (apiVer != OSGK_EMBEDDING_INTERFACE_VERSION)
        return nullptr;
    Embedding* embedding = Embedding::Create(OptionsOf(options), result);
    return embedding ? embedding->GetHandle() : nullptr;
}

// These three Gecko accessors return null for every embedding.
void* osgk_embedding_get_gecko_service_manager(OSGK_Embedding*)
{
    return nullptr;
}

void* osgk_embedding_get_gecko_component_manager(OSGK_Embedding*)
{
    return nullptr;
}

void* osgk_embedding_get_gecko_component_registrar(OSGK_Embedding*)
{
    return nullptr;
}

OSGK_GeckoMem* osgk_embedding_get_gecko_mem(OSGK_Embedding* handle)
{
    Embedding* embedding = EmbeddingOf(handle);
    GeckoMem* mem = embedding ? embedding->GetGeckoMem() : nullptr;
    return mem ? mem->GetHandle() : nullptr;
}

OSGK_ComponentMgr* osgk_embedding_get_component_mgr(OSGK_Embedding* handle)
{
    Embedding* embedding = EmbeddingOf(handle);
    ComponentMgr* manager = embedding ? embedding->GetComponentMgr() : nullptr;
    return manager ? manager->GetHandle() : nullptr;
}

// The return is the OSGK_SUCCEEDED test of the result, and *result is written only when the caller
// gave a place for it. A null manager yields OSGK_ERROR_NULL_POINTER.
int osgk_componentmgr_register_xpcom_factory(OSGK_ComponentMgr* handle, const OSGK_CID* classID,
                                             const char* className, const char* contractID, void* factory,
                                             OSGK_GeckoResult* result)
{
    ComponentMgr* manager = ObjectFromHandle<ComponentMgr>(handle);
    OSGK_GeckoResult registered =
        manager ? manager->RegisterXPCOMFactory(classID, className, contractID, factory) : OSGK_ERROR_NULL_POINTER;
    if (result)
        *result = registered;
    return OSGK_SUCCEEDED(registered);
}

// The previously registered contract, if any, is handed to the caller when previousContract is
// given and the caller must release it. Otherwise it is released here so its reference is not
// kept.
int osgk_embedding_register_js_global(OSGK_Embedding* handle, const char* name, const char* contractID,
                                      unsigned int flags, OSGK_String** previousContract, OSGK_GeckoResult* result)
{
    Embedding* embedding = EmbeddingOf(handle);
    BaseString* previous = nullptr;
    OSGK_GeckoResult registered =
        embedding ? embedding->RegisterJSGlobal(name, contractID, flags, &previous) : OSGK_ERROR_NULL_POINTER;
    if (previousContract)
        *previousContract = previous ? previous->GetHandle() : nullptr;
    else if (previous)
        osgk_release(previous->BaseHandle());
    if (result)
        *result = registered;
    return OSGK_SUCCEEDED(registered);
}

void osgk_embedding_set_auto_focus(OSGK_Embedding* handle, int autoFocus)
{
    if (Embedding* embedding = EmbeddingOf(handle))
        embedding->autoFocus = autoFocus != 0;
}

// A null embedding reports 0.
int osgk_embedding_get_auto_focus(OSGK_Embedding* handle)
{
    Embedding* embedding = EmbeddingOf(handle);
    return embedding && embedding->autoFocus;
}

// Focusing nobody takes focus away from whichever browser holds it.
OSGK_GeckoResult osgk_embedding_clear_focus(OSGK_Embedding* handle)
{
    Embedding* embedding = EmbeddingOf(handle);
    return embedding ? embedding->FocusBrowser(nullptr) : OSGK_ERROR_NULL_POINTER;
}
