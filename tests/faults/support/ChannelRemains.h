// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class FlashClient;

// Generous: the machine may be busy with other builds and test suites.
constexpr std::chrono::milliseconds kFaultPatience = std::chrono::seconds(60);

// What one open client holds in the system: its player and the three
// channel objects it made for it.
struct ClientChannel {
    pid_t player = -1;
    std::string frameFile;
    int semaphoreId = -1;
    std::string queueName;
};

ClientChannel ChannelOf(FlashClient* client);

bool FrameFileExists(const std::string& path);
bool SemaphoreExists(int semaphoreId);
// The queue's name without its leading "/".
bool QueueExists(const std::string& queueName);
// Whether the queues can be listed (their file system at /dev/mqueue).
bool QueueFileSystemMounted();
// Neither running nor a zombie: no entry in /proc.
bool ProcessGone(pid_t pid);
// Gone, or a zombie waiting to be reaped.
bool ProcessEnded(pid_t pid);
// Whether any of the client's objects is still there.
std::vector<std::string> Remains(const ClientChannel& channel);

// Frame files in /tmp whose header names owner.
std::vector<std::string> FrameFilesOwnedBy(pid_t owner);

// The frame semaphore's value and the last process that changed it.
int SemaphoreValue(int semaphoreId);
pid_t SemaphoreLastChanger(int semaphoreId);
