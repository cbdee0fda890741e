// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineTestSupport.h"
#include "impl/Browser.h"
#include "impl/ChromeModel.h"
#include "impl/Embedding.h"
#include "impl/EmbeddingOptions.h"
#include "osgk/Ref.h"

#include <gtest/gtest.h>

using namespace EngineTest;
using namespace OSGK::Impl;

namespace {

// Test object whose destructor sets the caller's flag, so a test can see the moment the last
// reference went and the object was deleted.
class Counted : public BaseObject<OSGK_String> {
public:
    explicit Counted(bool* destroyed) : destroyed(destroyed) {}
    ~Counted() override { *destroyed = true; }
    // Points at a flag owned by the test. The flag must outlive the object, since the destructor
    // writes through it.
    bool* destroyed;
};

// Gets the implementation object behind a C++ wrapper through its handle, so a test can read
// internal state such as focusedBrowser.
Embedding* EmbeddingOf(OSGK::Embedding& embedding)
{
    return ObjectFromHandle<Embedding>(embedding.GetObject());
}

Browser* BrowserOf(OSGK::Browser& browser)
{
    return ObjectFromHandle<Browser>(browser.GetObject());
}

// The handle is the address sizeof(void*) bytes into the implementation object, right after its
// virtual table pointer. A new object starts with refCount 1. osgk_addref and osgk_release return
// the count after the change, so the steps read 2, 1, 0.
TEST(HandlesTest, AHandleIsTheAddressOfTheReferenceCountAfterTheVirtualTable)
{
    OSGK_EmbeddingOptions* handle = osgk_embedding_options_create();
    EmbeddingOptions* options = ObjectFromHandle<EmbeddingOptions>(handle);
    EXPECT_EQ(reinterpret_cast<char*>(options) + sizeof(void*), reinterpret_cast<char*>(handle));
    EXPECT_EQ(1, handle->baseobj.refCount);
    EXPECT_EQ(2, osgk_addref(&handle->baseobj));
    EXPECT_EQ(1, osgk_release(&handle->baseobj));
    EXPECT_EQ(0, osgk_release(&handle->baseobj));
}

TEST(HandlesTest, RefHoldsOneReferenceAndReleasesItWhenRetargetedOrDestroyed)
{
    bool firstGone = false, secondGone = false;
    {
        // AttachNew takes over the new object's initial reference without adding one, which is why
        // the count reads 1 and not 2.
        OSGK::Ref<Counted> ref;
        ref.AttachNew(new Counted(&firstGone));
        EXPECT_EQ(1, ref->refCount);
        {
            // Copying a Ref adds a reference (1 to 2). Destroying the copy at the end of this
            // scope takes it back to 1.
            OSGK::Ref<Counted> copy = ref;
            EXPECT_EQ(2, ref->refCount);
        }
        EXPECT_EQ(1, ref->refCount);
        // Retargeting releases the old object. Its count was 1, so it is destroyed here, while the
        // new one lives on.
        ref.AttachNew(new Counted(&secondGone));
        EXPECT_TRUE(firstGone);
        EXPECT_FALSE(secondGone);
    }
    // Leaving the scope destroys ref, which drops the second object's only reference.
    EXPECT_TRUE(secondGone);
}

// Each block runs in a child process and must end it with the quoted assertion text. The text is
// matched as a regular expression against what the child writes to stderr.
TEST(HandlesDeathTest, CountingADeadObjectOrAttachingTheSameObjectAgainEndsTheProcess)
{
    EXPECT_DEATH(
        {
            bool gone = false;
            Counted* counted = new Counted(&gone);
            OSGK_BaseObject* handle = counted->BaseHandle();
            counted->refCount = 0;
            osgk_release(handle);
        },
        "obj->refCount > 0");
    // Attaching the pointer a Ref already holds is refused by assertion rather than counted twice.
    EXPECT_DEATH(
        {
            bool gone = false;
            OSGK::Ref<Counted> ref;
            Counted* counted = new Counted(&gone);
            ref.AttachNew(counted);
            ref.AttachNew(counted);
        },
        "obj != this->obj");
}

TEST(HandlesTest, WrapReleasesItsHandle)
{
    OSGK_EmbeddingOptions* handle = osgk_embedding_options_create();
    // The extra reference is the one the Wrap takes over, so the count is 2 going into the block.
    osgk_addref(&handle->baseobj);
    { OSGK::CXXAPI::Wrap<OSGK_EmbeddingOptions> wrap(handle); }
    // The Wrap's destruction released exactly one reference: 2 became 1.
    EXPECT_EQ(1, handle->baseobj.refCount);
    osgk_release(&handle->baseobj);
}

TEST(EmbeddingTest, AnotherInterfaceVersionGivesNoEmbeddingAndLeavesTheResult)
{
    // 12345 is a marker. A refused interface version must leave the caller's result untouched.
    OSGK_GeckoResult result = 12345;
    EXPECT_EQ(nullptr, osgk_embedding_create2(2, nullptr, &result));
    EXPECT_EQ(12345, result);
}

// The engine has no component services: registering with them fails and
// says so, and nothing comes back in previous.
TEST(EmbeddingTest, StartsToStageThreeAndRefusesComponentRegistrations)
{
    QuietMediaOutput();
    OSGK_GeckoResult result = 1;
    OSGK_EmbeddingOptions* options = osgk_embedding_options_create();
    osgk_embedding_options_add_search_path(options, "/nowhere");
    // Creation still succeeds with a search path that does not exist, and it reaches initStage 3.
    OSGK_Embedding* embedding = osgk_embedding_create2(1, options, &result);
    ASSERT_NE(nullptr, embedding);
    EXPECT_EQ(OSGK_OK, result);
    EXPECT_EQ(3, ObjectFromHandle<Embedding>(embedding)->initStage);

    OSGK_GeckoMem* mem = osgk_embedding_get_gecko_mem(embedding);
    EXPECT_NE(nullptr, mem);
    // Asking twice returns the same memory object, not a new one per call.
    EXPECT_EQ(mem, osgk_embedding_get_gecko_mem(embedding));

    OSGK_ComponentMgr* manager = osgk_embedding_get_component_mgr(embedding);
    ASSERT_NE(nullptr, manager);
    OSGK_CID cid = {};
    result = 0;
    EXPECT_FALSE(osgk_componentmgr_register_xpcom_factory(manager, &cid, "Thing", "@kestu/thing;1", nullptr, &result));
    EXPECT_EQ(OSGK_ERROR_NOT_AVAILABLE, result);

    // previous starts non-null, so the test can see that a failed registration writes null into
    // it.
    OSGK_String* previous = reinterpret_cast<OSGK_String*>(0x1);
    EXPECT_FALSE(osgk_embedding_register_js_global(embedding, "kestu", "@kestu/thing;1", jsgPrivileged, &previous,
                                                   &result));
    EXPECT_EQ(OSGK_ERROR_FAILURE, result);
    EXPECT_EQ(nullptr, previous);

    // Auto focus starts on. Clearing focus with no browser at all still answers OSGK_OK.
    EXPECT_TRUE(osgk_embedding_get_auto_focus(embedding));
    osgk_embedding_set_auto_focus(embedding, 0);
    EXPECT_FALSE(osgk_embedding_get_auto_focus(embedding));
    EXPECT_EQ(OSGK_OK, osgk_embedding_clear_focus(embedding));

    // Zero means the test held the last reference to the embedding. The options keep their own
    // count and are released separately.
    EXPECT_EQ(0, osgk_release(&embedding->baseobj));
    osgk_release(&options->baseobj);
}

// Auto focus is on by default, so the first browser made takes the focus. Focusing the browser
// that already has it still answers OSGK_OK.
TEST(EmbeddingTest, TheFirstBrowserTakesTheFocusAndGivesItUpWhenItGoes)
{
    OSGK::EmbeddingOptions options;
    OSGK::Embedding embedding(options);
    Embedding* impl = EmbeddingOf(embedding);
    auto first = std::make_unique<OSGK::Browser>(embedding, 200, 100);
    OSGK::Browser second(embedding, 200, 100);
    EXPECT_EQ(BrowserOf(*first), impl->focusedBrowser);
    EXPECT_EQ(OSGK_OK, second.Focus());
    EXPECT_EQ(BrowserOf(second), impl->focusedBrowser);
    EXPECT_EQ(OSGK_OK, second.Focus());
    // first is given the focus again, so that destroying it exercises the clearing path. The focus
    // then goes to nobody, not to second.
    first->Focus();
    first.reset();
    EXPECT_EQ(nullptr, impl->focusedBrowser);
    EXPECT_EQ(OSGK_OK, embedding.ClearFocus());
}

TEST(EmbeddingTest, NoBrowserOnANullEmbeddingAndANullBrowserDoesNothing)
{
    // Every browser call below accepts a null handle. lock_data writes 0 to dirty, and the string
    // getters return an empty string that the caller frees with free().
    OSGK_Browser* browser = osgk_browser_create(nullptr, 100, 100);
    ASSERT_EQ(nullptr, browser);
    osgk_browser_navigate(browser, "http://127.0.0.1:1/");
    osgk_browser_resize(browser, 10, 10);
    int dirty = 1;
    EXPECT_EQ(nullptr, osgk_browser_lock_data(browser, &dirty));
    EXPECT_EQ(0, dirty);
    EXPECT_FALSE(osgk_browser_event_key(browser, 'a', keyPressed));
    char* url = osgk_browser_get_url(browser);
    EXPECT_STREQ("", url);
    free(url);
    char* result = osgk_browser_evaluate_javascript(browser, "1");
    EXPECT_STREQ("", result);
    free(result);
}

TEST(BrowserStateTest, AntialiasAnswersTwoWhenOnAndIgnoresUnknownTypes)
{
    OSGK::Browser browser(SharedEmbedding(), 100, 100);
    OSGK_Browser* handle = browser.GetObject();
    EXPECT_EQ(antiAliasSubpixel, osgk_browser_get_antialias(handle));
    osgk_browser_set_antialias(handle, antiAliasNone);
    EXPECT_EQ(antiAliasNone, osgk_browser_get_antialias(handle));
    // Gray reads back as subpixel, so the getter only ever reports none or subpixel.
    osgk_browser_set_antialias(handle, antiAliasGray);
    EXPECT_EQ(antiAliasSubpixel, osgk_browser_get_antialias(handle));
    osgk_browser_set_antialias(handle, antiAliasNone);
    // An out-of-range type (7) is ignored and leaves the earlier setting in place.
    osgk_browser_set_antialias(handle, static_cast<OSGK_AntiAliasType>(7));
    EXPECT_EQ(antiAliasNone, osgk_browser_get_antialias(handle));
}

TEST(BrowserStateTest, UserDataIsKeptByKeyAndReplacedOnlyWhenAsked)
{
    OSGK::Browser browser(SharedEmbedding(), 100, 100);
    OSGK_Browser* handle = browser.GetObject();
    int p = 0, q = 0;
    void* found = nullptr;
    EXPECT_FALSE(osgk_browser_get_user_data(handle, 7, &found));
    // A missing key answers false even when there is nowhere to put the value.
    EXPECT_FALSE(osgk_browser_get_user_data(handle, 7, nullptr));
    EXPECT_TRUE(osgk_browser_set_user_data(handle, 7, &q, 1));
    // With the replace flag 0, an existing key is kept and the call fails. With 1 it overwrites,
    // as shown two lines below.
    EXPECT_FALSE(osgk_browser_set_user_data(handle, 7, &p, 0));
    EXPECT_TRUE(osgk_browser_get_user_data(handle, 7, &found));
    EXPECT_EQ(&q, found);
    EXPECT_TRUE(osgk_browser_set_user_data(handle, 7, &p, 1));
    EXPECT_TRUE(osgk_browser_get_user_data(handle, 7, &found));
    EXPECT_EQ(&p, found);
    EXPECT_FALSE(osgk_browser_get_user_data(handle, 8, &found));
}

TEST(BrowserStateTest, ChromeLimitsContentSizeAndAddsItsOwnHeight)
{
    OSGK::Browser browser(SharedEmbedding(), 640, 360);
    ChromeModel chrome(*BrowserOf(browser), 640, 360);
    int x = -1, y = -1, cx = 0, cy = 0;
    chrome.GetDimensions(ChromeModel::InnerSize, nullptr, nullptr, &cx, &cy);
    EXPECT_EQ(640, cx);
    EXPECT_EQ(360, cy);
    chrome.GetDimensions(ChromeModel::OuterSize, nullptr, nullptr, &cx, &cy);
    // The outer size adds the chrome's 128 pixels: 360 + 128 = 488.
    EXPECT_EQ(488, cy);

    // The request is clamped: 2000x1000 becomes 1280x715 inside.
    chrome.SizeBrowserTo(2000, 1000);
    chrome.GetDimensions(ChromeModel::InnerSize, nullptr, nullptr, &cx, &cy);
    EXPECT_EQ(1280, cx);
    EXPECT_EQ(715, cy);
    // When both sizes are asked for, the outer one is reported: 715 + 128 = 843.
    chrome.GetDimensions(ChromeModel::OuterSize | ChromeModel::InnerSize, nullptr, nullptr, &cx, &cy);
    EXPECT_EQ(1280, cx);
    EXPECT_EQ(843, cy);

    // Setting an outer height of 600 leaves 600 - 128 = 472 for the content. The position is
    // stored as given.
    chrome.SetDimensions(ChromeModel::Position | ChromeModel::OuterSize, 10, 20, 800, 600);
    chrome.GetDimensions(ChromeModel::Position | ChromeModel::InnerSize, &x, &y, &cx, &cy);
    EXPECT_EQ(10, x);
    EXPECT_EQ(20, y);
    EXPECT_EQ(472, cy);
}

} // namespace
