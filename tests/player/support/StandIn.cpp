// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StandIn.h"

#include "PlayerHost.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StandIn::StandIn()
{
    char pattern[] = "/tmp/kestu-standin-XXXXXX";
    if (mkdtemp(pattern)) {
        directory = pattern;
        fifo = directory + "/control";
        mkfifo(fifo.c_str(), 0600);
        // Opening the FIFO read-write does not wait for another reader. Because the test holds a
        // read end itself, writes do not fail before the player has opened it.
        fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    }
}

StandIn::~StandIn()
{
    if (fd != -1)
        close(fd);
    unlink(fifo.c_str());
    rmdir(directory.c_str());
}

std::pair<std::string, std::string> StandIn::Environment() const
{
    return {"KESTU_STANDIN_CONTROL", fifo};
}

bool StandIn::Run(LineCollector& reports, const std::string& command)
{
    const std::string line = command + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return false;
    // Commands are counted, so each one waits for its own report: the third command waits for
    // "standin ok 3".
    return reports.WaitForLine("standin ok " + std::to_string(++commandsSent), kPatience);
}
