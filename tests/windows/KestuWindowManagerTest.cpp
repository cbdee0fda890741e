// SPDX-License-Identifier: LGPL-2.1-or-later
#include "IRegionLocker.h"
#include "WindowTestFixture.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using Registry = WindowTest;

TEST_F(Registry, TheFirstWindowIsTheMainWindowAndIsNeverListed)
{
    RecordingListener listener;
    registry->RegisterListener(&listener);
    KestuWindow* main = Make(0, 0, 1280, 720);
    EXPECT_EQ(registry->GetMainWindow(), main);
    EXPECT_TRUE(registry->GetWindows().empty());
    EXPECT_TRUE(listener.added.empty());
    EXPECT_EQ(listener.preCreated, std::vector<KestuWindow*>{main});

    KestuWindow* plugin = Make(10, 10, 320, 240);
    EXPECT_EQ(registry->GetWindows(), std::vector<KestuWindow*>{plugin});
    EXPECT_EQ(listener.added, std::vector<KestuWindow*>{plugin});
    EXPECT_EQ(registry->FindByNativeWindow(main->GetNativeWindow()), nullptr);
    EXPECT_EQ(registry->FindByNativeWindow(plugin->GetNativeWindow()), plugin);
    EXPECT_EQ(registry->FindByNativePort(plugin->GetNativePort()), plugin);
    EXPECT_EQ(registry->FindByNativePort(main->GetNativePort()), nullptr);
}

TEST_F(Registry, KeepsRegistrationOrderAndFindsTheFirstActiveWindow)
{
    Make(0, 0, 1280, 720);
    KestuWindow* a = Make(0, 0, 10, 10);
    KestuWindow* b = Make(0, 0, 10, 10);
    KestuWindow* c = Make(0, 0, 10, 10);
    c->SetActive(true);
    b->SetActive(true);
    a->SetFullScreen();
    c->SetFullScreen();
    EXPECT_EQ(registry->GetActiveWindow(), b);
    EXPECT_EQ(registry->GetFullScreenWindow(), c) << "full screen counts only for an active window";

    registry->Remove(b);
    EXPECT_EQ(registry->GetWindows(), (std::vector<KestuWindow*>{a, c}));
    EXPECT_EQ(registry->GetActiveWindow(), c);
    registry->Remove(b);
    EXPECT_EQ(registry->GetWindows(), (std::vector<KestuWindow*>{a, c}));

    c->Destroy();
    EXPECT_EQ(registry->GetWindows(), std::vector<KestuWindow*>{a});
    EXPECT_EQ(registry->GetActiveWindow(), nullptr);
}

// A walk of the list is not disturbed by what the walk does to the registry:
// a window removed meanwhile does not make the walk skip the next one.
TEST_F(Registry, AWalkSeesTheWindowsListedWhenItStarted)
{
    Make(0, 0, 1280, 720);
    KestuWindow* a = Make(0, 0, 10, 10);
    KestuWindow* b = Make(0, 0, 10, 10);
    KestuWindow* c = Make(0, 0, 10, 10);
    std::vector<KestuWindow*> walked;
    for (KestuWindow* window : registry->GetWindows()) {
        walked.push_back(window);
        if (window == a)
            registry->Remove(a);
    }
    EXPECT_EQ(walked, (std::vector<KestuWindow*>{a, b, c}));
    EXPECT_EQ(registry->GetWindows(), (std::vector<KestuWindow*>{b, c}));
}

// Kept for the drawing interposer and plug-ins: the window being painted is
// the one named by the last start, until the end of its paint (whatever the
// end names).
TEST_F(Registry, ThePaintingWindowIsTheOneBetweenStartAndEndOfItsPaint)
{
    Make(0, 0, 1280, 720);
    KestuWindow* plugin = Make(0, 0, 10, 10);
    EXPECT_EQ(registry->GetPaintingWindow(), nullptr);
    registry->WindowStartPaint(plugin);
    EXPECT_EQ(registry->GetPaintingWindow(), plugin);
    registry->WindowEndPaint(nullptr);
    EXPECT_EQ(registry->GetPaintingWindow(), nullptr);
}

TEST_F(Registry, WaitForDirtyReportsAndClearsTheSignal)
{
    EXPECT_FALSE(registry->WaitForDirty(0));
    registry->SignalDirty();
    EXPECT_TRUE(registry->WaitForDirty(0));
    EXPECT_FALSE(registry->WaitForDirty(0)) << "the signal is cleared by the wait";

    registry->SignalDirty();
    EXPECT_TRUE(registry->WaitForDirty(50)) << "a signal given before the wait still counts";

    // A signal from another thread wakes the waiter. The signaller cannot know
    // when the waiter has started waiting, so it signals until the waiter is
    // back; a waiter that no signal wakes is still waiting when the test
    // gives up, well before its own time-out ends it.
    std::promise<bool> woken;
    std::future<bool> result = woken.get_future();
    std::thread waiter([&] { woken.set_value(registry->WaitForDirty(10000)); });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < giveUp)
        registry->SignalDirty();
    const bool back = result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    waiter.join();
    EXPECT_TRUE(back) << "no signal woke the waiter";
    EXPECT_TRUE(result.get());
}

class RecordingLocker : public IRegionLocker {
public:
    bool LockRegion() override
    {
        calls.push_back("lock");
        return true;
    }
    void UnlockRegion(bool updated) override { calls.push_back(updated ? "unlock updated" : "unlock"); }
    std::vector<std::string> calls;
};

TEST_F(Registry, TheGlobalSurfaceIsLockedThroughTheLenderOnly)
{
    registry->LockGlobalSurface();
    registry->UnlockGlobalSurface(true);
    RecordingLocker locker;
    registry->SetGlobalLocker(&locker);
    registry->LockGlobalSurface();
    registry->UnlockGlobalSurface(false);
    registry->LockGlobalSurface();
    registry->UnlockGlobalSurface(true);
    EXPECT_EQ(locker.calls, (std::vector<std::string>{"lock", "unlock", "lock", "unlock updated"}));
}

// The registry belongs to the thread that made it: a call from another one
// ends the process, naming the member.
TEST(RegistryDeathTest, ACallFromAnotherThreadEndsTheProcess)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    KestuWindowManager* registry = KestuWindowManager::GetInstance();
    registry->GetWindows();
    EXPECT_DEATH(std::thread([registry] { registry->GetWindows(); }).join(),
                 "GetWindows was called on a thread that does not own it");
    EXPECT_DEATH(std::thread([registry] { registry->FindByNativePort(1); }).join(),
                 "FindByNativePort was called on a thread that does not own it");
}

} // namespace
