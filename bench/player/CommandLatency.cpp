// SPDX-License-Identifier: LGPL-2.1-or-later
// How long a host's command takes to run in the player: from the host's
// flashclient call to the moment pagehost executes the command on its main
// thread. The player is started with KESTU_TRACE_COMMANDS=1, so it writes
// the monotonic time of each command it runs to its standard error, which it
// shares with the host; this program catches that in a pipe.
//
//   command_latency [commands] [run directory]
//
// Prints figures; asserts nothing.

#include "Figures.h"
#include "HostListeners.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int64_t NowMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Reads the player's standard error until the trace of "VOL <volume>";
// returns the time it ran, or -1 when the player's output ended.
int64_t ExecutionTime(FILE* traces, int volume, FILE* passOn)
{
    const std::string executed = " VOL " + std::to_string(volume) + " => ";
    char* line = nullptr;
    size_t capacity = 0;
    int64_t when = -1;
    while (getline(&line, &capacity, traces) > 0) {
        long long micros = 0;
        if (std::strstr(line, executed.c_str()) && std::sscanf(line, "kestu-command %lld", &micros) == 1) {
            when = micros;
            break;
        }
        if (std::strncmp(line, "kestu-command ", 14) != 0)
            std::fputs(line, passOn);
    }
    std::free(line);
    return when;
}

void PrintFigures(const char* what, const char* figure, std::vector<int64_t> latencies)
{
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    int64_t total = 0;
    for (const int64_t latency : latencies)
        total += latency;
    std::printf("%-44s %4zu commands: median %7.3f ms, mean %7.3f ms, worst %7.3f ms\n", what, latencies.size(),
                latencies[latencies.size() / 2] / 1000.0, total / 1000.0 / latencies.size(),
                latencies.back() / 1000.0);
    PrintFigure(std::string("command_to_player.") + figure + ".median", latencies[latencies.size() / 2] / 1000.0,
                "ms");
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const char* runDirectory = argc > 2 ? argv[2] : KESTU_BENCH_RUN_DIR;

    // The player inherits the host's standard error.
    int tracePipe[2];
    if (pipe2(tracePipe, O_CLOEXEC) != 0)
        return 1;
    const int hostError = dup(STDERR_FILENO);
    dup2(tracePipe[1], STDERR_FILENO);
    close(tracePipe[1]);
    FILE* passOn = fdopen(hostError, "w");
    FILE* traces = fdopen(tracePipe[0], "r");
    setenv("KESTU_TRACE_COMMANDS", "1", 1);

    RecordingListener listener;
    FlashClient* client = FlashCreate(0);
    FlashSetCallback(client, &listener);
    FlashSetWorkingPath(client, runDirectory);
    const char* names[] = {"src"};
    const char* values[] = {"about:blank"};
    if (!FlashOpen(client, 1, names, values) || !listener.WaitFor("OnPlaybackStarted", std::chrono::seconds(30))) {
        std::fprintf(passOn, "the player did not start from %s\n", runDirectory);
        return 1;
    }

    std::vector<int64_t> oneByOne;
    for (int volume = 0; volume < count; ++volume) {
        const int64_t sent = NowMicroseconds();
        FlashSetVolume(client, volume);
        const int64_t executed = ExecutionTime(traces, volume, passOn);
        if (executed < 0)
            break;
        oneByOne.push_back(executed - sent);
    }

    // A burst: every command sent before the first has run.
    std::vector<int64_t> sentAt;
    for (int i = 0; i < count; ++i) {
        sentAt.push_back(NowMicroseconds());
        FlashSetVolume(client, count + i);
    }
    std::vector<int64_t> burst;
    for (int i = 0; i < count; ++i) {
        const int64_t executed = ExecutionTime(traces, count + i, passOn);
        if (executed < 0)
            break;
        burst.push_back(executed - sentAt[i]);
    }

    dup2(hostError, STDERR_FILENO);
    std::printf("Command latency, host call to execution in pagehost:\n");
    PrintFigures("one command at a time", "one_at_a_time", oneByOne);
    PrintFigures("a burst sent at once", "burst", burst);
    FlashClose(client);
    fclose(traces);
    return 0;
}
