// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GuardedMapping.h"

#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace videotap {
namespace {

// An entry is free while its start is 0. The start is set last and cleared
// first, so the handler never sees a start without its length.
struct Guarded {
    // Holds 0 for a free entry, 1 while it is being claimed or released, else the mapping's
    // address.
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> length{0};
    std::atomic<bool> broken{false};
};

// One table for the whole process, shared by every GuardedMapping and the handler. At most
// kMaxGuarded mappings are live at once.
Guarded guarded[GuardedMapping::kMaxGuarded];
// The SIGBUS disposition found at install, used for faults outside every guarded range.
struct sigaction previous;

static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the SIGBUS handler reads the table without locks");

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Guarded& entry : guarded) {
        const uintptr_t start = entry.start.load(std::memory_order_acquire);
        // Entries at 0 or 1 are skipped. The unsigned subtraction tests start <= address < start +
        // length: start 0x1000, length 0x2000 and address 0x2fff give 0x1fff, a match; 0x3000
        // gives 0x2000, no match.
        if (start <= 1 || address < start || address - start >= entry.length.load(std::memory_order_relaxed))
            continue;
        // The interrupted code may be reading errno, which mmap can change.
        const int saved = errno;
        // Anonymous read-only pages replace the whole range at the same address, so the faulting
        // read runs again and reads zeros instead of faulting.
        mmap(reinterpret_cast<void*>(start), entry.length.load(std::memory_order_relaxed), PROT_READ,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        // Broken reports this afterwards.
        entry.broken.store(true, std::memory_order_release);
        errno = saved;
        return;
    }
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler == SIG_IGN || previous.sa_handler == SIG_DFL) {
        // The faulting access runs again and takes the default action.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(SIGBUS, &fallback, nullptr);
    } else {
        previous.sa_handler(signal);
    }
}

void InstallHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        // SA_ONSTACK uses the thread's alternate stack if it has one. SA_NODEFER lets a further
        // SIGBUS reach the handler while it runs.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &previous);
    });
}

} // namespace

bool GuardedMapping::Map(int fd, size_t bytes)
{
    // A mapping this object already holds is dropped first.
    Release();
    InstallHandler();
    int free = -1;
    for (int i = 0; i < kMaxGuarded && free < 0; ++i) {
        // An entry is claimed by setting its start to 1 (no mapping lies at
        // address 1), then to the mapping's.
        uintptr_t expected = 0;
        if (guarded[i].start.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            free = i;
    }
    if (free < 0) {
        // ENFILE tells the caller that every entry is taken.
        errno = ENFILE;
        return false;
    }
    void* mapped = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        const int saved = errno;
        // The claim is given back, and the mmap error is kept across the store.
        guarded[free].start.store(0, std::memory_order_release);
        errno = saved;
        return false;
    }
    guarded[free].length.store(bytes, std::memory_order_relaxed);
    guarded[free].broken.store(false, std::memory_order_relaxed);
    // The start is stored last, with release, so a handler that loads it with acquire also sees
    // its length.
    guarded[free].start.store(reinterpret_cast<uintptr_t>(mapped), std::memory_order_release);
    data = static_cast<const uint8_t*>(mapped);
    length = bytes;
    entry = free;
    return true;
}

bool GuardedMapping::Broken() const
{
    // An object never mapped, or released, reports false.
    return entry >= 0 && guarded[entry].broken.load(std::memory_order_acquire);
}

void GuardedMapping::Release()
{
    if (entry < 0)
        return;
    // Setting 1 before munmap stops the handler matching the range while it is unmapped and its
    // addresses may be reused; 0 then frees the entry.
    guarded[entry].start.store(1, std::memory_order_release);
    munmap(const_cast<uint8_t*>(data), length);
    guarded[entry].start.store(0, std::memory_order_release);
    data = nullptr;
    length = 0;
    entry = -1;
}

GuardedMapping::~GuardedMapping()
{
    Release();
}

GuardedMapping::GuardedMapping(GuardedMapping&& other) noexcept
    : data(other.data), length(other.length), entry(other.entry)
{
    // An entry of -1 leaves the moved-from object nothing to release.
    other.data = nullptr;
    other.length = 0;
    other.entry = -1;
}

GuardedMapping& GuardedMapping::operator=(GuardedMapping&& other) noexcept
{
    if (this != &other) {
        // The target's own mapping goes before it takes the other's.
        Release();
        data = other.data;
        length = other.length;
        entry = other.entry;
        other.data = nullptr;
        other.length = 0;
        other.entry = -1;
    }
    return *this;
}

} // namespace videotap
