// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

using StartupPairs = std::vector<std::pair<std::string, std::string>>;

// What the element's properties ask the player to open.
struct StartupRequest {
    std::string location;
    std::string controlScript;
    int width = 0;
    int height = 0;
    // Further parameters as the fields of a GstStructure without its name:
    // `ks-title="A title, with a comma", ks-lang=en`. Values are plain text.
    std::string params;
};

// Called on the thread that starts the element.

// The name/value pairs for FlashOpen, every value URL-encoded as the player
// decodes it; false with a message in *error when the request cannot be
// opened (no location, a params text that does not parse, or a name that
// the properties or the client's own channel set).
bool MakeStartupPairs(const StartupRequest& request, StartupPairs* pairs, std::string* error);
