// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "osgk/EmbeddingOptions.h"

namespace OSGK {

// The engine, started from the options; a failed start leaves a null
// handle, on which no browser can be made. Its thread is the one that makes
// it, where GTK runs (osgk_embedding.h).
class Embedding {
public:
    explicit Embedding(const EmbeddingOptions& options)
        : wrap(osgk_embedding_create2(OSGK_EMBEDDING_INTERFACE_VERSION, options.GetObject(), nullptr))
    {
    }

    void SetAutoFocus(bool autoFocus) { osgk_embedding_set_auto_focus(wrap.GetObject(), autoFocus); }
    bool GetAutoFocus() const { return osgk_embedding_get_auto_focus(wrap.GetObject()) != 0; }
    OSGK_GeckoResult ClearFocus() { return osgk_embedding_clear_focus(wrap.GetObject()); }

    OSGK_Embedding* GetObject() const { return wrap.GetObject(); }

private:
    CXXAPI::Wrap<OSGK_Embedding> wrap;
};

} // namespace OSGK
