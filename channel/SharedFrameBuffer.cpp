// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SharedFrameBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

FrameBufferFailure Failed(FrameBufferStep step, int error)
{
    return FrameBufferFailure{step, error};
}

// A set of one under a free key drawn from draw, owner-only, made free.
FrameBufferFailure CreateSemaphore(const SharedFrameBuffer::NameDraw& draw, key_t* key, int* semaphoreId)
{
    // Draws until semget makes a new set: masking with 0x7fffffff keeps the key non-negative, and
    // IPC_PRIVATE is skipped because a set under it has no key the player could look up.
    int id;
    for (;;) {
        *key = static_cast<key_t>(draw() & 0x7fffffff);
        if (*key == IPC_PRIVATE)
            continue;
        // IPC_EXCL turns a taken key into EEXIST, which draws again; any other error ends the
        // attempt with nothing made.
        id = semget(*key, 1, IPC_CREAT | IPC_EXCL | 0600);
        if (id != -1)
            break;
        if (errno != EEXIST)
            return Failed(FrameBufferStep::CreateSemaphore, errno);
    }
    union semun {
        int val;
        struct semid_ds* buf;
        unsigned short* array;
    } initial;
    // A value of 1 lets one holder in at a time and leaves the new set free.
    initial.val = 1;
    if (semctl(id, 0, SETVAL, initial) == -1) {
        // errno is saved before the removal can overwrite it, and the set just made is removed so
        // that a failure leaves none behind.
        const int error = errno;
        semctl(id, 0, IPC_RMID);
        return Failed(FrameBufferStep::SetSemaphore, error);
    }
    *semaphoreId = id;
    return {};
}

// "/tmp/ks-mm-<time>-<drawn>.img", made exclusively and owner-only, never
// through an existing name or link, sized with "*" as its last byte.
FrameBufferFailure CreateFile(const SharedFrameBuffer::NameDraw& draw, std::string* path, int* fd)
{
    for (;;) {
        char name[64];
        const unsigned long drawn = draw();
        // Drawn 42 at time t gives /tmp/ks-mm-t-42.img; a name already there makes the loop draw
        // again.
        std::snprintf(name, sizeof name, "/tmp/ks-mm-%lu-%lu.img", (unsigned long)time(nullptr), drawn);
        *path = name;
        // O_EXCL with O_CREAT fails on any existing entry, a symbolic link included, so only a
        // newly made file is ever opened here.
        const int made = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made == -1 && errno == EEXIST)
            continue;
        if (made == -1)
            return Failed(FrameBufferStep::CreateFile, errno);
        // Writing one byte at offset kFrameFileSize - 1 extends the file to its full size, so
        // every page of the later mapping has backing; a failed write closes and unlinks the file.
        if (pwrite(made, "*", 1, kFrameFileSize - 1) != 1) {
            const int error = errno;
            close(made);
            unlink(name);
            return Failed(FrameBufferStep::CreateFile, error);
        }
        *fd = made;
        return {};
    }
}

} // namespace

// The system's random source, not the C library's rand(): that gives every
// process the same sequence, so clients started in the same second would
// draw each other's freed names.
SharedFrameBuffer::NameDraw SharedFrameBuffer::SystemNameDraw()
{
    return [] { return static_cast<uint32_t>(std::random_device()()); };
}

SharedFrameBuffer::~SharedFrameBuffer()
{
    Release();
}

SharedFrameBuffer::SharedFrameBuffer(SharedFrameBuffer&& other) noexcept
{
    *this = std::move(other);
}

SharedFrameBuffer& SharedFrameBuffer::operator=(SharedFrameBuffer&& other) noexcept
{
    if (this == &other)
        return *this;
    // What this end held goes first; as creator it also removes its own file and semaphore.
    Release();
    creator = std::exchange(other.creator, false);
    semaphoreId = std::exchange(other.semaphoreId, -1);
    semaphoreKey = std::exchange(other.semaphoreKey, 0);
    path = std::move(other.path);
    other.path.clear();
    fd = std::exchange(other.fd, -1);
    base = std::exchange(other.base, nullptr);
    size = std::exchange(other.size, 0);
    layout = other.layout;
    holdsLock = other.holdsLock.exchange(false);
    nameDraw = std::move(other.nameDraw);
    other.nameDraw = SystemNameDraw();
    return *this;
}

FrameBufferFailure SharedFrameBuffer::Create(FrameHeaderLayout headerLayout, int32_t width, int32_t height,
                                             int32_t destPitch, const int32_t crop[4])
{
    Release();
    // Set before the first step so that Release after a partial failure removes the semaphore or
    // file already made.
    creator = true;
    layout = headerLayout;
    FrameBufferFailure failure = CreateSemaphore(nameDraw, &semaphoreKey, &semaphoreId);
    if (!failure)
        failure = CreateFile(nameDraw, &path, &fd);
    if (!failure)
        failure = Map(fd, kFrameFileSize);
    if (failure) {
        // Release clears path, so the name tried is saved and put back for the caller's message.
        const std::string tried = path;
        Release();
        path = tried;
        return failure;
    }
    std::memset(base, 0, kFrameHeaderSize);
    // Negative pitch or height count as 0; the product is taken in 64 bits and ClearPixels caps it
    // at the pixel space.
    ClearPixels(static_cast<uint64_t>(std::max(destPitch, 0)) * static_cast<uint64_t>(std::max(height, 0)));
    Header().Fill(static_cast<uint32_t>(getpid()), width, height, destPitch, crop);
    return {};
}

FrameBufferFailure SharedFrameBuffer::Attach(key_t key, const std::string& filePath, size_t bytes,
                                             FrameHeaderLayout headerLayout)
{
    Release();
    // creator stays false, so a Release here only closes and unmaps and never removes the other
    // end's file or set.
    layout = headerLayout;
    path = filePath;
    semaphoreKey = key;
    semaphoreId = frame_semaphore::Attach(key);
    if (semaphoreId == -1)
        return Failed(FrameBufferStep::FindSemaphore, errno);
    fd = open(filePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd == -1) {
        const FrameBufferFailure failure = Failed(FrameBufferStep::OpenFile, errno);
        Release();
        return failure;
    }
    struct stat file = {};
    // The mapping must cover the header and lie within the file, since touching pages past a
    // file's end raises SIGBUS; a failed fstat lands here too, with error 0.
    if (fstat(fd, &file) != 0 || static_cast<uint64_t>(file.st_size) < bytes || bytes < kFrameHeaderSize) {
        Release();
        return Failed(FrameBufferStep::FileTooShort, 0);
    }
    const FrameBufferFailure failure = Map(fd, bytes);
    if (failure)
        Release();
    return failure;
}

FrameBufferFailure SharedFrameBuffer::Map(int file, size_t bytes)
{
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (mapped == MAP_FAILED)
        return Failed(FrameBufferStep::Map, errno);
    base = static_cast<uint8_t*>(mapped);
    size = bytes;
    return {};
}

void SharedFrameBuffer::RemoveShared()
{
    if (!creator)
        return;
    if (!path.empty())
        unlink(path.c_str());
    if (semaphoreId != -1)
        frame_semaphore::Remove(semaphoreId);
    // Removing the set ends any hold, so a later Unlock must not post to it.
    holdsLock = false;
    creator = false;
}

void SharedFrameBuffer::Release()
{
    // RemoveShared does nothing for an attaching end; the fields are reset so that a second
    // Release, as from the destructor, does nothing.
    RemoveShared();
    if (base)
        munmap(base, size);
    if (fd != -1)
        close(fd);
    base = nullptr;
    size = 0;
    fd = -1;
    path.clear();
    semaphoreId = -1;
    semaphoreKey = 0;
    holdsLock = false;
}

bool SharedFrameBuffer::Lock(int timeoutMs)
{
    if (semaphoreId == -1) {
        errno = EINVAL;
        return false;
    }
    if (!frame_semaphore::Lock(semaphoreId, timeoutMs))
        return false;
    // Set only after a successful take, so Unlock after a failed Lock posts nothing.
    holdsLock = true;
    return true;
}

bool SharedFrameBuffer::Unlock()
{
    if (!holdsLock.exchange(false))
        return true;
    return frame_semaphore::Unlock(semaphoreId);
}

bool SharedFrameBuffer::WritePixels(const uint8_t* pixels, int width, int height, int pitch)
{
    if (!pixels || !Fits(width, height) || pitch < width * 4)
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    uint8_t* target = Pixels();
    // Tight rows copy in one call: width 640 with pitch 2560 copies 2560 × height bytes.
    if (static_cast<size_t>(pitch) == rowBytes) {
        std::memcpy(target, pixels, rowBytes * static_cast<size_t>(height));
        return true;
    }
    // Padded rows copy one at a time: pitch 2600 for width 640 reads rows 2600 apart and writes
    // them 2560 apart, dropping the 40 padding bytes.
    for (int row = 0; row < height; ++row)
        std::memcpy(target + row * rowBytes, pixels + static_cast<size_t>(row) * pitch, rowBytes);
    return true;
}

void SharedFrameBuffer::ClearPixels(uint64_t bytes)
{
    if (!base || size <= kFrameHeaderSize)
        return;
    // The smaller of the pixel space and what the mapping holds past the header bounds the memset.
    const uint64_t capacity = std::min<uint64_t>(kFramePixelSpace, size - kFrameHeaderSize);
    std::memset(Pixels(), 0, static_cast<size_t>(std::min(bytes, capacity)));
}
