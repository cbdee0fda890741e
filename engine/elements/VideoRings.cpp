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

videotap::RingReader* VideoRings::Find(const std::string& address, int width, int height)
{
    videotap::RingReader* found = nullptr;
    uint64_t newest = 0;
    for (Ring& ring : rings) {
        videotap::Source source;
        if (!ring.reader->ReadSource(&source) || source.writtenNs == 0)
            continue;
        if (PageAddressOf(source.address) != address || static_cast<int>(source.width) != width ||
            static_cast<int>(source.height) != height)
            continue;
        if (!found || source.writtenNs > newest) {
            found = ring.reader.get();
            newest = source.writtenNs;
        }
    }
    return found;
}

std::string PageAddressOf(const std::string& pipelineAddress)
{
    static const std::string prefix = "webkit+";
    if (pipelineAddress.compare(0, prefix.size(), prefix) == 0)
        return pipelineAddress.substr(prefix.size());
    return pipelineAddress;
}

} // namespace Impl
} // namespace OSGK
