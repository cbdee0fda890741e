// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "RemoteKeys.h"

#include <optional>

// The remote-control key of a GDK key value, if it is one.
std::optional<RemoteKey> RemoteKeyOf(unsigned keyval);
