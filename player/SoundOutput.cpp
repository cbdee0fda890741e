// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SoundOutput.h"

#include <glib.h>

#include <cstdlib>
#include <string>

namespace {

// GStreamer reads this variable as comma-separated "feature:rank" pairs.
constexpr const char* kRankVariable = "GST_PLUGIN_FEATURE_RANK";
// Rank NONE keeps each listed sink from being picked automatically. Other sinks are not listed, so
// they keep their ranks.
constexpr const char* kAudioSinksOut =
    "alsasink:NONE,pulsesink:NONE,pipewiresink:NONE,osssink:NONE,oss4sink:NONE,jackaudiosink:NONE";

// Looks for a playback device node ending in "p". A missing or unreadable /dev/snd counts as no
// device.
bool HasAlsaPlaybackDevice()
{
    GDir* devices = g_dir_open("/dev/snd", 0, nullptr);
    if (!devices)
        return false;
    bool found = false;
    while (const char* name = g_dir_read_name(devices)) {
        // pcmC<card>D<device>p
        if (g_str_has_prefix(name, "pcmC") && g_str_has_suffix(name, "p")) {
            found = true;
            break;
        }
    }
    g_dir_close(devices);
    return found;
}

bool HasSoundServer()
{
    // PULSE_SERVER counts as soon as it is set, even when empty.
    if (std::getenv("PULSE_SERVER"))
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime)
        return false;
    // A sound-server socket under XDG_RUNTIME_DIR counts if the file exists; nothing tries to
    // connect to it.
    for (const char* socket : {"pulse/native", "pipewire-0"}) {
        const std::string path = std::string(runtime) + "/" + socket;
        if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
            return true;
    }
    return false;
}

} // namespace

bool HasSoundOutput()
{
    return HasAlsaPlaybackDevice() || HasSoundServer();
}

void QuietAudioSinksWithoutSoundOutput()
{
    // A GST_PLUGIN_FEATURE_RANK the environment already has is never touched. g_setenv is also
    // told not to overwrite it.
    if (!std::getenv(kRankVariable) && !HasSoundOutput())
        g_setenv(kRankVariable, kAudioSinksOut, FALSE);
}
