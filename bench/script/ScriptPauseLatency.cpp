// SPDX-License-Identifier: LGPL-2.1-or-later
// Time from a host's "PAUSE" to its OnPaused when the control script answers
// at once: client library, command pipe, the player's command timer, the
// script's onPause, its notifyPlaybackPaused, the event pipe and the
// client's event thread. Prints figures; asserts nothing.
#include "ClientHost.h"
#include "Figures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// Rounds are sent one after another; a round with no OnPaused ends the loop, so fewer than 200
// latencies may be kept.
constexpr int kRounds = 200;

// mkstemps keeps the last 3 characters, ".js", as a suffix and replaces only the six X's; the file
// is closed and then rewritten by name. The script's onPause calls notifyPlaybackPaused at once,
// so each round measures the path to the script and back with no other script work.
std::string WriteControlScript()
{
    char path[] = "/tmp/kestu-bench-XXXXXX.js";
    const int fd = mkstemps(path, 3);
    close(fd);
    std::ofstream(path) << "kestu.onPause = function () { kestu.notifyPlaybackPaused(); };\n";
    return path;
}

// Keeps fractions of a millisecond, since the targets are a few milliseconds.
double Milliseconds(HostEventLog::Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

int main()
{
    const std::string script = WriteControlScript();
    std::vector<double> latencies;
    {
        // The inner block ends the host's lifetime before the script file is unlinked.
        ClientHost host({{"src", "about:blank"}, {"ks-jsactions", "file://" + script}});
        if (!host.opened || !host.Expect("OnPlaybackStarted")) {
            std::fprintf(stderr, "the player did not start\n");
            unlink(script.c_str());
            return 1;
        }
        for (int round = 0; round < kRounds; ++round) {
            // The time is taken before FlashPause, so the client library's own call counts toward
            // the latency.
            const auto sent = HostEventLog::Clock::now();
            FlashPause(host.client);
            // Pump is passed as the wait step, so the host keeps servicing the player while it
            // waits for this round's OnPaused.
            const auto paused =
                host.listener.WaitForNext("OnPaused", std::chrono::seconds(10), [&host] { host.Pump(); });
            if (!paused) {
                std::fprintf(stderr, "round %d: no OnPaused\n", round);
                break;
            }
            latencies.push_back(Milliseconds(paused->when - sent));
        }
    }
    unlink(script.c_str());
    if (latencies.empty())
        return 1;
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    // With 200 rounds, 200 * 99 / 100 = 198, the second-worst value; with one round, min(0, 0)
    // picks the only value.
    const double p99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    std::printf("PAUSE to OnPaused over %zu rounds: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms, "
                "best %.2f ms\n",
                latencies.size(), median, p99, latencies.back(), latencies.front());
    PrintFigure("command_script_listener.median", median, "ms", "target < 5");
    PrintFigure("command_script_listener.p99", p99, "ms", "target < 20");
    return 0;
}
