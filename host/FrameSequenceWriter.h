// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "FrameImage.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Writes frames as DIR/frame-00001.png, DIR/frame-00002.png, ... on a thread
// of its own, so that encoding never holds up the frame loop. When encoding
// falls behind by more than a bounded number of frames, later ones are
// dropped and counted.
class FrameSequenceWriter {
public:
    explicit FrameSequenceWriter(std::string directory);
    ~FrameSequenceWriter();
    FrameSequenceWriter(const FrameSequenceWriter&) = delete;
    FrameSequenceWriter& operator=(const FrameSequenceWriter&) = delete;

    void Add(const FrameImage& frame);
    // Writes what is queued and stops the thread.
    void Finish();

    long Written() const;
    long Dropped() const;
    const std::string& FirstError() const { return firstError; }

private:
    void Run();

    static constexpr size_t kQueueLimit = 32;

    std::string directory;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<FrameImage> queue;
    bool finishing = false;
    long numbered = 0;
    long written = 0;
    long dropped = 0;
    std::string firstError;
    std::thread thread;
};
