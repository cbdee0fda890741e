// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CompositingMode.h"

#include <cstdlib>

bool UseXCompositeFromEnvironment()
{
    // Only a value whose first character is '1' selects compositing; unset or empty does not.
    const char* value = std::getenv("KESTU_USE_XCOMPOSITE");
    return value && value[0] == '1';
}
