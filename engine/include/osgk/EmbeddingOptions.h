// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/Wrap.h"

namespace OSGK {

// The options the engine starts with. The embedding's thread (osgk_embedding.h).
class EmbeddingOptions {
public:
    // The wrap holds the new options' one reference and releases it when they are destroyed.
    // Embedding reads them through GetObject while they live.
    EmbeddingOptions() : wrap(osgk_embedding_options_create()) {}

    void AddSearchPath(const char* path) { osgk_embedding_options_add_search_path(wrap.GetObject(), path); }
    void AddComponentsPath(const char* path)
    {
        osgk_embedding_options_add_components_path(wrap.GetObject(), path);
    }
    void SetProfileDir(const char* profileDir, const char* localProfileDir)
    {
        osgk_embedding_options_set_profile_dir(wrap.GetObject(), profileDir, localProfileDir);
    }

    // The handle carries no added reference.
    OSGK_EmbeddingOptions* GetObject() const { return wrap.GetObject(); }

private:
    CXXAPI::Wrap<OSGK_EmbeddingOptions> wrap;
};

} // namespace OSGK
