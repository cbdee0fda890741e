// SPDX-License-Identifier: LGPL-2.1-or-later
#include "FrameSequenceWriter.h"

#include <cstdio>

FrameSequenceWriter::FrameSequenceWriter(std::string directory) : directory(std::move(directory))
{
    // Run starts only after every member, directory included, has been initialised.
    thread = std::thread(&FrameSequenceWriter::Run, this);
}

FrameSequenceWriter::~FrameSequenceWriter()
{
    // Finish writes what is still queued, so no frame handed to Add is lost when the writer goes.
    Finish();
}

void FrameSequenceWriter::Add(const FrameImage& frame)
{
    std::lock_guard<std::mutex> hold(lock);
    // With 32 frames waiting, the 33rd is only counted; it takes no file number, so the files
    // written stay numbered without gaps.
    if (queue.size() >= kQueueLimit) {
        ++dropped;
        return;
    }
    queue.push_back(frame);
    changed.notify_all();
}

void FrameSequenceWriter::Finish()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        finishing = true;
        changed.notify_all();
    }
    // The joinable check makes a second Finish, such as the destructor's after an explicit call,
    // do nothing.
    if (thread.joinable())
        thread.join();
}

long FrameSequenceWriter::Written() const
{
    std::lock_guard<std::mutex> hold(lock);
    return written;
}

long FrameSequenceWriter::Dropped() const
{
    std::lock_guard<std::mutex> hold(lock);
    return dropped;
}

void FrameSequenceWriter::Run()
{
    for (;;) {
        FrameImage frame;
        long number = 0;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [this] { return finishing || !queue.empty(); });
            // The thread ends only once finishing is set and the queue is empty, so every frame
            // queued before Finish is still written.
            if (queue.empty())
                return;
            frame = std::move(queue.front());
            queue.pop_front();
            // Numbers are handed out at dequeue under the lock, in queue order.
            number = ++numbered;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05ld.png", number);
        std::string error;
        const bool ok = frame.WritePng(directory + name, &error);
        std::lock_guard<std::mutex> hold(lock);
        // Only the first failure is kept; later errors are counted neither as written nor dropped.
        if (ok)
            ++written;
        else if (firstError.empty())
            firstError = error;
    }
}
