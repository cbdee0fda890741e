// SPDX-License-Identifier: LGPL-2.1-or-later
#include "WindowZOrder.h"

#include "KestuWindow.h"

#include <algorithm>
#include <utility>

std::vector<KestuWindow*> InZOrder(const std::vector<KestuWindow*>& registryOrder)
{
    std::vector<std::pair<int, KestuWindow*>> placed;
    for (KestuWindow* window : registryOrder) {
        const int z = window->GetZOrder();
        // Inserting before the first entry with an equal or higher Z puts a later window ahead of
        // earlier equals: registry order A (Z 1) then B (Z 1) gives B, A.
        const auto place = std::find_if(placed.begin(), placed.end(), [z](const auto& entry) { return entry.first >= z; });
        placed.insert(place, {z, window});
    }
    std::vector<KestuWindow*> windows;
    windows.reserve(placed.size());
    for (const auto& entry : placed)
        windows.push_back(entry.second);
    return windows;
}
