// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// FlashClient: one player process driven by the host. The host reaches it
// through the exported Flash functions (FlashExports.cpp); the class itself
// is exported too.
//
// Threads: the host's threads call every public operation; the event thread
// (one per open client, EventReader) reads the event pipe and calls the
// listener. What an
// Open makes lives in an OpenSession that each call holds while it runs, so
// a Close from any thread, a listener call included, is safe, and every call
// on a closed client does nothing.

#include "flashclient.h"

#include "OpenFailure.h"
#include "OpenSession.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

class FLASHCLIENT_API FlashClient {
public:
    FlashClient();
    virtual ~FlashClient();
    FlashClient(const FlashClient&) = delete;
    FlashClient& operator=(const FlashClient&) = delete;

    // Launch and teardown. Close is the teardown; Cleanup is the same act
    // under its older name.
    int Open(int count, const char* const* names, const char* const* values);
    int Open(const char* url);
    void Close();
    void Cleanup() { Close(); }

    // Setters.
    void SetListener(IFlashPlayerListener* listener);
    void SetDestPitch(int pitch);
    void SetCrop(int left, int top, int right, int bottom);
    void SetWorkingPath(const char* path);

    // Commands (one line each on the player's standard input).
    void SendKeyStroke(int key);
    void SendMouseClick(int x, int y);
    void SendMouseMove(int x, int y);
    // back true steps backwards.
    void SmallStep(bool back);
    void BigStep(bool back);
    void Pause();
    void Play();
    void SetVolume(int volume);
    void ActivateExt(int extension);
    // The text the player asked for with its get-text event.
    void SendUserText(const char* text, const char* callback, bool flag);
    void SendCommand(const char* line);

    // Frame access.
    bool LockImage();
    void UnlockImage();
    void* GetImage() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetPitch() const;
    int GetDepth() const;

    // Always false: the player's state reaches the host through the listener.
    bool IsPaused() const { return false; }
    bool IsDone() const { return false; }

    // Frame pacing.
    bool FlashUpdate(int timeout);
    bool WaitForNewImage(int timeout);

    // What the client holds, for diagnostics and tests.
    int GetDestPitch() const { return destPitch; }
    int GetPlaybackCount() const;
    pid_t GetPlayerPid() const;
    // How the player of the last open ended (FlashGetPlayerEnd).
    PlayerEndStatus GetPlayerEnd() const;
    std::string GetFrameFilePath() const;
    int GetSemaphoreId() const;
    key_t GetSemaphoreKey() const;
    std::string GetQueueName() const;
    bool IsOpen() const { return CurrentSession() != nullptr; }
    bool HoldsImageLock() const;
    // The client end of the event pipe (read by the event thread only while
    // a listener is set).
    int GetEventReadFd() const;

private:
    using Session = std::shared_ptr<OpenSession>;

    Session CurrentSession() const;
    // The open session, which the client then no longer holds.
    Session TakeSession();
    // Makes the session step by step; from the pipes on, started holds it,
    // for the teardown should a later step fail.
    OpenFailure Start(int count, const char* const* names, const char* const* values, Session& started);
    void Teardown(const Session& session);
    void WriteCommand(OpenSession& session, const std::string& line);
    bool LockFrame(OpenSession& session);
    void ReleaseFrame(OpenSession& session);
    bool WaitForNewImage(OpenSession& session, int timeout);

    // Set before Open, used by the next one.
    int destPitch = 2560;
    std::string workingPath;
    int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    bool useXComposite = false;
    std::atomic<IFlashPlayerListener*> listener{nullptr};

    mutable std::mutex sessionLock;
    Session session;
    // The session whose frame lock the host took with LockImage: its
    // mapping stays until the host unlocks, even across a close.
    Session lockedSession;
    // How the player of the last closed session ended, until the next open.
    PlayerEndStatus closedPlayerEnd;
};
