#include "VideoRings.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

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

} // namespace

VideoRings& VideoRings::Instance()
{
    static VideoRings rings;
    return rings;
}

bool VideoRings::SetUp()
{
    if (!base.empty())
        return true;
    gchar* here = g_get_current_dir();
    gchar* folder = g_build_filename(here, kPluginFolder, nullptr);
    gchar* plugin = g_build_filename(folder, kPluginFile, nullptr);
    const bool present = g_file_test(plugin, G_FILE_TEST_IS_REGULAR);
    if (present) {
        // Unique to this process, so that no other player's rings are read
        // and none of ours is taken by another.
        base = "kestu-tap-" + std::to_string(getpid()) + "-" + std::to_string(g_random_int());
        AddToVariable("GST_PLUGIN_PATH", folder, G_SEARCHPATH_SEPARATOR_S);
        AddToVariable("GST_TRACERS", "kestuvideotap", ";");
        g_setenv("KESTU_VIDEOTAP_NAME", base.c_str(), TRUE);
        // A tapped video is hidden from the page's painting; without this
        // the engine suspends a hidden muted video.
        g_setenv("WEBKIT_GST_ALLOW_PLAYBACK_OF_INVISIBLE_VIDEOS", "1", TRUE);
    }
    g_free(plugin);
    g_free(folder);
    g_free(here);
    return present;
}

VideoRings::~VideoRings()
{
    if (!base.empty())
        for (const std::string& name : videotap::ExistingRings(base))
            videotap::RemoveRing(name);
}

void VideoRings::LookForNew()
{
    if (base.empty())
        return;
    for (const std::string& name : videotap::ExistingRings(base)) {
        auto reader = std::make_unique<videotap::RingReader>();
        std::string error;
        // A ring whose writer is still laying it out is taken at the next look.
        if (!reader->Open(name, &error))
            continue;
        videotap::RemoveRing(name);
        rings.push_back({name, std::move(reader)});
    }
}

videotap::RingReader* VideoRings::Find(const PlayedMedia& media, videotap::RingReader* current)
{
    videotap::RingReader* found = nullptr;
    videotap::RingReader* newestOfMedia = nullptr;
    uint64_t newest = 0;
    uint64_t newestWritten = 0;
    for (Ring& ring : rings) {
        videotap::Source source;
        if (!ring.reader->ReadSource(&source) || source.writtenNs == 0 || !ShowsMedia(source, media))
            continue;
        if (!newestOfMedia || source.writtenNs > newestWritten) {
            newestOfMedia = ring.reader.get();
            newestWritten = source.writtenNs;
        }
        if (static_cast<int>(source.width) != media.width || static_cast<int>(source.height) != media.height)
            continue;
        if (!found || source.writtenNs > newest) {
            found = ring.reader.get();
            newest = source.writtenNs;
        }
    }
    if (current && current == newestOfMedia)
        return current;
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
