// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <vector>

// Reads a memory series that climbs and falls back at once (garbage collected
// late): the floor after each drop, the peak before it, and the trend of each
// per hour, so that a floor creeping upward can be told from the saw-tooth.
struct MemorySample {
    double minute = 0;
    double mib = 0;
};

struct SawTooth {
    std::vector<MemorySample> floors; // the lowest sample after each drop
    std::vector<MemorySample> peaks;  // the highest sample before each drop
    // Least squares over the floors and over the peaks, MiB per hour; over
    // every sample when there are fewer than two drops (no saw-tooth).
    double floorPerHour = 0;
    double peakPerHour = 0;
    // The largest rise from a floor (or the first sample) to the next peak;
    // without a saw-tooth, the highest sample less the lowest.
    double largestRiseMiB = 0;
};

// A fall of at least dropMiB over consecutive falling samples is a drop.
SawTooth ReadSawTooth(const std::vector<MemorySample>& series, double dropMiB);

// Least-squares slope of the samples in MiB per hour; 0 for fewer than two.
double TrendPerHour(const std::vector<MemorySample>& samples);
