// SPDX-License-Identifier: LGPL-2.1-or-later
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "ScriptHostTest.h"

#include <memory>

namespace {

// Widget objects over real plug-in windows (not shown on screen: the
// functions under test need no GTK window).
class Widgets : public ScriptHostTest {
protected:
    // Hands the window to the script as the global "w", as onNewWindow does.
    void Expose(KestuWindow* window, const char* name = "w")
    {
        // Replaces the script's onNewWindow handler on each call. The widget from the next
        // JSNewWindow then lands in the global of that name. The name is pasted between single
        // quotes in the source, so it must not contain one.
        Eval("kestu.onNewWindow = function (widget) { globalThis['" + std::string(name) + "'] = widget; }");
        // The host hands the window to that handler right away, which the tests rely on when they
        // read the global in the very next Eval.
        host.JSNewWindow(window);
    }

    // A default window: the tests expect it to report 640 by 480 with no crop until one is set.
    KestuWindow window;
};

// Own keys come in the order the widget's members are installed: functions and live actual* values
// first, and the width, height, x and y snapshot last.
TEST_F(Widgets, NamesInInstallationOrder)
{
    Expose(&window);
    EXPECT_EQ(Eval("Object.keys(w).join(',')"),
              "actualWidth,actualHeight,actualX,actualY,setActive,setCrop,isActive,isVisible,getAttribute,"
              "hasAttribute,getTagName,getPixel,getPixelData,getZIndex,isFullScreen,setUseRealWindow,mouseDown,"
              "mouseUp,click,resize,mouseMove,keyDown,keyUp,focus,enableRender,isRenderEnabled,height,width,x,y");
}

TEST_F(Widgets, SnapshotAndLiveSize)
{
    Expose(&window);
    // width, height and x are read once, when the widget is made; the actual* values read the
    // window at each access, so the two agree until the window changes.
    EXPECT_EQ(Eval("[w.width, w.height, w.actualWidth, w.actualHeight, w.x, w.actualY].join()"), "640,480,640,480,0,0");
    // The arguments are left, top, right, bottom. Width becomes 640 - 40 - 0 = 600 and height 480
    // - 0 - 30 = 450, while the snapshot keeps 640 and 480.
    window.SetCrop(40, 0, 0, 30);
    EXPECT_EQ(Eval("[w.width, w.actualWidth, w.height, w.actualHeight].join()"), "640,600,480,450");
    EXPECT_EQ(Eval("w.actualWidth = 5; w.actualWidth"), "600") << "writing an actual property does nothing";
    Expose(&window, "again");
    // Each exposure makes a new object, but both objects read the same window.
    EXPECT_EQ(Eval("[again === w, again.actualWidth === w.actualWidth].join()"), "false,true");
}

TEST_F(Widgets, FunctionsReachTheWindow)
{
    Expose(&window);
    // Packed as alpha, red, green, blue from the high byte down, as the getPixelData cases show:
    // the second pixel gives 0x80 = 128, 0x40 = 64, 0x20 = 32 and 0x10 = 16.
    const uint32_t pixels[] = {0xFFFFFFFFu, 0x80402010u};
    ASSERT_TRUE(window.SubImage(0, 0, 2, 1, pixels));
    // The cases run in order on one window and build on each other. setActive with no argument
    // activates, undefined deactivates and 1 activates again. getPixel returns a signed int, so
    // all ones reads -1, and pixels outside the window read zero. setCrop(1, 2, 3, 4) leaves 640 -
    // 1 - 3 = 636 by 480 - 2 - 4 = 474.
    const std::pair<const char*, const char*> cases[] = {
        {"w.isActive()", "false"},
        {"w.setActive(); w.isActive()", "true"},
        {"w.setActive(undefined); w.isActive()", "false"},
        {"w.setActive(1); w.isActive()", "true"},
        {"w.getPixel(0, 0)", "-1"},
        {"JSON.stringify(w.getPixelData(0, 0))", "{\"a\":255,\"r\":255,\"g\":255,\"b\":255}"},
        {"JSON.stringify(w.getPixelData(1, 0))", "{\"a\":128,\"r\":64,\"g\":32,\"b\":16}"},
        {"w.getPixel(-1, 0)", "0"},
        {"JSON.stringify(w.getPixelData(9999, 0))", "{\"a\":0,\"r\":0,\"g\":0,\"b\":0}"},
        {"w.enableRender(false); w.isRenderEnabled()", "false"},
        {"w.enableRender(); w.isRenderEnabled()", "true"},
        {"w.getTagName() + '|' + w.getAttribute('src') + '|' + w.hasAttribute('src')", "||false"},
        {"w.setCrop(1, 2, 3, 4); w.actualWidth + ',' + w.actualHeight", "636,474"},
        {"[w.getZIndex(), w.isFullScreen(), w.isVisible()].join()", "0,false,false"},
        {"typeof w.click(10, 20)", "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.first), c.second) << c.first;
    // The last setActive(1) left the C++ window active, which shows the script calls act on the
    // window itself.
    EXPECT_TRUE(window.IsActive());
}

// A widget function called on any other receiver acts as though it had no window: reads give
// false, zero or the default, and setActive changes nothing.
TEST_F(Widgets, AnotherReceiverActsAsNoWindow)
{
    Expose(&window);
    const std::pair<const char*, const char*> cases[] = {
        {"w.isActive.call({})", "false"},
        {"w.isRenderEnabled.call(kestu)", "true"},
        {"w.getPixel.call(globalThis, 0, 0)", "0"},
        {"JSON.stringify(w.getPixelData.call(5))", "{\"a\":0,\"r\":0,\"g\":0,\"b\":0}"},
        {"w.setActive.call({}); w.isActive()", "false"},
        {"String(Object.getOwnPropertyDescriptor(w, 'actualWidth') !== undefined)", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.first), c.second) << c.first;
}

// Checks that a widget whose window was destroyed stops reading it, even when a new window may sit
// at the same address.
TEST_F(Widgets, AWidgetWhoseWindowIsGoneActsAsNoWindow)
{
    auto gone = std::make_unique<KestuWindow>();
    Expose(gone.get());
    gone->SetActive(true);
    EXPECT_EQ(Eval("w.isActive()"), "true");
    gone.reset();
    // A new window may well take the old one's address.
    auto successor = std::make_unique<KestuWindow>();
    // Made active, so a widget still reading by address would answer true.
    successor->SetActive(true);
    // Live reads fall back to no window (false, undefined, and render enabled by default), while
    // the width snapshot still gives 640.
    EXPECT_EQ(Eval("[w.isActive(), typeof w.actualWidth, w.isRenderEnabled(), w.width].join()"),
              "false,undefined,true,640");
    // Writes through the stale widget must leave the successor active and rendering.
    Eval("w.setActive(false); w.enableRender(false)");
    EXPECT_TRUE(successor->IsActive());
    EXPECT_TRUE(successor->IsRenderEnabled());
}

// The manager is a singleton shared with other tests. A main window is added only when none
// exists, and the test expects getWidgets to list the three plug-ins alone.
TEST_F(Widgets, RegistryFunctions)
{
    KestuWindowManager* manager = KestuWindowManager::GetInstance();
    KestuWindow main;
    if (!manager->GetMainWindow())
        manager->Add(&main);
    KestuWindow first, second, third;
    for (KestuWindow* plugin : {&first, &second, &third})
        manager->Add(plugin);
    // A right crop of 40 makes the second plug-in's width 600.
    second.SetCrop(0, 0, 40, 0);
    EXPECT_EQ(Eval("kestu.getWidgets().map(function (w) { return w.width; }).join()"), "640,600,640");
    EXPECT_EQ(Eval("typeof kestu.getActiveWidget()"), "undefined");
    second.SetActive(true);
    EXPECT_EQ(Eval("kestu.getActiveWidget().width"), "600");
    // Each call builds a fresh widget object.
    EXPECT_EQ(Eval("kestu.getActiveWidget() === kestu.getActiveWidget()"), "false");
    // The trap setters are deleted within the same Eval, so they reach no later script.
    EXPECT_EQ(Eval("Object.defineProperty(Array.prototype, 0, { set() { throw new Error('trap'); } });"
                   "Object.defineProperty(Object.prototype, 'width', { set() { throw new Error('trap'); } });"
                   "var all = kestu.getWidgets(); delete Array.prototype[0]; delete Object.prototype.width;"
                   "all.length + ':' + all[0].width"),
              "3:640")
        << "setters on the prototypes neither trap nor stop the lists";
    Eval("kestu.setDefaultCrop(1, 2, 3, 4)");
    // Packs the four values into digits: 1 + 2*10 + 3*100 + 4*1000 = 4321 shows they land as left,
    // top, right, bottom.
    EXPECT_EQ(manager->GetDefaultCropLeft() + manager->GetDefaultCropTop() * 10 + manager->GetDefaultCropRight() * 100 +
                  manager->GetDefaultCropBottom() * 1000,
              4321);
    // Resets the shared default crop and removes the plug-ins, so later tests see no crop and none
    // of these stack windows.
    manager->SetDefaultCrop(0, 0, 0, 0);
    for (KestuWindow* plugin : {&first, &second, &third})
        manager->Remove(plugin);
}

} // namespace
