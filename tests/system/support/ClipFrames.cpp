// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ClipFrames.h"

#include "PixelAreaHash.h"

#include <cstdlib>
#include <set>

// Polls every 100 ms. The first time the video's computed visibility is 'hidden', it reports and
// clears the interval, so the page is never looked at again.
const char* const kReportUnpainted =
    "kestu.preloader = '';\n"
    "kestu.onDocumentLoaded = function () {\n"
    "  var watch = setInterval(function () {\n"
    "    var hidden = browser.execute(\"getComputedStyle(document.querySelector('video')).visibility\");\n"
    "    if (hidden == 'hidden') { clearInterval(watch); kestu.notifyCurrentTime(55); }\n"
    "  }, 100);\n"
    "};\n";

// Only the blue, green and red bytes are compared, so alpha never counts. For example, 0xFF102030
// and 0xFF102034 differ by 4 in blue: near at tolerance 4, not at 3.
bool Near(uint32_t pixel, uint32_t colour, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        const int a = (pixel >> shift) & 0xFF;
        const int b = (colour >> shift) & 0xFF;
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

bool HasPageYellow(const HostFrame& frame)
{
    // Samples one pixel in 16. Any yellow patch of 4 x 4 or more covers a grid point; a smaller
    // one can be missed.
    for (int y = 0; y < frame.height; y += 4)
        for (int x = 0; x < frame.width; x += 4)
            if (Near(frame.Pixel(x, y), 0xFFFFFF00, 48))
                return true;
    return false;
}

bool ShowsTheKey(const HostFrame& frame)
{
    for (int y = 0; y < frame.height; y += 4)
        for (int x = 0; x < frame.width; x += 4)
            if (Near(frame.Pixel(x, y), 0xFFFE01FD, 24))
                return true;
    return false;
}

namespace {

bool IsBlue(uint32_t pixel)
{
    // The low byte is blue in 0xAARRGGBB, so this means strong blue with little green and red.
    return (pixel & 0xFF) > 100 && ((pixel >> 8) & 0xFF) < 60 && ((pixel >> 16) & 0xFF) < 60;
}

} // namespace

bool ShowsTheBlueClip(const HostFrame& frame, int left, int top, int width, int height)
{
    // Samples the middle of each 8 x 8 cell. It is true only for a strict majority: 40 blue
    // samples of 80 fail, 41 pass.
    int blue = 0, all = 0;
    for (int y = top + 4; y < top + height; y += 8)
        for (int x = left + 4; x < left + width; x += 8, ++all)
            blue += IsBlue(frame.Pixel(x, y));
    return blue * 2 > all;
}

bool ShowsACue(const HostFrame& frame, int left, int top, int width, int height)
{
    int black = 0;
    // Looks at the lower 30% of the height and the middle half of the width, on a 2-pixel grid.
    // For 640 x 360 that is 54 rows by 160 columns, 8640 samples. The 150 needed is a fixed count,
    // under 2% of them, not a share.
    for (int y = top + height * 7 / 10; y < top + height; y += 2)
        for (int x = left + width / 4; x < left + width * 3 / 4; x += 2)
            black += Near(frame.Pixel(x, y), 0xFF000000, 32);
    return black >= 150;
}

const char* const kSubtitles = "WEBVTT\n\n00:00.000 --> 00:59.000\nSubtitles of the film\n";

std::string SubtitledPage(int left, int top, int width, int height)
{
    return "<html><body style=\"margin:0;background:rgb(255,255,0)\">\n"
           "<video src=\"small.webm\" autoplay muted loop style=\"position:absolute;left:" +
           std::to_string(left) + "px;top:" + std::to_string(top) + "px;width:" + std::to_string(width) +
           "px;height:" + std::to_string(height) +
           "px\">\n"
           "<track kind=\"captions\" srclang=\"en\" src=\"cues.vtt\"></video>\n"
           "<script>document.querySelector('video').textTracks[0].mode = 'showing';</script>\n"
           "</body></html>";
}

bool LooksLikeTheClip(const HostFrame& frame, int left, int top, int width, int height)
{
    int dark = 0, all = 0;
    for (int y = top; y < top + height; y += 8)
        for (int x = left; x < left + width; x += 8, ++all)
            dark += Near(frame.Pixel(x, y), 0xFF000000, 40);
    return dark * 2 > all;
}

uint64_t AreaHash(const HostFrame& frame, int left, int top, int width, int height)
{
    // Points at the area's top-left byte, 4 bytes per pixel and pitch bytes per row. The area must
    // lie inside the frame.
    return HashPixelArea(frame.pixels.data() + static_cast<size_t>(top) * frame.pitch + static_cast<size_t>(left) * 4,
                         frame.pitch, width, height);
}

std::vector<std::string> ConfigCalls(FrameHost& host)
{
    std::vector<std::string> configs;
    // rfind with position 0 tests only for the prefix.
    for (const std::string& call : host.Listener().Lines())
        if (call.rfind("OnConfigChange ", 0) == 0)
            configs.push_back(call);
    return configs;
}

ClipWatch WatchTheClip(FrameHost& host, int width, int height, const std::function<bool(const HostFrame&)>& marked)
{
    return WatchTheClip(host, width, height, {0, 0, width, height}, marked);
}

ClipWatch WatchTheClip(FrameHost& host, int width, int height, const PictureArea& area,
                       const std::function<bool(const HostFrame&)>& marked)
{
    ClipWatch watch;
    std::set<uint64_t> pictures;
    host.WaitForFrame(
        [&](const HostFrame& frame) {
            // frames counts every new frame the host read, including foreign ones.
            ++watch.frames;
            if (frame.width != width || frame.height != height) {
                ++watch.foreign;
                return false;
            }
            // Checked before the clip test, so marked also counts frames that do not yet look like
            // the clip.
            watch.marked += marked(frame);
            if (LooksLikeTheClip(frame, area.left, area.top, area.width, area.height))
                pictures.insert(AreaHash(frame, area.left, area.top, area.width, area.height));
            return pictures.size() >= kDistinctPictures;
        },
        kFramePatience);
    watch.pictures = pictures.size();
    return watch;
}
