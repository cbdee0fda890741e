// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// Makes a WebM test clip with GStreamer's own test source (a moving ball,
// so every frame differs). Answers the clip's path, empty on failure.
std::string MakeTestClip(const std::string& directory, int framesPerSecond, int seconds);
// The same at width × height, named after its size.
std::string MakeTestClip(const std::string& directory, int framesPerSecond, int seconds, int width, int height);
