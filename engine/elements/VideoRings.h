// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "VideoTapRing.h"

#include <glib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OSGK {
namespace Impl {

// What a VIDEO plays, as the page sees it: its currentSrc, or, for a Media
// Source given as its srcObject (no currentSrc), its id attribute, and its
// natural size.
struct PlayedMedia {
    std::string address;
    std::string elementId;
    int width = 0;
    int height = 0;
};

// The video tap's rings of this process's web processes (engine/videotap/):
// one ring per video sink, each saying the address of the media it shows and
// the video's natural size. The tap is set up at the engine's start, before
// any web process exists, when the tap's plugin lies in "videotap/" of the
// working directory (the player's engine directory); otherwise no ring ever
// appears and every element is captured from the page. The rings are files
// of a folder made for this process alone (owner-only, made exclusively in
// a memory file system where the web processes can be given one, named
// after the process), removed with its rings at the end; the folders of
// players that ended without removing theirs are removed when the next one
// starts.
//
// A ring is opened as soon as it is seen and its name removed at once: a web
// process often ends without running its exit handlers, and the mapping
// stays. The folder is writable by the web processes, which the player does
// not trust: at most kMaxRings rings are kept open, a file that is still no
// ring a moment after it was first seen is removed, and a ring that breaks
// (its file shrank under the mapping) is said once on standard error and
// let go like one whose writer is gone. The elements tapped from a ring share it; a ring whose writer is
// gone is unmapped once no element holds it. Main-thread code only.
class VideoRings {
public:
    static constexpr size_t kMaxRings = 16;

    static VideoRings& Instance();

    // Makes the rings' folder and sets the web processes' environment for
    // the tap; false when the plugin is not there or no folder can be made.
    // Call before the first web view is made; `sandboxed`: the web
    // processes run in the engine's sandbox.
    bool SetUp(bool sandboxed);
    bool IsSetUp() const { return !base.empty(); }
    // The rings' folder, which the web processes must be able to write.
    const std::string& Folder() const { return base; }

    // Opens the rings that appeared since the last look, and lets go of those
    // whose writer is gone.
    void LookForNew();
    // The ring whose writer says it shows `media` at its size, the most
    // recently written one if several do; null when none. The ring an
    // element is tapped from (`current`) is kept while it is the most
    // recently written of those showing the media, whatever its size: an
    // adaptive stream changes its size mid-stream, and the ring says so
    // before the element does.
    std::shared_ptr<videotap::RingReader> Find(const PlayedMedia& media, const videotap::RingReader* current = nullptr);

    // Removes the rings left and their folder; a player that ends without
    // running its exit handlers calls it at the end of its teardown.
    void RemoveFolder();

    ~VideoRings();

private:
    VideoRings() = default;

    struct Ring {
        std::string name;
        std::shared_ptr<videotap::RingReader> reader;
        bool toldBroken = false;
    };

    std::string base;
    std::vector<Ring> rings;
    // Names that were not yet rings, with the time each was first seen.
    std::map<std::string, gint64> unreadable;
    bool toldFull = false;
};

// The engine's media pipeline plays "webkit+http://..." for a page's
// "http://...", and "mediasourceblob:http://..." for a Media Source at
// "blob:http://...": the address as the page names it.
std::string PageAddressOf(const std::string& pipelineAddress);

// Whether a ring's source is the media: its address is the element's, or,
// for a Media Source without an address, its pipeline is named after the
// element's id ("MSE-<id>-<n>").
bool ShowsMedia(const videotap::Source& source, const PlayedMedia& media);

} // namespace Impl
} // namespace OSGK
