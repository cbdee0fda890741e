// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "SharedFrameBuffer.h"
#include "IpcEvent.h"
#include "LineCollector.h"
#include "StandIn.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

// Generous: the machine may be busy with other builds.
constexpr std::chrono::milliseconds kPatience = 15s;

struct PlayerOptions {
    // The player's run directory; the build's own by default.
    std::string runDirectory = KESTU_TEST_RUN_DIR;
    // The host's own parameters, after the channel's.
    std::vector<std::pair<std::string, std::string>> params;
    // Arguments passed as they stand, after the parameters.
    std::vector<std::string> rawArguments;
    // Creates the semaphore, frame file and queue and names them to the player.
    bool attachFrameBuffer = true;
    // Channel parameters left out ("sem", "mm", "ms" or "ipc_name").
    std::vector<std::string> omit;
    // A byte the pixel space is filled with before the player starts.
    int fillPixels = -1;
    FrameHeaderLayout layout = NativeFrameHeaderLayout();
    // The drawing interposer preloaded, a file of the run directory.
    std::string drawhook = "drawhook-" KESTU_TEST_ARCH ".so";
    // Preloads the stand-in plug-in elements beside drawhook.
    bool standIn = true;
    std::vector<std::pair<std::string, std::string>> environment;
    // Starts the page engine; without it the player has no page and no
    // preloader, and only the stand-ins' windows draw.
    bool pageEngine = false;
};

// Polls condition until it holds; false when the time ran out first.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Starts the real pagehost from the build's run directory the way the client
// library does (channel objects, arguments, environment, pipes) and plays the
// host's part: it sends commands, collects events and diagnostics, and reads
// the frame buffer.
class PlayerHost {
public:
    explicit PlayerHost(PlayerOptions options = {});
    ~PlayerHost();
    PlayerHost(const PlayerHost&) = delete;
    PlayerHost& operator=(const PlayerHost&) = delete;

    // Writes the line and its line feed in one write.
    void Send(const std::string& line);
    void SendRaw(const std::string& bytes);
    void CloseInput();
    void Signal(int signal);
    // False when the player has not ended in time; status as waitpid gives it.
    bool WaitForExit(std::chrono::milliseconds timeout, int* status);

    // The player's standard output and standard error.
    LineCollector& Events() { return *events; }
    LineCollector& Diagnostics() { return *diagnostics; }
    bool WaitForStart();
    // Runs a command of the stand-in plug-ins and waits until it is done.
    bool Do(const std::string& standInCommand);

    pid_t Pid() const { return pid; }
    int SemaphoreId() const { return frameBuffer.SemaphoreId(); }
    uint8_t* Pixels() const { return frameBuffer.Pixels(); }
    // A pixel of a frame of the given width (pitch width × 4).
    uint32_t Pixel(int x, int y, int width) const;
    FrameHeaderView Header() const { return frameBuffer.Header(); }
    IpcEventWaiter& FrameSignals() { return frameSignals; }
    // Waits for one frame signal.
    bool WaitForFrameSignal(std::chrono::milliseconds timeout);
    // Takes every pending frame signal; how many there were.
    int DrainFrameSignals();

private:
    void CreateFrameBuffer();
    std::vector<std::string> Arguments(const PlayerOptions& options) const;
    void Launch(const PlayerOptions& options);

    FrameHeaderLayout layout;
    SharedFrameBuffer frameBuffer;
    IpcEventWaiter frameSignals;
    std::string queueName;
    pid_t pid = -1;
    bool reaped = false;
    int commandFd = -1;
    std::unique_ptr<LineCollector> events;
    std::unique_ptr<LineCollector> diagnostics;
    std::unique_ptr<StandIn> standIn;
};
