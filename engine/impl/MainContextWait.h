// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <functional>

namespace OSGK {
namespace Impl {

// Runs nested iterations of the default main context until `done` answers
// true or `deadlineMs` has passed; answers whether `done` came true. Other
// sources are dispatched meanwhile, so callers must be ready for re-entry.
bool IterateUntil(const std::function<bool()>& done, unsigned deadlineMs);

} // namespace Impl
} // namespace OSGK
