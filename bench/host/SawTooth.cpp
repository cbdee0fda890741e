// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SawTooth.h"

#include <algorithm>

namespace {

struct Drop {
    size_t top = 0;    // the last sample before the fall
    size_t bottom = 0; // the last sample of the fall
};

std::vector<Drop> FindDrops(const std::vector<MemorySample>& series, double dropMiB)
{
    std::vector<Drop> drops;
    size_t index = 0;
    while (index + 1 < series.size()) {
        size_t end = index;
        while (end + 1 < series.size() && series[end + 1].mib < series[end].mib)
            ++end;
        if (end > index && series[index].mib - series[end].mib >= dropMiB)
            drops.push_back({index, end});
        index = std::max(end, index + 1);
    }
    return drops;
}

// The sample with the lowest (or highest) value in [begin, end).
MemorySample Extreme(const std::vector<MemorySample>& series, size_t begin, size_t end, bool highest)
{
    const auto lower = [](const MemorySample& a, const MemorySample& b) { return a.mib < b.mib; };
    const auto first = series.begin() + static_cast<long>(begin), last = series.begin() + static_cast<long>(end);
    return highest ? *std::max_element(first, last, lower) : *std::min_element(first, last, lower);
}

} // namespace

double TrendPerHour(const std::vector<MemorySample>& samples)
{
    if (samples.size() < 2)
        return 0;
    double meanMinute = 0, meanMiB = 0;
    for (const MemorySample& sample : samples) {
        meanMinute += sample.minute;
        meanMiB += sample.mib;
    }
    meanMinute /= static_cast<double>(samples.size());
    meanMiB /= static_cast<double>(samples.size());
    double covariance = 0, variance = 0;
    for (const MemorySample& sample : samples) {
        covariance += (sample.minute - meanMinute) * (sample.mib - meanMiB);
        variance += (sample.minute - meanMinute) * (sample.minute - meanMinute);
    }
    return variance > 0 ? covariance / variance * 60.0 : 0;
}

SawTooth ReadSawTooth(const std::vector<MemorySample>& series, double dropMiB)
{
    SawTooth tooth;
    if (series.empty())
        return tooth;
    const std::vector<Drop> drops = FindDrops(series, dropMiB);
    size_t segmentBegin = 0;
    MemorySample floorBefore = series.front();
    for (size_t at = 0; at < drops.size(); ++at) {
        const MemorySample peak = Extreme(series, segmentBegin, drops[at].top + 1, true);
        const size_t nextTop = at + 1 < drops.size() ? drops[at + 1].top + 1 : series.size();
        const MemorySample floor = Extreme(series, drops[at].bottom, nextTop, false);
        tooth.peaks.push_back(peak);
        tooth.floors.push_back(floor);
        tooth.largestRiseMiB = std::max(tooth.largestRiseMiB, peak.mib - floorBefore.mib);
        floorBefore = floor;
        segmentBegin = drops[at].bottom;
    }
    if (drops.size() < 2) {
        tooth.floorPerHour = tooth.peakPerHour = TrendPerHour(series);
        if (drops.empty())
            tooth.largestRiseMiB = Extreme(series, 0, series.size(), true).mib -
                                   Extreme(series, 0, series.size(), false).mib;
        return tooth;
    }
    tooth.floorPerHour = TrendPerHour(tooth.floors);
    tooth.peakPerHour = TrendPerHour(tooth.peaks);
    return tooth;
}
