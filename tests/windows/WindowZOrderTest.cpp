// SPDX-License-Identifier: LGPL-2.1-or-later
// The order windows are drawn in, bottom first, as the compositor and the
// drawing over the page both take it.
#include "WindowTestFixture.h"
#include "WindowZOrder.h"

#include <string>
#include <vector>

namespace {

using ZOrder = WindowTest;

TEST_F(ZOrder, WindowsAreDrawnInAscendingZOrderAndALaterOneGoesBelowAnEqualOne)
{
    const struct {
        const char* what;
        std::vector<int> zs;        // in registry order
        std::vector<int> drawn;     // registry positions, bottom first
    } cases[] = {
        {"distinct", {5, 1, 3}, {1, 2, 0}},
        {"all equal", {2, 2, 2}, {2, 1, 0}},
        {"a tie among others", {7, 2, 0, 2}, {2, 3, 1, 0}},
        {"negative", {0, -1}, {1, 0}},
    };
    Make(0, 0, 64, 64); // the main window, never listed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<RecordingWidget>> widgets;
        std::vector<KestuWindow*> listed;
        for (int z : c.zs) {
            widgets.push_back(std::make_unique<RecordingWidget>());
            widgets.back()->z = z;
            listed.push_back(Make(0, 0, 16, 16, widgets.back().get()));
        }
        std::vector<KestuWindow*> expected;
        for (int position : c.drawn)
            expected.push_back(listed[position]);
        EXPECT_EQ(InZOrder(listed), expected);
        for (KestuWindow* window : listed)
            for (auto it = windows.begin(); it != windows.end(); ++it)
                if (it->get() == window) {
                    windows.erase(it);
                    break;
                }
    }
}

} // namespace
