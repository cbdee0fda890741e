// SPDX-License-Identifier: LGPL-2.1-or-later
// make soak's reading of a memory series: a saw-tooth whose floor creeps is
// told from one whose floor holds, falls are counted once however many
// samples they span, and noise is no drop.
#include "SawTooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A sample every 30 s for an hour, from minute 5 on.
std::vector<MemorySample> Series(const std::function<double(int index, double minute)>& mib)
{
    std::vector<MemorySample> series;
    for (int index = 0; index < 110; ++index) {
        const double minute = 5 + index * 0.5;
        series.push_back({minute, mib(index, minute)});
    }
    return series;
}

struct SeriesCase {
    const char* what;
    std::vector<MemorySample> series;
    size_t drops;
    double floorPerHour;
    double peakPerHour;
    double largestRise;
};

TEST(SawTooth, FloorsPeaksAndTheirTrends)
{
    const SeriesCase cases[] = {
        // 20 MiB climbed in 18 minutes, then a fall back: three drops.
        {"a saw-tooth whose floor holds", Series([](int i, double) { return 50 + (i % 36) * 0.55; }), 3, 0, 0,
         19.25},
        {"a saw-tooth whose floor creeps 6 MiB an hour",
         Series([](int i, double minute) { return 50 + minute / 10 + (i % 36) * 0.55; }), 3, 6, 6, 21.0},
        // The fall is spread over three samples: still one drop each time.
        {"falls over several samples",
         Series([](int i, double) {
             const int phase = i % 36;
             return phase < 33 ? 50 + phase * 0.6 : 50 + (36 - phase) * 4.0;
         }),
         3, 0, 0, 19.2},
        // Wobbles of 1 MiB are noise: one steady climb, trend of every sample.
        {"noise on a steady climb", Series([](int i, double minute) { return 40 + minute / 30 + (i % 2); }), 0, 2, 2,
         2.8},
    };
    for (const SeriesCase& c : cases) {
        const SawTooth tooth = ReadSawTooth(c.series, 4);
        EXPECT_EQ(tooth.floors.size(), c.drops) << c.what;
        EXPECT_EQ(tooth.peaks.size(), c.drops) << c.what;
        EXPECT_NEAR(tooth.floorPerHour, c.floorPerHour, 0.5) << c.what;
        EXPECT_NEAR(tooth.peakPerHour, c.peakPerHour, 0.5) << c.what;
        EXPECT_NEAR(tooth.largestRiseMiB, c.largestRise, 1.0) << c.what;
    }
}

TEST(SawTooth, ShortSeriesGiveNoTrend)
{
    EXPECT_EQ(ReadSawTooth({}, 4).floorPerHour, 0);
    EXPECT_EQ(ReadSawTooth({{5, 40}}, 4).floorPerHour, 0);
    EXPECT_EQ(TrendPerHour({{5, 40}, {5, 60}}), 0) << "samples at one minute have no slope";
}

} // namespace
