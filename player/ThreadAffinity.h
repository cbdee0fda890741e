#pragma once

#include <cassert>
#include <thread>

// Records the thread that made its owner and, in debug builds, checks that
// the owner's thread-bound members are called on that thread only.
class ThreadAffinity {
public:
    ThreadAffinity() : owner(std::this_thread::get_id()) {}

    void Check() const { assert(std::this_thread::get_id() == owner && "called on a thread that does not own this"); }

private:
    const std::thread::id owner;
};
