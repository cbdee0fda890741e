// SPDX-License-Identifier: LGPL-2.1-or-later
#include "VideoRings.h"

#include "StaleFolders.h"

#include <dirent.h>
#include <glib.h>
#include <signal.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OSGK {
namespace Impl {

namespace {

constexpr const char* kPluginFolder = "videotap";
constexpr const char* kPluginFile = "libgstkestuvideotap.so";

// Adds `value` to a list variable of the environment, `separator` apart.
void AddToVariable(const char* name, const std::string& value, const char* separator)
{
    const char* old = g_getenv(name);
    const std::string joined = old && *old ? value + separator + old : value;
    g_setenv(name, joined.c_str(), TRUE);
}

constexpr const char* kFolderPrefix = "kestu-tap-";

// A writer lays its ring out in a moment; a file that is still no ring
// after this long never will be.
constexpr gint64 kLayoutGraceUs = 2 * G_USEC_PER_SEC;
// Names remembered as not yet rings; a folder that holds more is forgotten
// and its files judged again from their next look.
constexpr size_t kMaxUnreadable = 4096;

bool InMemory(const char* folder)
{
    struct statfs about {};
    return statfs(folder, &about) == 0 && about.f_type == TMPFS_MAGIC;
}

// Where ring folders are made. Every frame of a tapped video is written to
// a ring, so a memory file system: $XDG_RUNTIME_DIR when it is set, else
// this user's /run/user folder, else /dev/shm where no sandbox keeps web
// processes from it (the engine shares nothing under /dev with them), else
// /tmp, said to be on disk when it is.
std::string RingFolderParent(bool sandboxed)
{
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (runtime && g_path_is_absolute(runtime) && g_file_test(runtime, G_FILE_TEST_IS_DIR))
        return runtime;
    const std::string userRuntime = "/run/user/" + std::to_string(geteuid());
    struct stat about {};
    if (stat(userRuntime.c_str(), &about) == 0 && S_ISDIR(about.st_mode) && about.st_uid == geteuid() &&
        InMemory(userRuntime.c_str()))
        return userRuntime;
    if (!sandboxed && InMemory("/dev/shm") && access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    if (!InMemory("/tmp"))
        std::fprintf(stderr, "videotap: the frame rings are in /tmp, which is on disk: set XDG_RUNTIME_DIR to a "
                             "memory file system of this user's\n");
    return "/tmp";
}


// A new owner-only folder for this process's rings; "" when none can be
// made.
std::string MakeRingFolder(bool sandboxed)
{
    const std::string parent = RingFolderParent(sandboxed);
    // A killed player's rings.
    RemoveStaleFolders(parent, kFolderPrefix, [](const std::string& stale) {
        for (const std::string& name : videotap::ExistingRings(stale))
            videotap::RemoveRing(name);
    });
    std::string folder = parent + "/" + kFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp makes the folder 0700 and fails rather than reuse an existing
    // name, a link included.
    if (!mkdtemp(&folder[0])) {
        std::fprintf(stderr, "videotap: no folder for the frame rings: %s: %s\n", folder.c_str(), g_strerror(errno));
        return std::string();
    }
    return folder;
}

} // namespace

VideoRings& VideoRings::Instance()
{
    static VideoRings rings;
    return rings;
}

bool VideoRings::SetUp(bool sandboxed)
{
    if (!base.empty())
        return true;
    gchar* here = g_get_current_dir();
    gchar* folder = g_build_filename(here, kPluginFolder, nullptr);
    gchar* plugin = g_build_filename(folder, kPluginFile, nullptr);
    const bool present = g_file_test(plugin, G_FILE_TEST_IS_REGULAR);
    // This process's own, so that no other player's rings are read and none
    // of ours is taken by another.
    if (present)
        base = MakeRingFolder(sandboxed);
    if (!base.empty()) {
        AddToVariable("GST_PLUGIN_PATH", folder, G_SEARCHPATH_SEPARATOR_S);
        AddToVariable("GST_TRACERS", "kestuvideotap", ";");
        g_setenv("KESTU_VIDEOTAP_FOLDER", base.c_str(), TRUE);
        // A tapped video is hidden from the page's painting; without this
        // the engine suspends a hidden muted video.
        g_setenv("WEBKIT_GST_ALLOW_PLAYBACK_OF_INVISIBLE_VIDEOS", "1", TRUE);
    }
    g_free(plugin);
    g_free(folder);
    g_free(here);
    return !base.empty();
}

void VideoRings::RemoveFolder()
{
    if (base.empty())
        return;
    for (const std::string& name : videotap::ExistingRings(base))
        videotap::RemoveRing(name);
    rmdir(base.c_str());
    base.clear();
}

VideoRings::~VideoRings()
{
    RemoveFolder();
}

void VideoRings::LookForNew()
{
    if (base.empty())
        return;
    // An element still tapped from a ring whose writer is gone keeps it
    // until a newer ring shows its media.
    rings.erase(std::remove_if(rings.begin(), rings.end(),
                               [](const Ring& ring) {
                                   if (ring.reader->Broken() && !ring.toldBroken)
                                       std::fprintf(stderr, "videotap: the frame ring %s shrank under the player; its "
                                                            "video is taken from the page\n", ring.name.c_str());
                                   return ring.reader.use_count() == 1 && ring.reader->WriterGone();
                               }),
                rings.end());
    for (Ring& ring : rings)
        ring.toldBroken = ring.reader->Broken();
    const gint64 now = g_get_monotonic_time();
    for (const std::string& name : videotap::ExistingRings(base)) {
        if (rings.size() >= kMaxRings) {
            if (!toldFull)
                std::fprintf(stderr, "videotap: %zu frame rings are open; further rings are left alone\n", kMaxRings);
            toldFull = true;
            break;
        }
        auto reader = std::make_shared<videotap::RingReader>();
        std::string error;
        if (reader->Open(name, &error)) {
            videotap::RemoveRing(name);
            rings.push_back({name, std::move(reader)});
            continue;
        }
        // A ring whose writer is still laying it out is taken at a later
        // look; what is not a ring by then (or is no file of ours at all)
        // is removed, so that nothing planted in the folder is looked at
        // again and again.
        auto first = unreadable.emplace(name, now).first;
        if (now - first->second >= kLayoutGraceUs) {
            videotap::RemoveRing(name);
            unreadable.erase(first);
        }
    }
    if (rings.size() < kMaxRings)
        toldFull = false;
    if (unreadable.size() > kMaxUnreadable)
        unreadable.clear();
}

std::shared_ptr<videotap::RingReader> VideoRings::Find(const PlayedMedia& media, const videotap::RingReader* current)
{
    std::shared_ptr<videotap::RingReader> found;
    std::shared_ptr<videotap::RingReader> newestOfMedia;
    uint64_t newest = 0;
    uint64_t newestWritten = 0;
    for (Ring& ring : rings) {
        videotap::Source source;
        if (!ring.reader->ReadSource(&source) || source.writtenNs == 0 || !ShowsMedia(source, media))
            continue;
        if (!newestOfMedia || source.writtenNs > newestWritten) {
            newestOfMedia = ring.reader;
            newestWritten = source.writtenNs;
        }
        if (static_cast<int>(source.width) != media.width || static_cast<int>(source.height) != media.height)
            continue;
        if (!found || source.writtenNs > newest) {
            found = ring.reader;
            newest = source.writtenNs;
        }
    }
    if (current && current == newestOfMedia.get())
        return newestOfMedia;
    return found;
}

std::string PageAddressOf(const std::string& pipelineAddress)
{
    static const std::string web = "webkit+";
    static const std::string mediaSource = "mediasource";
    if (pipelineAddress.compare(0, web.size(), web) == 0)
        return pipelineAddress.substr(web.size());
    if (pipelineAddress.compare(0, mediaSource.size() + 5, mediaSource + "blob:") == 0)
        return pipelineAddress.substr(mediaSource.size());
    return pipelineAddress;
}

bool ShowsMedia(const videotap::Source& source, const PlayedMedia& media)
{
    if (!media.address.empty())
        return PageAddressOf(source.address) == media.address;
    static const std::string withoutAddress = "mediasourceblob://";
    if (media.elementId.empty() || source.address != withoutAddress)
        return false;
    const std::string named = "MSE-" + media.elementId + "-";
    if (source.pipeline.compare(0, named.size(), named) != 0 || source.pipeline.size() == named.size())
        return false;
    return source.pipeline.find_first_not_of("0123456789", named.size()) == std::string::npos;
}

} // namespace Impl
} // namespace OSGK
