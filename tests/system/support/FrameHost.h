// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "HostListeners.h"
#include "flashclient.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Generous: the machine may be busy with other builds.
constexpr std::chrono::milliseconds kFramePatience = std::chrono::seconds(60);

// A frame as the host read it under the frame lock.
struct HostFrame {
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<uint8_t> pixels;

    // The pixel word at (x, y); 0 outside the frame.
    uint32_t Pixel(int x, int y) const;
};

// A host that plays the real pagehost through flashclient, from the build's
// run directory unless it is given another.
class FrameHost {
public:
    explicit FrameHost(const std::string& runDirectory = KESTU_TEST_RUN_DIR);
    ~FrameHost();
    FrameHost(const FrameHost&) = delete;
    FrameHost& operator=(const FrameHost&) = delete;

    // Opens the player with the host's parameters and waits until it says
    // playback started.
    bool Open(const std::vector<std::pair<std::string, std::string>>& params);
    // Keeps calling FlashUpdate; each new frame is read and handed to
    // wanted until it answers true. False when the time ran out first.
    bool WaitForFrame(const std::function<bool(const HostFrame&)>& wanted, std::chrono::milliseconds timeout);
    // Keeps calling FlashUpdate until the listener has heard the call
    // ("OnConfigChange 640 360", ...). False when the time ran out first.
    bool WaitForCall(const std::string& call, std::chrono::milliseconds timeout);

    // The host parameter that names a control script turning render-browser
    // mode on, as a site's script does.
    static std::pair<std::string, std::string> RenderBrowserScript();

    RecordingListener& Listener() { return listener; }
    FlashClient* Client() { return client; }

private:
    HostFrame ReadFrame();

    RecordingListener listener;
    FlashClient* client = nullptr;
};
