// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "BaseObject.h"
#include "ComponentObjects.h"
#include "EngineContext.h"
#include "PreferenceTable.h"
#include "ProxyCredentials.h"
#include "osgk/Ref.h"

#include <memory>

namespace OSGK {
namespace Impl {

class Browser;
class EmbeddingOptions;

// One started engine: the toolkit, the shared engine context, the
// preferences global to its browsers and which browser holds the focus.
//
// initStage: 0 made, 1 toolkit and engine available, 2 engine context made,
// 3 ready. Only an embedding at stage 3 is handed out.
class Embedding : public BaseObject<OSGK_Embedding> {
public:
    // Null when start-up failed; the failure goes to *result when given.
    static Embedding* Create(EmbeddingOptions* options, OSGK_GeckoResult* result);
    ~Embedding() override;

    int32_t initStage = 0;
    bool autoFocus = true;
    Browser* focusedBrowser = nullptr;

    OSGK_GeckoResult FocusBrowser(Browser* browser);

    GeckoMem* GetGeckoMem();
    ComponentMgr* GetComponentMgr();
    OSGK_GeckoResult RegisterJSGlobal(const char* name, const char* contractID, unsigned int flags,
                                      BaseString** previousContract);

    void SetPreference(const std::string& name, PreferenceValue value);
    const PreferenceTable& Preferences() const { return preferences; }
    ProxyCredentials& Credentials() { return credentials; }
    EngineContext& Engine() { return *engine; }

private:
    Embedding() = default;
    OSGK_GeckoResult Start(EmbeddingOptions* options);

    std::unique_ptr<EngineContext> engine;
    PreferenceTable preferences;
    ProxyCredentials credentials;
    Ref<GeckoMem> geckoMem;
    Ref<ComponentMgr> componentMgr;
};

} // namespace Impl
} // namespace OSGK
