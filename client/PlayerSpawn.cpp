// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Where the child keeps its end of the exec report pipe while it closes
// the rest; it closes on exec.
constexpr int kReportFd = 3;
constexpr int kProgramNotRun = 127;

void CloseDescriptor(int& fd)
{
    if (fd != -1)
        close(fd);
    fd = -1;
}

// Appends text to a buffer in the child, where only async-signal-safe calls
// are allowed.
size_t Append(char* buffer, size_t used, size_t size, const char* text)
{
    while (*text && used + 1 < size)
        buffer[used++] = *text++;
    buffer[used] = '\0';
    return used;
}

// Closes every descriptor from `from` up in the child.
void CloseFrom(int from)
{
    if (close_range(static_cast<unsigned>(from), ~0U, 0) == 0)
        return;
    for (int fd = from; fd <= 65535; ++fd)
        close(fd);
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& each : strings)
        pointers.push_back(&each[0]);
    pointers.push_back(nullptr);
    return pointers;
}

[[noreturn]] void RunInChild(const char* program, char* const* argv, char* const* envp, const char* directory,
                             int commandReadFd, int eventWriteFd, int reportWriteFd)
{
    // Only async-signal-safe calls from here on. The player starts with no
    // signal blocked, whatever the forking thread blocked.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigprocmask(SIG_SETMASK, &noSignals, nullptr);
    if (directory)
        (void)!chdir(directory); // a failed change shows as the exec failure below
    const int input = fcntl(commandReadFd, F_DUPFD, kReportFd + 1);
    const int output = fcntl(eventWriteFd, F_DUPFD, kReportFd + 1);
    const int report = fcntl(reportWriteFd, F_DUPFD_CLOEXEC, kReportFd + 1);
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup3(report, kReportFd, O_CLOEXEC);
    CloseFrom(kReportFd + 1);
    execve(program, argv, envp);
    const int error = errno;
    (void)!write(kReportFd, &error, sizeof error);
    const char* reason = strerrordesc_np(error);
    char line[512];
    size_t used = Append(line, 0, sizeof line, "*********EXEC (");
    used = Append(line, used, sizeof line, program);
    used = Append(line, used, sizeof line, ") FAILED! <");
    used = Append(line, used, sizeof line, reason ? reason : "Unknown error");
    used = Append(line, used, sizeof line, ">\n");
    (void)!write(STDOUT_FILENO, line, used);
    _exit(kProgramNotRun);
}

} // namespace

OpenFailure SpawnPlayer(const PlayerLaunch& launch, const std::string& directory, SpawnedPlayer* player)
{
    std::vector<std::string> arguments = launch.arguments;
    std::vector<std::string> environment = launch.environment;
    const std::vector<char*> argv = Pointers(arguments);
    const std::vector<char*> envp = Pointers(environment);

    // The player's ends of the pipes.
    int eventReadFd = -1, eventWriteFd = -1, commandReadFd = -1, commandWriteFd = -1, reportReadFd = -1,
        reportWriteFd = -1;
    auto closeAll = [&] {
        for (int* fd : {&eventReadFd, &eventWriteFd, &commandReadFd, &commandWriteFd, &reportReadFd, &reportWriteFd})
            CloseDescriptor(*fd);
    };
    auto failed = [&](OpenStep step) {
        const OpenFailure failure{step, errno, FrameBufferStep::None, std::string()};
        closeAll();
        return failure;
    };
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return failed(OpenStep::EventPipe);
    eventReadFd = fds[0];
    eventWriteFd = fds[1];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return failed(OpenStep::CommandPipe);
    commandReadFd = fds[0];
    commandWriteFd = fds[1];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return failed(OpenStep::ExecReportPipe);
    reportReadFd = fds[0];
    reportWriteFd = fds[1];

    const char* folder = directory.empty() ? nullptr : directory.c_str();
    const pid_t pid = fork();
    if (pid == -1)
        return failed(OpenStep::Fork);
    if (pid == 0)
        RunInChild(launch.program.c_str(), argv.data(), envp.data(), folder, commandReadFd, eventWriteFd,
                   reportWriteFd);

    // The player's ends belong to the player: without the client's copies,
    // the event pipe ends when the player does.
    CloseDescriptor(eventWriteFd);
    CloseDescriptor(commandReadFd);
    CloseDescriptor(reportWriteFd);
    player->pid = pid;
    player->eventReadFd = eventReadFd;
    player->commandWriteFd = commandWriteFd;
    player->execReportFd = reportReadFd;
    return {};
}
