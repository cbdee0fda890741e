// SPDX-License-Identifier: LGPL-2.1-or-later
// A host written from the documented interface alone: its own
// declaration of IFlashPlayerListener and its own extern "C" declarations of
// the functions it calls, linked against the built library without its
// header. It drives the stand-in player byte for byte.

#include "RecordingListenerOf.h"
#include "StandinHarness.h"

#include <gtest/gtest.h>

// The callback interface, slot by slot as documented.
class IFlashPlayerListener {
public:
    // Declaration order fixes each method's vtable slot, and the library calls through those
    // slots, so adding, removing or reordering a method here makes it call the wrong function; the
    // virtual destructor takes the first two slots, which puts OnPlaybackStarted at 2.
    virtual ~IFlashPlayerListener() {}                                 // slots 0, 1
    virtual void OnPlaybackStarted() = 0;                              // 2
    virtual void OnPlaybackEnded() = 0;                                // 3
    virtual void OnNewFrame() = 0;                                     // 4
    virtual void OnPaused() = 0;                                       // 5
    virtual void OnResumed() = 0;                                      // 6
    virtual void OnProgress(int) = 0;                                  // 7
    virtual void OnPlayTime(int) = 0;                                  // 8
    virtual void OnDuration(int) = 0;                                  // 9
    virtual void OnConfigChange(int width, int height) = 0;            // 10
    virtual void OnModeChange(int) = 0;                                // 11
    virtual void OnNotify(const char*, const char*, int) = 0;          // 12
    virtual void OnExtensionOn(int, const char*, const char*) = 0;     // 13
    virtual void OnExtensionOff(int) = 0;                              // 14
    virtual void OnGetText(const char*, const char*) = 0;              // 15
    virtual void OnCanPause(bool) = 0;                                 // 16
    virtual void OnCanSkip(bool) = 0;                                  // 17
    virtual void OnCanSetVolume(bool) = 0;                             // 18
};

// The exported functions as documented; the handle is opaque here.
extern "C" {
// These C names and signatures must match what the library exports, because nothing here checks
// them against its header: with C linkage a mismatch still links and goes wrong only at run time.
void* FlashCreate(int destPitch);
int FlashOpen(void* client, int count, const char** names, const char** values);
void FlashClose(void* client);
void FlashUpdate(void* client, int timeout);
void FlashLockImage(void* client);
void FlashUnlockImage(void* client);
void* FlashGetImage(void* client);
int FlashGetWidth(void* client);
int FlashGetHeight(void* client);
int FlashGetPitch(void* client);
int FlashGetDepth(void* client);
void FlashSetWorkingPath(void* client, const char* path);
void FlashSendKeyStroke(void* client, int key);
void FlashSendMouseClick(void* client, int x, int y);
void FlashSendMouseMove(void* client, int x, int y);
void FlashSetCrop(void* client, int left, int top, int right, int bottom);
// The listener is handed over as this file's own interface type, so the library's calls land on
// the recording listener only if the slot layout above matches.
void FlashSetCallback(void* client, IFlashPlayerListener* listener);
void FlashSmallStep(void* client, bool back);
void FlashBigStep(void* client, bool back);
void FlashPause(void* client);
void FlashPlay(void* client);
bool FlashIsPaused(void* client);
bool FlashIsDone(void* client);
void FlashSetVolume(void* client, int volume);
void FlashActivateExt(void* client, int extension);
void FlashUserText(void* client, const char* text, const char* callback, bool flag);
}

namespace {

using HostListener = RecordingListenerOf<IFlashPlayerListener>;

TEST(IndependentHost, DrivesThePlayerThroughTheLibraryByteForByte)
{
    standin::Folder folder;
    folder.Script("say START PLAYBACK\\n\n"
                  "say CONFIG 320 240\n"
                  "say CANPAUSE 1\n"
                  "say CANSKIP 1\n"
                  "say CANSETVOLUME 0\n"
                  "say MODE 0\n"
                  "say DURATION 600\n"
                  "say TIME 12\n"
                  "say PROGRESS 2\n"
                  "say PAUSED\n"
                  "say RESUMED\n"
                  "say NOTIFY Title%20here subtitle 5\n"
                  "say EXTON 2 Lyrics on\n"
                  "say EXTOFF 2\n"
                  "say GETTEXT Search%3A onSearch\n"
                  "waitcmd TEXT\n"
                  "frame 7f 99\n"
                  "mark framed\n");
    HostListener listener;
    // A destPitch of 0 is passed, and the pitch checked below still comes out as 320 pixels × 4
    // bytes = 1280.
    void* client = FlashCreate(0);
    ASSERT_NE(client, nullptr);
    FlashSetCallback(client, &listener);
    FlashSetWorkingPath(client, folder.Path().c_str());
    FlashSetCrop(client, 1, 2, 3, 4);
    const char* names[] = {"src", "width", "height"};
    const char* values[] = {"http://example.com/video", "320", "240"};
    // The three name/value pairs are read in parallel from the two arrays, and an open that
    // succeeds returns 1.
    ASSERT_EQ(FlashOpen(client, 3, names, values), 1);

    // Each scripted say line should reach the listener as one call, in script order, with percent
    // escapes such as %20 and %3A passed through undecoded.
    const std::vector<std::string> events = {
        "OnPlaybackStarted",  "OnConfigChange 320 240", "OnCanPause 1", "OnCanSkip 1",  "OnCanSetVolume 0",
        "OnModeChange 0",   "OnDuration 600",   "OnPlayTime 12", "OnProgress 2", "OnPaused",
        "OnResumed",  "OnNotify Title%20here subtitle 5", "OnExtensionOn 2 Lyrics on", "OnExtensionOff 2",
        "OnGetText Search%3A onSearch",
    };
    // The calls arrive while the player runs, so the test waits for the count before it compares
    // the lines.
    ASSERT_TRUE(listener.WaitForCount(events.size()));
    EXPECT_EQ(listener.Lines(), events);
    // The PAUSED line was followed by RESUMED, so the client reports itself neither paused nor
    // done.
    EXPECT_FALSE(FlashIsPaused(client));
    EXPECT_FALSE(FlashIsDone(client));

    // Each host call below should yield one command line, in call order. The key 0x110000 arrives
    // as its decimal 1114112, back is sent as 1 and forward as 0, and the user text gains a
    // leading @.
    FlashSendKeyStroke(client, 0x110000);
    FlashSendMouseClick(client, 160, 120);
    FlashSendMouseMove(client, 5, 6);
    FlashSmallStep(client, true);
    FlashBigStep(client, false);
    FlashPause(client);
    FlashPlay(client);
    FlashSetVolume(client, 80);
    FlashActivateExt(client, 2);
    FlashUserText(client, "kittens%20video", "onSearch", true);
    const std::string commands = "KEY 1114112\n"
                                 "CLICK 160,120\n"
                                 "MOVE 5,6\n"
                                 "STEP 1\n"
                                 "BIGSTEP 0\n"
                                 "PAUSE\n"
                                 "PLAY\n"
                                 "VOL 80\n"
                                 "EXT 2\n"
                                 "TEXT @kittens%20video onSearch 1\n";
    // The script's waitcmd TEXT holds back the frame until the last of these commands is seen; on
    // failure, the commands seen so far are printed.
    EXPECT_TRUE(folder.WaitForCommands(commands)) << folder.Commands();

    // The framed mark is written only after the frame, so the update that follows has a frame to
    // deliver and counts OnNewFrame once.
    ASSERT_TRUE(folder.WaitForMark("framed"));
    FlashUpdate(client, 2000000);
    EXPECT_EQ(listener.Frames(), 1);
    // The pixels are read only between lock and unlock; the size matches the CONFIG line, and
    // depth 32 is 4 bytes per pixel.
    FlashLockImage(client);
    const unsigned char* pixels = static_cast<const unsigned char*>(FlashGetImage(client));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(FlashGetWidth(client), 320);
    EXPECT_EQ(FlashGetHeight(client), 240);
    EXPECT_EQ(FlashGetPitch(client), 1280);
    EXPECT_EQ(FlashGetDepth(client), 32);
    // Every byte of every row must equal 7f: 240 rows of 1280 bytes, 307200 bytes in all.
    size_t wrong = 0;
    for (int row = 0; row < FlashGetHeight(client); ++row)
        for (int byte = 0; byte < FlashGetPitch(client); ++byte)
            wrong += pixels[row * FlashGetPitch(client) + byte] != 0x7f;
    EXPECT_EQ(wrong, 0u);
    FlashUnlockImage(client);

    FlashClose(client);
    EXPECT_EQ(folder.Commands(), commands + "STOP\n");
    EXPECT_EQ(folder.Record("exit"), "stop");
}

} // namespace
