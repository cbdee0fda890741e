// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameHost.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int kUpdateMicroseconds = 100000;

} // namespace

// Outside the frame the result is 0. Inside, the four bytes are read in host byte order.
uint32_t HostFrame::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    uint32_t word = 0;
    std::memcpy(&word, pixels.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, sizeof word);
    return word;
}

namespace {

// One script file for the whole test program, removed when it ends.
class RenderBrowserScriptFile {
public:
    RenderBrowserScriptFile()
    {
        char name[] = "/tmp/kestu-render-browser-XXXXXX";
        // mkstemp creates the file; its descriptor is closed and the file reopened by path. When
        // mkstemp fails, path stays empty and the destructor removes nothing.
        const int fd = mkstemp(name);
        if (fd == -1)
            return;
        close(fd);
        path = name;
        std::ofstream(path) << "kestu.renderBrowser = true;\n";
    }
    ~RenderBrowserScriptFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }

    std::string path;
};

} // namespace

std::pair<std::string, std::string> FrameHost::RenderBrowserScript()
{
    // A function-local static: the file is made on the first call, shared by every later one, and
    // removed when the program ends.
    static const RenderBrowserScriptFile file;
    return {"ks-jsactions", "file://" + file.path};
}

FrameHost::FrameHost(const std::string& runDirectory) : client(FlashCreate(0))
{
    // The listener is registered before any Open, so it hears every call from the start.
    FlashSetCallback(client, &listener);
    FlashSetWorkingPath(client, runDirectory.c_str());
}

FrameHost::~FrameHost()
{
    FlashClose(client);
}

bool FrameHost::Open(const std::vector<std::pair<std::string, std::string>>& params)
{
    std::vector<const char*> names;
    std::vector<const char*> values;
    for (const auto& param : params) {
        names.push_back(param.first.c_str());
        values.push_back(param.second.c_str());
    }
    // FlashOpen must return exactly 1. OnPlaybackStarted then gets its own 30 s, not the caller's
    // patience.
    return FlashOpen(client, static_cast<int>(names.size()), names.data(), values.data()) == 1 &&
           listener.WaitFor("OnPlaybackStarted", 30s);
}

bool FrameHost::WaitForFrame(const std::function<bool(const HostFrame&)>& wanted, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Starts from the current count, so only frames that arrive after the call are read.
    int framesSeen = listener.Frames();
    while (std::chrono::steady_clock::now() < deadline) {
        FlashUpdate(client, kUpdateMicroseconds);
        const int frames = listener.Frames();
        // Several frames that arrive during one update give a single read of the latest image.
        if (frames == framesSeen)
            continue;
        framesSeen = frames;
        if (wanted(ReadFrame()))
            return true;
    }
    return false;
}

bool FrameHost::WaitForCall(const std::string& call, std::chrono::milliseconds timeout)
{
    // The listener runs FlashUpdate between its checks, so the player keeps making calls while
    // this waits.
    return listener.WaitFor(call, timeout, [this] { FlashUpdate(client, kUpdateMicroseconds); });
}

HostFrame FrameHost::ReadFrame()
{
    HostFrame frame;
    // Size, pitch and pixels are all read under one lock, so they belong to the same picture. A
    // null image or a zero height or pitch gives an empty 0 x 0 frame.
    FlashLockImage(client);
    frame.width = FlashGetWidth(client);
    frame.height = FlashGetHeight(client);
    frame.pitch = FlashGetPitch(client);
    const auto* pixels = static_cast<const uint8_t*>(FlashGetImage(client));
    if (pixels && frame.height > 0 && frame.pitch > 0)
        frame.pixels.assign(pixels, pixels + static_cast<size_t>(frame.pitch) * frame.height);
    else
        frame.width = frame.height = 0;
    FlashUnlockImage(client);
    return frame;
}
