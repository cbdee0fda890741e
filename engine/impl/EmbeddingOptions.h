// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "BaseObject.h"
#include "DirectoryService.h"

#include <memory>
#include <string>
#include <vector>

namespace OSGK {
namespace Impl {

// What an embedding is started with.
class EmbeddingOptions : public BaseObject<OSGK_EmbeddingOptions> {
public:
    std::unique_ptr<DirectoryService> directoryService;
    // Kept as given; the engine is linked into the process, nothing is
    // searched for.
    std::vector<std::string> searchPaths;

    DirectoryService& EnsureDirectoryService()
    {
        if (!directoryService)
            directoryService = std::make_unique<DirectoryService>();
        return *directoryService;
    }
};

} // namespace Impl
} // namespace OSGK
