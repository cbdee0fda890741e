#pragma once

// FlashClient: one player process driven by the host (Parts 6.1 and 6.2).
// The host reaches it through the exported Flash functions (FlashExports.cpp);
// the class itself is exported too.

#include "flashclient.h"

#include "FrameBuffer.h"
#include "IpcEvent.h"
#include "LineBuffer.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <thread>

class FLASHCLIENT_API FlashClient {
public:
    FlashClient();
    virtual ~FlashClient();
    FlashClient(const FlashClient&) = delete;
    FlashClient& operator=(const FlashClient&) = delete;

    // Launch and teardown.
    int Open(int count, const char* const* names, const char* const* values);
    int Open(const char* url);
    void Close();
    void Cleanup();

    // Setters.
    void SetListener(IFlashPlayerListener* listener);
    void SetDestPitch(int pitch);
    void SetCrop(int left, int top, int right, int bottom);
    void SetWorkingPath(const char* path);

    // Commands (one line each on the player's standard input).
    void SendKeyStroke(int key);
    void SendMouseClick(int x, int y);
    void SendMouseMove(int x, int y);
    void SmallStep(bool forward);
    void BigStep(bool forward);
    void Pause();
    void Play();
    void SetVolume(int volume);
    void ActivateExt(int extension);
    void OnUserText(const char* text, const char* callback, bool flag);
    void SendCommand(const char* line);

    // Frame access.
    bool LockImage();
    void UnlockImage();
    void* GetImage() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetPitch() const;
    int GetDepth() const;

    bool IsPaused() const { return false; }
    bool IsDone() const { return false; }

    // Frame pacing and events.
    bool FlashUpdate(int timeout);
    bool WaitForNewImage(int timeout);
    int WaitForPlayerEvent(int timeout);
    void ProcessCommand(const char* line);
    static void PlayerCmdsThread(FlashClient* client);

    // What the client holds, for diagnostics and tests.
    int GetDestPitch() const { return destPitch; }
    int GetPlaybackCount() const { return playbackCount; }
    pid_t GetPlayerPid() const { return playerPid; }
    const std::string& GetFrameFilePath() const { return frameFilePath; }
    int GetSemaphoreId() const { return semId; }
    key_t GetSemaphoreKey() const { return semKey; }
    const std::string& GetQueueName() const { return ipcName; }
    bool IsOpen() const { return frameFileBase != nullptr; }
    bool HoldsImageLock() const { return holdsImageLock; }
    // The client end of the event pipe (read by the event thread only while
    // a listener is set).
    int GetEventReadFd() const { return eventReadFd; }

private:
    FrameHeaderView Header() const;
    int OpenFailed(bool tellListener);
    bool WaitForPlayerExit(int milliseconds);
    void StopPlayer();
    void Wake();
    void DrainWake();
    bool WaitForWake(int milliseconds);

    std::string ipcName;
    IpcEventWaiter frameWaiter;
    int semId = -1;
    key_t semKey = 0;
    unsigned char* frameFileBase = nullptr;
    int destPitch = 2560;
    std::string workingPath;
    int eventReadFd = -1;
    int eventWriteFd = -1;
    int commandReadFd = -1;
    int commandWriteFd = -1;
    int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    std::atomic<int> playbackCount{0};
    // A "START" came from this player since Open.
    std::atomic<bool> playbackStarted{false};
    pid_t playerPid = -1;
    std::thread eventThread;
    std::atomic<IFlashPlayerListener*> listener{nullptr};
    std::atomic<bool> running{false};
    size_t frameFileSize = 0;
    int frameFileFd = -1;
    std::string frameFilePath;
    LineBuffer eventBuffer;
    bool useXComposite = false;

    // Whether the client holds the frame-buffer semaphore (an unlock after a
    // failed lock must not add to it).
    std::atomic<bool> holdsImageLock{false};
    // End of file seen on the event pipe.
    bool eventPipeEnded = false;
    // Wakes the event thread at once (Close, SetListener).
    int wakeReadFd = -1;
    int wakeWriteFd = -1;
};
