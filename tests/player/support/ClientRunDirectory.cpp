// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ClientRunDirectory.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

ClientRunDirectory::ClientRunDirectory(bool pageEngine)
{
    char pattern[] = "/tmp/kestu-run-XXXXXX";
    if (!mkdtemp(pattern))
        return;
    directory = pattern;
    const fs::path run(KESTU_TEST_RUN_DIR);
    const std::string arch = KESTU_TEST_ARCH;
    // The build's drawhook and engine directory are linked rather than copied, so the run
    // directory always uses what the build currently holds.
    fs::create_symlink(run / ("drawhook-" + arch + ".so"), fs::path(directory) / ("drawhook-" + arch + ".so"));
    fs::create_directory_symlink(run / ("xulrunner-" + arch), fs::path(directory) / ("xulrunner-" + arch));

    const std::string errors = directory + "/stderr";
    // The player's standard error goes into a FIFO. Opening it read-write means the open does not
    // wait for a writer, and the collector never reads end of file while no player holds it open.
    mkfifo(errors.c_str(), 0600);
    diagnostics.reset(new LineCollector(open(errors.c_str(), O_RDWR | O_CLOEXEC)));

    const std::string player = directory + "/pagehost-" + arch;
    std::ofstream script(player);
    script << "#!/bin/sh\n"
           << "LD_PRELOAD=\"$LD_PRELOAD:" KESTU_TEST_STANDIN_LIBRARY "\" exec \"" << (run / ("pagehost-" + arch)).string()
           << "\" \"$@\" 2>\"" << errors << "\"\n";
    script.close();
    chmod(player.c_str(), 0700);

    // These are set in this process's own environment, so only a host started after construction
    // inherits them.
    setenv(standIn.Environment().first.c_str(), standIn.Environment().second.c_str(), 1);
    setenv("KESTU_TRACE_COMMANDS", "1", 1);
    if (!pageEngine)
        setenv("KESTU_TEST_NO_PAGE_ENGINE", "1", 1);
}

ClientRunDirectory::~ClientRunDirectory()
{
    unsetenv(standIn.Environment().first.c_str());
    unsetenv("KESTU_TRACE_COMMANDS");
    unsetenv("KESTU_TEST_NO_PAGE_ENGINE");
    // The collector is stopped and the FIFO's descriptor closed before the directory holding the
    // FIFO is removed.
    diagnostics.reset();
    fs::remove_all(directory);
}
