// SPDX-License-Identifier: LGPL-2.1-or-later
// Plays the bundled demo through flashclient for a long time, as a media
// centre left on does, with a remote-control command every few seconds. Every
// 30 seconds it records each process's anonymous memory (RssAnon) and
// proportional set size (Pss): the player and every process below it. At the
// end it prints, for each process, the floor after each drop of the
// saw-tooth, the peak before it and the trend of each per hour from minute 5
// on, and the median PSS of the whole tree, against the targets.
//
//   kestu_soak [MINUTES]     (default: SOAK_MINUTES from the environment, else 10)
#include "PlaySetup.h"
#include "ProcessTree.h"
#include "RemoteCommand.h"
#include "SawTooth.h"
#include "flashclient.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUpdateMicroseconds = 100000;
constexpr double kCommandEverySeconds = 4;
constexpr double kSampleEverySeconds = 30;
constexpr double kTrendFromMinute = 5;
// A fall of anonymous memory this large is a collection, not noise.
constexpr double kDropMiB = 4;
// Targets: every process's floor rises less than this per hour, a
// saw-tooth's peak stays this close to its floor, and the tree's median PSS
// stays below the last.
constexpr double kFloorPerHourMiB = 2;
constexpr double kRiseMiB = 25;
constexpr double kTreePssMiB = 200;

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

// One process's record over the soak.
struct ProcessRecord {
    std::string label;
    std::vector<MemorySample> anonymous;
    std::vector<MemorySample> proportional;
};

std::string Label(const ProcessMemory& process, bool isPlayer)
{
    if (isPlayer)
        return "player";
    if (process.name.rfind("WebKitWebProc", 0) == 0)
        return "web";
    if (process.name.rfind("WebKitNetwork", 0) == 0)
        return "network";
    return process.name;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<MemorySample> From(const std::vector<MemorySample>& series, double minute)
{
    std::vector<MemorySample> kept;
    for (const MemorySample& sample : series) {
        if (sample.minute >= minute)
            kept.push_back(sample);
    }
    return kept;
}

double MinutesSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::ratio<60>>(Clock::now() - start).count();
}

double SoakMinutes(int argc, char** argv)
{
    const char* given = argc > 1 ? argv[1] : std::getenv("SOAK_MINUTES");
    const double minutes = given ? std::atof(given) : 10;
    return minutes > 0 ? minutes : 10;
}

const char* Verdict(bool within)
{
    return within ? "within" : "OVER";
}

// The table at the end: one line per process, then the targets.
void PrintTable(const std::map<pid_t, ProcessRecord>& records, const std::vector<double>& treePss,
                double trendFrom)
{
    std::printf("\nanonymous memory from minute %.0f on (MiB; floors after each drop of at least %.0f MiB, peaks "
                "before it; trends by least squares)\n",
                trendFrom, kDropMiB);
    std::printf("%-8s %7s %6s %5s %15s %15s %9s %9s %7s %8s %8s\n", "process", "pid", "from", "drops", "floor first>last",
                "peak first>last", "floor/h", "peak/h", "rise", "PSS med", "target");
    bool allWithin = true;
    int judged = 0;
    for (const auto& [pid, record] : records) {
        const std::vector<MemorySample> series = From(record.anonymous, trendFrom);
        if (series.size() < 2) {
            std::printf("%-8s %7d %6.1f  (ended before minute %.0f)\n", record.label.c_str(), pid,
                        record.anonymous.front().minute, trendFrom);
            continue;
        }
        const SawTooth tooth = ReadSawTooth(series, kDropMiB);
        const std::vector<MemorySample>& floors = tooth.floors.size() >= 2 ? tooth.floors : series;
        const std::vector<MemorySample>& peaks = tooth.peaks.size() >= 2 ? tooth.peaks : series;
        std::vector<double> pss;
        for (const MemorySample& sample : record.proportional)
            pss.push_back(sample.mib);
        const bool within = tooth.floorPerHour < kFloorPerHourMiB && tooth.largestRiseMiB <= kRiseMiB;
        allWithin = allWithin && within;
        ++judged;
        char floorText[32], peakText[32];
        std::snprintf(floorText, sizeof floorText, "%.1f>%.1f", floors.front().mib, floors.back().mib);
        std::snprintf(peakText, sizeof peakText, "%.1f>%.1f", peaks.front().mib, peaks.back().mib);
        std::printf("%-8s %7d %6.1f %5zu %15s %15s %+9.2f %+9.2f %7.1f %8.1f %8s\n", record.label.c_str(), pid,
                    record.anonymous.front().minute, tooth.floors.size(), floorText, peakText, tooth.floorPerHour,
                    tooth.peakPerHour, tooth.largestRiseMiB, Median(pss), Verdict(within));
        if (record.anonymous.back().minute < series.back().minute)
            std::printf("%-8s %7d   ended at minute %.1f\n", "", pid, record.anonymous.back().minute);
    }
    const double medianTree = Median(treePss);
    std::printf("median PSS of the player and its engine processes together: %.1f MiB (target %.0f): %s\n",
                medianTree, kTreePssMiB, Verdict(medianTree <= kTreePssMiB));
    std::printf("targets: floor below %.0f MiB/h, rise within %.0f MiB of the floor: %s\n", kFloorPerHourMiB, kRiseMiB,
                judged == 0 ? "not judged (no process lived past the start of the trends)"
                : allWithin ? "all within"
                            : "some OVER");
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
    std::printf("soak: %s at 1280x720 for %g minutes, a command every %g s, memory every %g s "
                "(anonymous/PSS MiB per process)\n",
                setup.page.c_str(), minutes, kCommandEverySeconds, kSampleEverySeconds);
    std::fflush(stdout);

    const std::vector<RemoteCommand> round = CommandRound();
    const Clock::time_point start = Clock::now();
    double nextCommand = kCommandEverySeconds / 60, nextSample = kSampleEverySeconds / 60;
    std::map<pid_t, ProcessRecord> records;
    std::vector<double> treePss;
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
            double tree = 0;
            std::string line;
            for (const ProcessMemory& process : MeasureProcessMemory(player)) {
                ProcessRecord& record = records[process.pid];
                if (record.label.empty())
                    record.label = Label(process, process.pid == player);
                record.anonymous.push_back({now, process.anonymousMiB});
                record.proportional.push_back({now, process.proportionalMiB});
                tree += process.proportionalMiB;
                char part[96];
                std::snprintf(part, sizeof part, " | %s %d %.1f/%.1f", record.label.c_str(), process.pid,
                              process.anonymousMiB, process.proportionalMiB);
                line += part;
            }
            treePss.push_back(tree);
            std::printf("%6.1f min  frames %ld events %ld commands %ld  PSS %.1f%s\n", now, frames, events, commands,
                        tree, line.c_str());
            std::fflush(stdout);
            nextSample += kSampleEverySeconds / 60;
        }
    }
    session.Close();
    if (ended)
        std::printf("soak: the player ended playback after %.1f minutes\n", MinutesSince(start));
    if (records.empty()) {
        std::printf("soak: too short for a figure (memory is read every %g s)\n", kSampleEverySeconds);
        return ended ? kPlayerFailed : kPlayOk;
    }
    PrintTable(records, treePss, std::min(kTrendFromMinute, minutes / 2));
    return ended ? kPlayerFailed : kPlayOk;
}
