// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>

// Pixel words of the frame, as a host reads them: 0xAARRGGBB.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
