// SPDX-License-Identifier: LGPL-2.1-or-later
// Elements inside shadow roots, as a player written as a custom element keeps
// its VIDEO: reported as the page's other elements are, and followed.

#include "ElementWindowsFixture.h"

#include "KestuWindowManager.h"

using namespace EngineTest;

namespace {

class ElementShadowRootsTest : public ElementWindowsTest {
protected:
    // Runs script in the page with "shadow" the open root of #host.
    std::string InShadow(const std::string& script)
    {
        return browser.EvaluateJavascript("var shadow = document.getElementById('host').shadowRoot;" + script);
    }
};

// A host stacked at z-index 4 whose open shadow root holds a VIDEO and, in a
// shadow root of its own, an EMBED; a slotted OBJECT; a host whose root is
// closed.
const char* kShadowPage = R"HTML(<html><body style="margin:0">
<div id="host" style="position:absolute;left:100px;top:50px;z-index:4">
  <object id="slotted" data="s.swf" style="display:block;width:200px;height:100px"></object></div>
<div id="closedhost" style="position:absolute;left:700px;top:50px"></div>
<script>
var open = document.getElementById('host').attachShadow({mode: 'open'});
open.innerHTML = "<video id='inshadow' src='clip.webm' data-kind='main' style='display:block;width:320px;height:180px'>" +
  "<source src='a.webm' type='video/webm'></video><div id='inner'></div><slot></slot>";
open.getElementById('inner').attachShadow({mode: 'open'}).innerHTML =
  "<embed id='deep' src='d.swf' style='display:block;width:120px;height:60px'>";
document.getElementById('closedhost').attachShadow({mode: 'closed'}).innerHTML =
  "<video id='closed' style='display:block;width:320px;height:180px'></video>";
</script></body></html>)HTML";

TEST_F(ElementShadowRootsTest, ElementsInOpenShadowRootsAreReportedWithTheirPlaceAttributesAndOrder)
{
    ASSERT_TRUE(Load(kShadowPage));
    const struct {
        const char* id;
        const char* tag;
        int x, y, width, height;
        int z;
    } cases[] = {
        {"inshadow", "VIDEO", 100, 50, 320, 180, 4},
        {"deep", "EMBED", 100, 230, 120, 60, 4},
        {"slotted", "OBJECT", 100, 290, 200, 100, 4},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WaitForGeometry(c.id, c.x, c.y, c.width, c.height)) << c.id;
        KestuWindow* window = WindowOf(c.id);
        EXPECT_EQ(window->GetTagName(), c.tag) << c.id;
        EXPECT_TRUE(window->IsVisible()) << c.id;
        EXPECT_EQ(window->GetZOrder(), c.z) << c.id;
    }
    EXPECT_EQ(WindowOf("inshadow")->GetAttribute("data-kind"), "main");
    EXPECT_EQ(WindowOf("inshadow")->GetAttribute("type"), "video/webm") << "a SOURCE child's type";
}

TEST_F(ElementShadowRootsTest, ChangesInsideShadowRootsAreFollowed)
{
    ASSERT_TRUE(Load(kShadowPage));
    ASSERT_TRUE(WaitForGeometry("inshadow", 100, 50, 320, 180));
    ASSERT_TRUE(WaitForGeometry("deep", 100, 230, 120, 60));

    InShadow("shadow.getElementById('inshadow').style.width = '640px'");
    EXPECT_TRUE(WaitForGeometry("inshadow", 100, 50, 640, 180));
    InShadow("var added = document.createElement('video'); added.id = 'added';"
             "added.style.cssText = 'position:absolute;left:500px;top:400px;width:400px;height:225px';"
             "shadow.appendChild(added)");
    EXPECT_TRUE(WaitForGeometry("added", 600, 450, 400, 225)) << "an element added to a shadow root";
    InShadow("shadow.getElementById('inner').shadowRoot.getElementById('deep').setAttribute('src', 'e.swf')");
    EXPECT_TRUE(WaitFor([&] { return WindowOf("deep")->GetAttribute("src") == "e.swf"; })) << "in a nested root";
    InShadow("shadow.getElementById('inshadow').remove()");
    EXPECT_TRUE(WaitFor([&] { return WindowOf("inshadow") == nullptr; }));
}

// The page defines its player element after the element is in the page: the
// upgrade attaches the shadow root and fills it, and nothing else changes.
TEST_F(ElementShadowRootsTest, APlayerDefinedLateIsReported)
{
    ASSERT_TRUE(Load("<html><body style='margin:0'><late-player id='late' "
                     "style='position:absolute;left:10px;top:400px'></late-player>"
                     "<embed id='marker' src='m.swf' style='width:50px;height:50px'></body></html>"));
    ASSERT_TRUE(WaitFor([&] { return WindowOf("marker") != nullptr; }));
    browser.EvaluateJavascript("customElements.define('late-player', class extends HTMLElement {"
                               "  constructor() { super(); this.attachShadow({mode: 'open'}).innerHTML ="
                               "    \"<video id='late-video' style='display:block;width:480px;height:270px'></video>\"; }"
                               "})");
    EXPECT_TRUE(WaitForGeometry("late-video", 10, 400, 480, 270));
}

// Focus goes to the element in its shadow tree; one the page made focusable
// keeps its place in the tab order.
TEST_F(ElementShadowRootsTest, AnElementInAShadowRootTakesTheFocus)
{
    ASSERT_TRUE(Load(kShadowPage));
    InShadow("shadow.getElementById('inshadow').insertAdjacentHTML('afterend', "
             "\"<video id='controlled' controls style='display:block;width:160px;height:90px'></video>\")");
    for (const char* id : {"inshadow", "controlled"})
        ASSERT_TRUE(WaitFor([&] { return WindowOf(id) != nullptr; })) << id;

    const struct {
        const char* id;
        const char* tabindex;
    } cases[] = {{"inshadow", "-1"}, {"controlled", "null"}};
    for (const auto& c : cases) {
        const std::string focused = std::string("!!shadow.activeElement && shadow.activeElement.id == '") + c.id + "'";
        WindowOf(c.id)->SetFocus(true);
        EXPECT_TRUE(WaitFor([&] { return InShadow(focused) == "true"; })) << c.id;
        EXPECT_EQ(InShadow(std::string("shadow.getElementById('") + c.id + "').getAttribute('tabindex')"), c.tabindex)
            << c.id;
        WindowOf(c.id)->SetFocus(false);
        EXPECT_TRUE(WaitFor([&] { return InShadow(focused) == "false"; })) << c.id;
    }
}

} // namespace
