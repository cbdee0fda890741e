// SPDX-License-Identifier: LGPL-2.1-or-later
#include "Embedding.h"

#include "Browser.h"
#include "EmbeddingOptions.h"
#include "EngineDisplay.h"
#include "EnginePreferences.h"
#include "SoftwareRendering.h"
#include "EngineSandbox.h"
#include "VideoRings.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace OSGK {
namespace Impl {

namespace {

// Either field stays empty when its directory is not configured.
struct ProfileDirectories {
    std::string data;
    std::string cache;
};

ProfileDirectories ProfileOf(const EmbeddingOptions* options)
{
    ProfileDirectories profile;
    if (!options || !options->directoryService)
        return profile;
    // Results are not checked: a failed lookup leaves its field empty, because GetFile clears its
    // output first.
    options->directoryService->GetFile("ProfD", nullptr, &profile.data);
    options->directoryService->GetFile("ProfLD", nullptr, &profile.cache);
    return profile;
}

} // namespace

// The start result is reported even on failure; the half-started embedding is then deleted, and
// its destructor unwinds only the stages Start reached.
Embedding* Embedding::Create(EmbeddingOptions* options, OSGK_GeckoResult* result)
{
    Embedding* embedding = new Embedding();
    OSGK_GeckoResult started = embedding->Start(options);
    if (result)
        *result = started;
    if (OSGK_FAILED(started)) {
        delete embedding;
        return nullptr;
    }
    return embedding;
}

OSGK_GeckoResult Embedding::Start(EmbeddingOptions* options)
{
    EngineDisplay& display = EngineDisplay::Instance();
    // The display is put into use before GTK initializes.
    display.Use();
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fputs("FAILED to initialize xpcom env\n", stderr);
        return OSGK_ERROR_FAILURE;
    }
    // Stage 1: the toolkit is up. A refused sandbox returns failure from this stage.
    initStage = 1;
    const SandboxChoice sandbox = ChooseSandbox(display);
    if (sandbox.refused)
        return OSGK_ERROR_FAILURE;
    // Before any web process exists: they inherit the tap's environment.
    VideoRings& rings = VideoRings::Instance();
    rings.SetUp(sandbox.enabled);
    KeepGraphicsDriverOutOfThisProcess();

    // The directories are made before the engine context is built on their paths.
    if (options && options->directoryService)
        options->directoryService->CreateProfileDirectories();
    ProfileDirectories profile = ProfileOf(options);
    engine = std::make_unique<EngineContext>(profile.data, profile.cache);
    // The video rings folder is passed only when the rings were set up.
    ConfineWebProcesses(engine->Context(), sandbox,
                        rings.IsSetUp() ? std::vector<std::string>{rings.Folder()} : std::vector<std::string>{});
    initStage = 2;

    initStage = 3;
    return OSGK_OK;
}

// Undoes Start's stages in reverse: it drops the component objects, then releases the engine
// context only if stage 2 was reached.
Embedding::~Embedding()
{
    if (initStage > 2)
        --initStage;
    componentMgr = Ref<ComponentMgr>();
    geckoMem = Ref<GeckoMem>();
    if (initStage > 1) {
        --initStage;
        engine.reset();
    }
    if (initStage > 0)
        --initStage;
}

// Focusing the already focused browser does nothing. The old browser is blurred first, with a flag
// telling it whether focus goes to no browser. focusedBrowser changes before the new browser is
// focused, and that browser's result is returned; otherwise the blur result is returned.
OSGK_GeckoResult Embedding::FocusBrowser(Browser* browser)
{
    if (browser == focusedBrowser)
        return OSGK_OK;
    OSGK_GeckoResult result = OSGK_OK;
    if (focusedBrowser)
        result = focusedBrowser->DoFocus(false, browser == nullptr);
    focusedBrowser = browser;
    if (browser)
        return browser->DoFocus(true, false);
    return result;
}

// Created on first request, and only once Start has finished; before that, null is returned.
GeckoMem* Embedding::GetGeckoMem()
{
    if (!geckoMem && initStage >= 3)
        geckoMem.AttachNew(new GeckoMem());
    return geckoMem.get();
}

// Same lazy creation as GetGeckoMem, tied to a completed Start.
ComponentMgr* Embedding::GetComponentMgr()
{
    if (!componentMgr && initStage >= 3)
        componentMgr.AttachNew(new ComponentMgr());
    return componentMgr.get();
}

OSGK_GeckoResult Embedding::RegisterJSGlobal(const char*, const char*, unsigned int, BaseString** previousContract)
{
    // The engine has no category manager to declare script globals with.
    if (previousContract)
        *previousContract = nullptr;
    return OSGK_ERROR_FAILURE;
}

void Embedding::SetPreference(const std::string& name, PreferenceValue value)
{
    // The value is stored even before the engine exists; when an engine is running, it is also
    // applied at once.
    preferences.Set(name, std::move(value));
    if (engine)
        ApplyPreference(*engine, preferences, name);
}

} // namespace Impl
} // namespace OSGK
