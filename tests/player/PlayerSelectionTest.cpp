// SPDX-License-Identifier: LGPL-2.1-or-later
#include "IWindowWidget.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PlayerSelection.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using player_selection::AbsoluteSource;
using player_selection::ChooseWindow;

namespace {

// Every choice is made against this address. A relative source takes only its scheme and host, so
// the "/watch/" path and the query never reach a resolved source.
constexpr const char* kPage = "http://www.videosite.com/watch/show.html?id=7";

// Stands in for the page element behind a plug-in window (the engine's
// VIDEO, EMBED or OBJECT element): it answers its attributes and visibility
// as the page would.
class PageElement : public IWindowWidget {
public:
    PageElement(std::map<std::string, std::string> attributes, bool visible, std::string tag)
        : attributes(std::move(attributes)), visible(visible), tag(std::move(tag))
    {
    }

    std::string GetTagName() override { return tag; }
    // An attribute the element lacks answers an empty string, and the chooser treats that the same
    // as no source.
    std::string GetAttribute(const std::string& name) override
    {
        const auto found = attributes.find(name);
        return found == attributes.end() ? std::string() : found->second;
    }
    bool IsVisible() override { return visible; }

private:
    std::map<std::string, std::string> attributes;
    bool visible;
    std::string tag;
};

// One plug-in window to make. It has a position and size in page pixels and the attributes its
// element answers, by default a single "src". It also records whether the element is visible,
// whether the window starts active and enabled for rendering, the pixels cropped from its right
// edge, and its tag.
struct Element {
    int x, y, width, height;
    std::map<std::string, std::string> attributes = {{"src", "http://cdn.videosite.com/player.swf"}};
    bool visible = true;
    bool active = false;
    bool renderEnabled = true;
    int cropRight = 0;
    std::string tag = "EMBED";
};

struct Case {
    const char* what;
    std::vector<Element> elements;
    // Index of the window chosen; -1 for none.
    int chosen;
};

// A case is named by what it shows.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

// A 640 × 360 window at the page corner with the default source, a ratio of about 1.78 that passes
// every size and ratio rule in the table.
const Element kVideo = {0, 0, 640, 360};

// Replaces the whole attribute map, so the default "src" is gone unless the new map names one.
Element With(Element element, std::map<std::string, std::string> attributes)
{
    element.attributes = std::move(attributes);
    return element;
}

// Copies the element and changes only its tag and active flag.
Element Tagged(Element element, const char* tag, bool active = false)
{
    element.tag = tag;
    element.active = active;
    return element;
}

// The table pins down the limits. A window needs at least 300 × 230 after the crop, and ratios of
// 1.0 and 3.0 pass while 0.75 and 3.33 fail. It must not sit at a negative position. It must be
// visible and render-enabled, and it needs a source from src, source or data unless its type is
// the sourceless one. With an active window, a candidate must be at least as close to 16:9 as the
// active one: 480 × 270 replaces an active 640 × 360, but 400 × 300 does not.
const Case kCases[] = {
    {"a 640 x 360 player with a source", {kVideo}, 0},
    {"299 pixels wide is too narrow", {{0, 0, 299, 230}}, -1},
    {"300 x 230 is just large enough", {{0, 0, 300, 230}}, 0},
    {"229 rows are too few", {{0, 0, 400, 229}}, -1},
    {"the size counts after the crop", {{0, 0, 330, 240, {{"src", "v.swf"}}, true, false, true, 40}}, -1},
    {"ratio 3.33 is too wide", {{0, 0, 1000, 300}}, -1},
    {"ratio 3.0 is still a video", {{0, 0, 900, 300}}, 0},
    {"ratio 0.75 is too tall", {{0, 0, 300, 400}}, -1},
    {"ratio 1.0 is still a video", {{0, 0, 400, 400}}, 0},
    {"a window partly left of the page", {{-1, 0, 640, 360}}, -1},
    {"a window partly above the page", {{0, -1, 640, 360}}, -1},
    {"a hidden window", {{0, 0, 640, 360, {{"src", "v.swf"}}, false}}, -1},
    {"a window the script took out of the choice", {{0, 0, 640, 360, {{"src", "v.swf"}}, true, false, false}}, -1},
    {"no source and an ordinary type", {With(kVideo, {{"type", "application/x-shockwave-flash"}})}, -1},
    {"no source but the sourceless player's type",
     {With(kVideo, {{"type", "application/x-vnd.movenetworks.qm"}})}, 0},
    {"\"source\" names the source", {With(kVideo, {{"source", "clip.mp4"}})}, 0},
    {"\"data\" names the source", {With(kVideo, {{"data", "clip.swf"}})}, 0},
    {"the first fitting window wins, not the closest", {{0, 0, 400, 300}, kVideo}, 0},
    {"unfit windows are passed over", {{0, 0, 200, 150}, {0, 0, 1000, 300}, kVideo}, 2},
    {"a wider window beats an active 4:3 one", {{0, 0, 400, 300, {{"src", "a"}}, true, true}, kVideo}, 1},
    {"a 4:3 window does not beat an active 16:9 one", {{0, 0, 640, 360, {{"src", "a"}}, true, true}, {0, 0, 400, 300}}, -1},
    {"the active window itself is not chosen again", {{0, 0, 640, 360, {{"src", "a"}}, true, true}}, -1},
    {"as close as the active one wins", {{0, 0, 640, 360, {{"src", "a"}}, true, true}, {0, 0, 480, 270}}, 1},
};

class PlayerSelection : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        // Creating plug-in windows needs GTK, so the whole test stops here when no display can be
        // opened.
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "plug-in windows need an X display";
        // A zero default crop means only each element's cropRight changes the size the chooser
        // sees.
        KestuWindowManager::GetInstance()->SetDefaultCrop(0, 0, 0, 0);
        // The first window made is the page's own; the rest are plug-in windows.
        KestuWindowManager::GetInstance()->SetMainWindow(nullptr);
        // This page window is never put in the list handed to the chooser.
        Make({0, 0, 1280, 720});
    }

    void TearDown() override
    {
        windows.clear();
        // Resetting the main window lets the next test's first Make again become the page's own
        // window.
        KestuWindowManager::GetInstance()->SetMainWindow(nullptr);
    }

    // Windows for the elements, in order; active is the one marked active.
    std::vector<KestuWindow*> MakeAll(const std::vector<Element>& all, KestuWindow*& active)
    {
        // If several elements are marked active, the last one is returned. With none marked,
        // active stays null.
        std::vector<KestuWindow*> listed;
        active = nullptr;
        for (const Element& element : all) {
            listed.push_back(Make(element));
            if (element.active)
                active = listed.back();
        }
        return listed;
    }

    KestuWindow* Make(const Element& element)
    {
        // The window keeps a raw pointer to its element. Both are owned by the fixture until
        // TearDown, so every pointer in a listed vector stays valid for the whole test.
        elements.emplace_back(new PageElement(element.attributes, element.visible, element.tag));
        windows.emplace_back(new KestuWindow(elements.back().get()));
        KestuWindow* window = windows.back().get();
        window->Create(element.x, element.y, element.width, element.height);
        // Only the right edge is cropped. For example, 330 wide with cropRight 40 leaves 290,
        // below the 300 minimum.
        window->SetCrop(0, 0, element.cropRight, 0);
        window->SetActive(element.active);
        window->SetRenderEnabled(element.renderEnabled);
        return window;
    }

    // Windows go before the elements they ask.
    std::vector<std::unique_ptr<PageElement>> elements;
    std::vector<std::unique_ptr<KestuWindow>> windows;
};

TEST_P(PlayerSelection, PicksTheFirstWindowThatLooksLikeTheVideo)
{
    const Case& c = GetParam();
    KestuWindow* active = nullptr;
    const std::vector<KestuWindow*> listed = MakeAll(c.elements, active);
    // Windows go in page order with the active one, and an expected index of -1 means the choice
    // must be null.
    const player_selection::Choice choice = ChooseWindow(listed, active, kPage);
    EXPECT_EQ(choice.window, c.chosen < 0 ? nullptr : listed[c.chosen]) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerSelection, ::testing::ValuesIn(kCases));

// The player's own choice: a VIDEO candidate beats an advertisement slot
// (OBJECT, EMBED or IFRAME), before or after the slot was chosen, whatever
// their ratios; nothing else replaces the slot, and nothing replaces a VIDEO.
TEST_F(PlayerSelection, AVideoBeatsWhatIsNotAVideo)
{
    // At 300 × 250 (ratio 1.2), the advertisement passes the size rules on its own. The later
    // cases show a VIDEO wins only if it also passes them: 1000 × 300 and 290 × 250 leave the
    // advertisement chosen.
    const Element advert = {0, 0, 300, 250};
    const Element squareVideo = Tagged({0, 0, 400, 300}, "VIDEO");
    const Case cases[] = {
        {"a video after an advertisement", {Tagged(advert, "IFRAME"), squareVideo}, 1},
        {"an advertisement alone", {Tagged(advert, "OBJECT")}, 0},
        {"a video too wide to be one", {advert, Tagged({0, 0, 1000, 300}, "VIDEO")}, 0},
        {"a video too small to be one", {advert, Tagged({0, 0, 290, 250}, "VIDEO")}, 0},
        {"a video beats the chosen advertisement", {Tagged(kVideo, "OBJECT", true), squareVideo}, 1},
        {"no other slot replaces it", {Tagged(advert, "IFRAME", true), kVideo}, -1},
        {"no video replaces a chosen video", {Tagged(squareVideo, "VIDEO", true), Tagged(kVideo, "VIDEO")}, -1},
    };
    // Windows from earlier cases stay in the fixture until TearDown. Only this case's windows are
    // listed, and their active flags are cleared before the next case.
    for (const Case& c : cases) {
        KestuWindow* active = nullptr;
        const std::vector<KestuWindow*> listed = MakeAll(c.elements, active);
        const player_selection::Choice choice = player_selection::ChooseWindowPreferringVideo(listed, active, kPage);
        EXPECT_EQ(choice.window, c.chosen < 0 ? nullptr : listed[c.chosen]) << c.what;
        for (KestuWindow* window : listed)
            window->SetActive(false);
    }
}

// Two equally good windows: whichever is not on view is as good as the one
// that is, so repeated choices alternate between them.
TEST_F(PlayerSelection, EquallyGoodWindowsTakeTurns)
{
    // With nothing active, the first window wins. With one active, the other equal window counts
    // as good enough, so three calls give first, second, first.
    KestuWindow* first = Make(kVideo);
    KestuWindow* second = Make(kVideo);
    const std::vector<KestuWindow*> listed = {first, second};
    EXPECT_EQ(ChooseWindow(listed, nullptr, kPage).window, first);
    EXPECT_EQ(ChooseWindow(listed, first, kPage).window, second);
    EXPECT_EQ(ChooseWindow(listed, second, kPage).window, first);
}

TEST_F(PlayerSelection, TheChosenSourceIsAbsolute)
{
    // Empty src and source count as absent, so data supplies the source. The relative
    // "media/clip.swf" is resolved at the site root, not under the page's /watch/ directory.
    KestuWindow* window = Make(With(kVideo, {{"src", ""}, {"source", ""}, {"data", "media/clip.swf"}}));
    EXPECT_EQ(ChooseWindow({window}, nullptr, kPage).source, "http://www.videosite.com/media/clip.swf");
}

struct SourceCase {
    const char* source;
    const char* page;
    const char* absolute;
};

TEST(MediaSource, RelativeSourcesTakeThePagesSchemeAndHost)
{
    // The cases show how a source is resolved. A relative source is joined to the scheme, host and
    // any port with a single '/', and a leading '/' is not doubled. Absolute http and https
    // sources are kept, an empty source stays empty, and an empty page leaves "/clip.swf".
    const SourceCase cases[] = {
        {"clip.swf", kPage, "http://www.videosite.com/clip.swf"},
        {"/media/clip.swf", kPage, "http://www.videosite.com/media/clip.swf"},
        {"clip.swf", "http://www.videosite.com", "http://www.videosite.com/clip.swf"},
        {"clip.swf", "http://site.com:8080/a/b", "http://site.com:8080/clip.swf"},
        {"clip.swf", "https://s.tv/a", "https://s.tv/clip.swf"},
        {"http://cdn.videosite.com/clip.swf", kPage, "http://cdn.videosite.com/clip.swf"},
        {"https://cdn.videosite.com/clip.swf", kPage, "https://cdn.videosite.com/clip.swf"},
        {"", kPage, ""},
        {"clip.swf", "", "/clip.swf"},
    };
    for (const SourceCase& c : cases)
        EXPECT_EQ(AbsoluteSource(c.source, c.page), c.absolute) << c.source << " on " << c.page;
}

} // namespace

// A state settles once it has been seen, unchanged, for the whole settle
// time; a change starts the time again, and what is left is told.
TEST(SettleClock, AStateSettlesAfterTheSettleTimeUnchangedAndSaysWhatIsLeft)
{
    // A trace with a 200 ms settle time: "a" first seen at 10 leaves 200, and 60 remain at 150.
    // "b" at 180 restarts the time, so 1 remains at 379 and it settles at 380. The empty state
    // gives -1 left both before any state and after one settles.
    player_selection::SettleClock clock(200);
    const struct {
        const char* state;
        int64_t now;
        bool settled;
        int64_t left;
    } steps[] = {
        {"", 0, false, -1},     {"a", 10, false, 200}, {"a", 150, false, 60}, {"b", 180, false, 200},
        {"b", 379, false, 1},   {"b", 380, true, 0},   {"b", 900, true, 0},   {"", 901, false, -1},
    };
    for (const auto& step : steps) {
        // Settled runs before Left at every step, so Left always reports on the state just given.
        EXPECT_EQ(clock.Settled(step.state, step.now), step.settled) << step.state << " at " << step.now;
        EXPECT_EQ(clock.Left(step.now), step.left) << step.state << " at " << step.now;
    }
}
