// Plays the bundled demo through flashclient for a long time, as a media
// centre left on does, with a remote-control command every few seconds, and
// prints the resident memory of the player and of its web processes every
// minute and, at the end, the growth of each per hour.
//
//   kestu_soak [MINUTES]     (default: SOAK_MINUTES from the environment, else 10)
#include "PlaySetup.h"
#include "ProcessTree.h"
#include "RemoteCommand.h"
#include "flashclient.h"

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUpdateMicroseconds = 100000;
constexpr double kCommandEverySeconds = 4;
constexpr double kSampleEverySeconds = 60;

// The commands a viewer gives, in turn.
std::vector<RemoteCommand> CommandRound()
{
    std::vector<RemoteCommand> round;
    for (const char* words : {"PAUSE", "PLAY", "VOL 40", "STEP", "VOL 80", "BACK", "PAUSE", "PLAY", "BIGSTEP",
                              "BIGBACK"}) {
        std::string error;
        round.push_back(*RemoteCommand::Parse(words, &error));
    }
    return round;
}

struct Sample {
    double minutes = 0;
    double playerMiB = 0;
    double webMiB = 0;
};

double MinutesSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::ratio<60>>(Clock::now() - start).count();
}

// Growth per hour from the first sample to the last.
double PerHour(double first, double last, double minutes)
{
    return minutes > 0 ? (last - first) * 60.0 / minutes : 0;
}

double SoakMinutes(int argc, char** argv)
{
    const char* given = argc > 1 ? argv[1] : std::getenv("SOAK_MINUTES");
    const double minutes = given ? std::atof(given) : 10;
    return minutes > 0 ? minutes : 10;
}

} // namespace

int main(int argc, char** argv)
{
    g_setenv("GST_PLUGIN_FEATURE_RANK", "alsasink:NONE,pulsesink:NONE,osssink:NONE,oss4sink:NONE,jackaudiosink:NONE",
             FALSE);
    const double minutes = SoakMinutes(argc, argv);
    PlaySetup setup = PlaySetup::Prepare("", "", "", true);
    if (setup.status != kPlayOk) {
        std::fprintf(stderr, "soak: %s\n", setup.error.c_str());
        return setup.status;
    }
    long frames = 0, events = 0, commands = 0;
    PlayerSession session([&] { ++frames; });
    if (!session.Open(setup.playerFolder, setup.Parameters(1280, 720, {}))) {
        std::fprintf(stderr, "soak: the player did not start\n");
        return kPlayerFailed;
    }
    std::printf("soak: %s for %g minutes, a command every %g s\n", setup.page.c_str(), minutes,
                kCommandEverySeconds);
    std::printf("%8s %12s %16s %10s %8s %9s\n", "minute", "player MiB", "web proc. MiB", "frames", "events",
                "commands");
    std::fflush(stdout);

    const std::vector<RemoteCommand> round = CommandRound();
    const Clock::time_point start = Clock::now();
    double nextCommand = kCommandEverySeconds / 60, nextSample = kSampleEverySeconds / 60;
    std::vector<Sample> samples;
    bool ended = false;
    while (!ended && MinutesSince(start) < minutes) {
        session.Update(kUpdateMicroseconds);
        for (const PlayerEvent& event : session.Listener().TakeEvents()) {
            ++events;
            ended = ended || event.text.rfind("END", 0) == 0;
        }
        const double now = MinutesSince(start);
        if (now >= nextCommand) {
            session.Send(round[commands++ % round.size()]);
            nextCommand += kCommandEverySeconds / 60;
        }
        if (now >= nextSample) {
            const pid_t player = FindChild("pagehost");
            const ProcessTreeUse use = MeasureProcessTree(player);
            samples.push_back({now, use.ownResidentMiB, use.descendantsResidentMiB});
            std::printf("%8.1f %12.1f %16.1f %10ld %8ld %9ld\n", now, use.ownResidentMiB, use.descendantsResidentMiB,
                        frames, events, commands);
            std::fflush(stdout);
            nextSample += kSampleEverySeconds / 60;
        }
    }
    session.Close();
    if (ended)
        std::printf("soak: the player ended playback after %.1f minutes\n", MinutesSince(start));
    if (samples.size() < 2) {
        std::printf("soak: too short for a growth figure (two samples a minute apart are needed)\n");
        return ended ? kPlayerFailed : kPlayOk;
    }
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    const double span = last.minutes - first.minutes;
    std::printf("growth per hour (minute %.0f to %.0f): player %+.1f MiB/h, web processes %+.1f MiB/h\n",
                first.minutes, last.minutes, PerHour(first.playerMiB, last.playerMiB, span),
                PerHour(first.webMiB, last.webMiB, span));
    return ended ? kPlayerFailed : kPlayOk;
}
