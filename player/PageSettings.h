// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// The page's sizes and paint rate, from the control script at start-up: the
// size the page is laid out at (and painted into the frame at), the
// preloader page's size and how often the page painter paints.
struct PageSettings {
    int browserWidth = 1280;
    int browserHeight = 720;
    int preloaderWidth = 640;
    int preloaderHeight = 360;
    int browserFps = 10;
};
