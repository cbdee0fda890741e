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
// null or false. Build with `pkg-config --cflags --libs flashclient`.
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

// The client handle.
class FlashClient;

extern "C" {

FLASHCLIENT_API FlashClient* FlashCreate(int destPitch);
// Starts the player with count name/value pairs; 1 when started, else 0.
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
FLASHCLIENT_API void FlashSetDestPitch(FlashClient* client, int pitch);
FLASHCLIENT_API void FlashSetWorkingPath(FlashClient* client, const char* path);
FLASHCLIENT_API void FlashSendKeyStroke(FlashClient* client, int key);
FLASHCLIENT_API void FlashSendMouseClick(FlashClient* client, int x, int y);
FLASHCLIENT_API void FlashSendMouseMove(FlashClient* client, int x, int y);
FLASHCLIENT_API void FlashSetCrop(FlashClient* client, int left, int top, int right, int bottom);
FLASHCLIENT_API void FlashSetCallback(FlashClient* client, IFlashPlayerListener* listener);
FLASHCLIENT_API void FlashSmallStep(FlashClient* client, bool forward);
FLASHCLIENT_API void FlashBigStep(FlashClient* client, bool forward);
FLASHCLIENT_API void FlashPause(FlashClient* client);
FLASHCLIENT_API void FlashPlay(FlashClient* client);
FLASHCLIENT_API bool FlashIsPaused(FlashClient* client);
FLASHCLIENT_API bool FlashIsDone(FlashClient* client);
FLASHCLIENT_API void FlashSetVolume(FlashClient* client, int volume);
FLASHCLIENT_API void FlashActivateExt(FlashClient* client, int extension);
// text is already URL-encoded by the host; callback names the script
// function that asked for it (OnGetText).
FLASHCLIENT_API void FlashUserText(FlashClient* client, const char* text, const char* callback, bool flag);

} // extern "C"

#endif
