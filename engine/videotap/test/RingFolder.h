// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "VideoTapRing.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

// A folder of a test process's rings, removed with what is left in it at
// its end.
struct RingFolder {
    std::string path;
    RingFolder()
    {
        char made[] = "/tmp/kestu-tap-test-XXXXXX";
        if (mkdtemp(made))
            path = made;
    }
    ~RingFolder()
    {
        for (const std::string& name : videotap::ExistingRings(path))
            unlink(name.c_str());
        rmdir(path.c_str());
    }
};
