// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace videotap {

// A read-only shared mapping of a file that another process may shrink
// while it is mapped. Reading a page the file no longer has raises SIGBUS;
// for a guarded mapping, the guard's handler puts zero-filled private
// memory in the place of the whole mapping, marks it broken and lets the
// read go on, which then reads zeros. A fault anywhere else goes on to the
// handler that was there before (or the default action).
//
// Any thread: the handler is installed once, the table of guarded mappings
// is lock-free and the handler async-signal-safe. At most kMaxGuarded
// mappings are guarded at once. One owner, move-only.
class GuardedMapping {
public:
    static constexpr int kMaxGuarded = 64;

    GuardedMapping() = default;
    ~GuardedMapping();
    GuardedMapping(GuardedMapping&& other) noexcept;
    GuardedMapping& operator=(GuardedMapping&& other) noexcept;
    GuardedMapping(const GuardedMapping&) = delete;
    GuardedMapping& operator=(const GuardedMapping&) = delete;

    // Maps `length` bytes of `fd` from its start; false with errno set
    // (ENFILE when kMaxGuarded mappings are guarded already).
    bool Map(int fd, size_t length);

    const uint8_t* Data() const { return data; }
    size_t Length() const { return length; }
    // Whether the file shrank under a read: the mapping reads zeros now.
    bool Broken() const;

private:
    void Release();

    const uint8_t* data = nullptr;
    size_t length = 0;
    int entry = -1;
};

} // namespace videotap
