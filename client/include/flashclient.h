// SPDX-License-Identifier: LGPL-2.1-or-later
// flashclient: the host's side of the Kestu player.
//
// A host (a C++ program) creates one client per piece of content, gives it a
// listener, opens it with the player's start-up parameters, keeps calling
// FlashUpdate while the content plays, reads frames between FlashLockImage
// and FlashUnlockImage, sends remote-control keys, and finally closes it:
//
//     FlashClient* client = FlashCreate(0);
//     FlashSetCallback(client, &myListener);
//     FlashSetWorkingPath(client, "/usr/lib/kestu");
//     const char* names[] = {"src", "width", "height"};
//     const char* values[] = {"http://example.com/", "1280", "720"};
//     if (FlashOpen(client, 3, names, values)) {
//         while (playing) {
//             FlashUpdate(client, 40000);   // OnNewFrame runs in here
//             ...
//         }
//         FlashClose(client);
//     }
//
// Every function accepts a null client and then does nothing, returning 0,
// null or false. Build with `pkg-config --cflags --libs flashclient`. A
// host's listener derives from FlashPlayerListenerBase and overrides what
// it watches.
#ifndef FLASHCLIENT_H
#define FLASHCLIENT_H

#ifndef __cplusplus
#error "flashclient.h declares a C++ callback interface; include it from C++"
#endif

#define FLASHCLIENT_API __attribute__((visibility("default")))

// The host's callback object. The operations are called on the client's
// event thread, except OnNewFrame (on the thread that calls FlashUpdate) and
// the OnPlaybackEnded of a failed FlashOpen (on the thread that opens).
// String arguments are valid only during the call and are still URL-encoded
// where the player encoded them. The slot order is part of the interface.
class IFlashPlayerListener {
public:
    virtual ~IFlashPlayerListener() {}
    virtual void OnPlaybackStarted() = 0;
    virtual void OnPlaybackEnded() = 0;
    virtual void OnNewFrame() = 0;
    virtual void OnPaused() = 0;
    virtual void OnResumed() = 0;
    virtual void OnProgress(int progress) = 0;
    virtual void OnPlayTime(int seconds) = 0;
    virtual void OnDuration(int seconds) = 0;
    virtual void OnConfigChange(int width, int height) = 0;
    virtual void OnModeChange(int mode) = 0;
    virtual void OnNotify(const char* first, const char* second, int value) = 0;
    virtual void OnExtensionOn(int id, const char* first, const char* second) = 0;
    virtual void OnExtensionOff(int id) = 0;
    virtual void OnGetText(const char* prompt, const char* callback) = 0;
    virtual void OnCanPause(bool canPause) = 0;
    virtual void OnCanSkip(bool canSkip) = 0;
    virtual void OnCanSetVolume(bool canSetVolume) = 0;
};

// A listener that ignores every call: a host derives from it and overrides
// the calls it watches. Its handlers run on the threads said above.
class FlashPlayerListenerBase : public IFlashPlayerListener {
public:
    void OnPlaybackStarted() override {}
    void OnPlaybackEnded() override {}
    void OnNewFrame() override {}
    void OnPaused() override {}
    void OnResumed() override {}
    void OnProgress(int) override {}
    void OnPlayTime(int) override {}
    void OnDuration(int) override {}
    void OnConfigChange(int, int) override {}
    void OnModeChange(int) override {}
    void OnNotify(const char*, const char*, int) override {}
    void OnExtensionOn(int, const char*, const char*) override {}
    void OnExtensionOff(int) override {}
    void OnGetText(const char*, const char*) override {}
    void OnCanPause(bool) override {}
    void OnCanSkip(bool) override {}
    void OnCanSetVolume(bool) override {}
};

// The client handle.
class FlashClient;

extern "C" {

FLASHCLIENT_API FlashClient* FlashCreate(int destPitch);
// Starts the player with count name/value pairs; 1 when started, else 0
// (the client says why, see FlashSetLogFunction). A pair whose name is one
// the client sets itself (FlashGetOwnedParameterNames) fails the open.
// Started means forked: a player program that cannot be run is told later,
// as the end of its playback (FlashGetPlayerEnd says why).
FLASHCLIENT_API int FlashOpen(FlashClient* client, int count, const char** names, const char** values);
// Stops the player and removes the shared objects; the client can be opened again.
FLASHCLIENT_API void FlashClose(FlashClient* client);
// Sends the keep-alive ping when due and waits up to timeout microseconds
// for a frame; OnNewFrame runs in here.
FLASHCLIENT_API void FlashUpdate(FlashClient* client, int timeout);
// Takes the frame-buffer lock (at most 1 second); FlashUnlockImage releases
// it only when the client holds it.
FLASHCLIENT_API void FlashLockImage(FlashClient* client);
FLASHCLIENT_API void FlashUnlockImage(FlashClient* client);
// The frame pixels (rows of FlashGetPitch bytes), or in compositing mode
// (KESTU_USE_XCOMPOSITE=1) the X window id of the window on view.
FLASHCLIENT_API void* FlashGetImage(FlashClient* client);
FLASHCLIENT_API int FlashGetWidth(FlashClient* client);
FLASHCLIENT_API int FlashGetHeight(FlashClient* client);
FLASHCLIENT_API int FlashGetPitch(FlashClient* client);
FLASHCLIENT_API int FlashGetDepth(FlashClient* client);
// The destination pitch and the crop are recorded, for the next open and
// in the open frame buffer's header; the player acts on neither: rows are
// always FlashGetPitch bytes and the picture is never cropped.
FLASHCLIENT_API void FlashSetDestPitch(FlashClient* client, int pitch);
FLASHCLIENT_API void FlashSetWorkingPath(FlashClient* client, const char* path);
FLASHCLIENT_API void FlashSendKeyStroke(FlashClient* client, int key);
FLASHCLIENT_API void FlashSendMouseClick(FlashClient* client, int x, int y);
FLASHCLIENT_API void FlashSendMouseMove(FlashClient* client, int x, int y);
FLASHCLIENT_API void FlashSetCrop(FlashClient* client, int left, int top, int right, int bottom);
FLASHCLIENT_API void FlashSetCallback(FlashClient* client, IFlashPlayerListener* listener);
// back true steps backwards, false forwards.
FLASHCLIENT_API void FlashSmallStep(FlashClient* client, bool back);
FLASHCLIENT_API void FlashBigStep(FlashClient* client, bool back);
FLASHCLIENT_API void FlashPause(FlashClient* client);
FLASHCLIENT_API void FlashPlay(FlashClient* client);
// Always false: the player's state reaches the host through the listener
// (OnPaused, OnResumed, OnPlaybackEnded).
FLASHCLIENT_API bool FlashIsPaused(FlashClient* client);
FLASHCLIENT_API bool FlashIsDone(FlashClient* client);
FLASHCLIENT_API void FlashSetVolume(FlashClient* client, int volume);
FLASHCLIENT_API void FlashActivateExt(FlashClient* client, int extension);
// text is already URL-encoded by the host; callback names the script
// function that asked for it (OnGetText).
FLASHCLIENT_API void FlashUserText(FlashClient* client, const char* text, const char* callback, bool flag);

// Extensions of this library, beside the 27 functions above (same soname).

// How the player of the client's last open ended. The client reaps its
// player when the event pipe ends (before the listener hears
// OnPlaybackEnded) and when it is closed, and keeps what it saw until the
// next open.
enum FlashPlayerEnd {
    FLASH_PLAYER_NOT_ENDED = 0,   // running, not reaped by the client, or never started
    FLASH_PLAYER_EXITED = 1,      // *detail: its exit status
    FLASH_PLAYER_KILLED = 2,      // *detail: the signal's number
    FLASH_PLAYER_NOT_STARTED = 3, // the program could not be run; *detail: errno of the exec
};
// detail may be null.
FLASHCLIENT_API FlashPlayerEnd FlashGetPlayerEnd(FlashClient* client, int* detail);

// The start-up parameter names the client sets itself, for its channel to
// the player ("sem", "mm", "ms", "ipc_name"): a null-terminated list.
// FlashOpen refuses a pair with one of these names, in any case.
FLASHCLIENT_API const char* const* FlashGetOwnedParameterNames(void);

// Receives each of the client's own messages (a failed open and why, a
// frame lock that failed): one text without a line feed, on the thread the
// message arises on; data is the host's. The messages of the player and of
// the frame-signal queue go to standard error, not here.
typedef void (*FlashLogFunction)(const char* message, void* data);
// For the whole process. Null restores the default, which prints each
// message to standard output without a line feed. A message under way may
// still reach the previous function.
FLASHCLIENT_API void FlashSetLogFunction(FlashLogFunction function, void* data);

} // extern "C"

#endif
