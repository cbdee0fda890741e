// SPDX-License-Identifier: LGPL-2.1-or-later
// The host's dll_ functions, exported by the test program for libwrapper to
// bind to: each records what it received and returns a distinctive result.
#include "HostRecorder.h"

#include "HostFunctions.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Shared by every dll_ function below: the last call, a one-shot result, a counter for default
// results and the exit switch. They are plain globals, read and written with no lock.
HostCall lastCall;
std::optional<std::uint64_t> nextResult;
std::uint64_t serial;
bool exitOnCall;

// A value set by SetNextHostResult is returned once and then cleared. Otherwise the low byte
// counts calls modulo 256: the first default ends in 01, and the 256th ends in 00.
std::uint64_t TakeNextResult()
{
    if (nextResult) {
        std::uint64_t value = *nextResult;
        nextResult.reset();
        return value;
    }
    // High bits catch a result narrowed on its way back; the low byte tells
    // one call from the previous.
    return 0x1234'5678'9abc'de00u + (++serial & 0xff);
}

// Pointer results go through uintptr_t. Other types are narrowed by static_cast, so an int result
// keeps only the low 32 bits of the word, for example 0x9abcde01, which is a negative int.
template <typename R>
R FromWord(std::uint64_t word)
{
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<R>(static_cast<std::uintptr_t>(word));
    else
        return static_cast<R>(word);
}

// The exit switch is checked before anything is recorded, so a death test sees status 3. For a
// result type other than void, the drawn word is converted to that type and the converted value is
// recorded, widened again by Word, so the caller's result can be compared with what the host
// really returned.
template <typename R, typename... A>
R Answer(const char* function, A... arguments)
{
    if (exitOnCall)
        std::_Exit(3);
    // Result and text start empty; a void function leaves them so.
    lastCall = HostCall{function, Words(arguments...), std::nullopt, {}};
    if constexpr (!std::is_void_v<R>) {
        R result = FromWord<R>(TakeNextResult());
        lastCall.result = Word(result);
        return result;
    }
}

}  // namespace

HostCall& LastHostCall()
{
    // Returns a reference, so a test can reset the record by assigning to it.
    return lastCall;
}

void ExitOnHostCall()
{
    exitOnCall = true;
}

void SetNextHostResult(std::uint64_t value)
{
    // Consumed by the very next host call, whichever function it is.
    nextResult = value;
}

// Written out rather than made from the library's table of forwards, so that
// a wrong argument order in the table shows here.
extern "C" {

FILE* dll_popen(const char* command, const char* mode)
{
    // __func__ gives the name "dll_popen", which the tests compare with the host function they
    // expect.
    return Answer<FILE*>(__func__, command, mode);
}

int dll_close(int fd) { return Answer<int>(__func__, fd); }

ssize_t dll_write(int fd, const void* buffer, size_t count)
{
    return Answer<ssize_t>(__func__, fd, buffer, count);
}

ssize_t dll_read(int fd, void* buffer, size_t count)
{
    return Answer<ssize_t>(__func__, fd, buffer, count);
}

off_t dll_lseek(int fd, off_t offset, int whence)
{
    return Answer<off_t>(__func__, fd, offset, whence);
}

int dll_fclose(FILE* stream) { return Answer<int>(__func__, stream); }
int dll_ferror(FILE* stream) { return Answer<int>(__func__, stream); }
void dll_clearerr(FILE* stream) { Answer<void>(__func__, stream); }
int dll_feof(FILE* stream) { return Answer<int>(__func__, stream); }
int dll_fileno(FILE* stream) { return Answer<int>(__func__, stream); }
FILE* dll_fopen(const char* path, const char* mode) { return Answer<FILE*>(__func__, path, mode); }
FILE* dll_fdopen(int fd, const char* mode) { return Answer<FILE*>(__func__, fd, mode); }

FILE* dll_freopen(const char* path, const char* mode, FILE* stream)
{
    return Answer<FILE*>(__func__, path, mode, stream);
}

size_t dll_fread(void* pointer, size_t size, size_t count, FILE* stream)
{
    return Answer<size_t>(__func__, pointer, size, count, stream);
}

size_t dll_fwrite(const void* pointer, size_t size, size_t count, FILE* stream)
{
    return Answer<size_t>(__func__, pointer, size, count, stream);
}

int dll_fflush(FILE* stream) { return Answer<int>(__func__, stream); }
int dll_fputc(int c, FILE* stream) { return Answer<int>(__func__, c, stream); }
int dll_fputs(const char* string, FILE* stream) { return Answer<int>(__func__, string, stream); }

int dll_fseek(FILE* stream, long offset, int whence)
{
    return Answer<int>(__func__, stream, offset, whence);
}

long dll_ftell(FILE* stream) { return Answer<long>(__func__, stream); }
void dll_rewind(FILE* stream) { Answer<void>(__func__, stream); }
int dll_fgetpos(FILE* stream, fpos_t* position) { return Answer<int>(__func__, stream, position); }

int dll_fgetpos64(FILE* stream, fpos64_t* position)
{
    return Answer<int>(__func__, stream, position);
}

int dll_fsetpos(FILE* stream, const fpos_t* position)
{
    return Answer<int>(__func__, stream, position);
}

int dll_fgetc(FILE* stream) { return Answer<int>(__func__, stream); }

char* dll_fgets(char* string, int count, FILE* stream)
{
    return Answer<char*>(__func__, string, count, stream);
}

int dll_ungetc(int c, FILE* stream) { return Answer<int>(__func__, c, stream); }
int dll_stat(const char* path, struct stat* buffer) { return Answer<int>(__func__, path, buffer); }
void dll_flockfile(FILE* stream) { Answer<void>(__func__, stream); }
int dll_ftrylockfile(FILE* stream) { return Answer<int>(__func__, stream); }
void dll_funlockfile(FILE* stream) { Answer<void>(__func__, stream); }
int dll_fstatvfs64(int fd, struct statvfs64* buffer) { return Answer<int>(__func__, fd, buffer); }
int dll_fstat(int fd, struct stat* buffer) { return Answer<int>(__func__, fd, buffer); }

int dll_setvbuf(FILE* stream, char* buffer, int mode, size_t size)
{
    return Answer<int>(__func__, stream, buffer, mode, size);
}

struct mntent* dll_getmntent(FILE* stream) { return Answer<struct mntent*>(__func__, stream); }

// Formats the caller's argument list into 256 bytes, and vsnprintf truncates anything longer. Only
// the stream and the format pointer are recorded as arguments. The text is stored after Answer
// because Answer replaces the whole record, text included.
int dll_vfprintf(FILE* stream, const char* format, va_list list)
{
    char text[256];
    std::vsnprintf(text, sizeof text, format, list);
    int result = Answer<int>(__func__, stream, format);
    lastCall.text = text;
    return result;
}

// Only the first variadic argument is read, as a pointer, and it is recorded as the third word.
int dll_ioctl(int fd, unsigned long request, va_list arguments)
{
    return Answer<int>(__func__, fd, request, va_arg(arguments, void*));
}

int dll_open(const char* path, int flags) { return Answer<int>(__func__, path, flags); }

off64_t dll_lseeki64(int fd, off64_t offset, int whence)
{
    return Answer<off64_t>(__func__, fd, offset, whence);
}

int dll_fseek64(FILE* stream, off64_t offset, int whence)
{
    return Answer<int>(__func__, stream, offset, whence);
}

// Returns a 32-bit offset, so the wrapper for ftello64 has to widen it; WrapperFtello64 checks
// that it is sign-extended.
int32_t dll_ftell64(FILE* stream) { return Answer<int32_t>(__func__, stream); }
int dll_putc(int c, FILE* stream) { return Answer<int>(__func__, c, stream); }
int dll_getc(FILE* stream) { return Answer<int>(__func__, stream); }

int dll_stat64(const char* path, struct stat64* buffer)
{
    return Answer<int>(__func__, path, buffer);
}

int dll_fstat64(int fd, struct stat64* buffer) { return Answer<int>(__func__, fd, buffer); }

void* dllmalloc(size_t size) { return Answer<void*>(__func__, size); }
void* dllcalloc(size_t count, size_t size) { return Answer<void*>(__func__, count, size); }
void* dllrealloc(void* block, size_t size) { return Answer<void*>(__func__, block, size); }
void dllfree(void* block) { Answer<void>(__func__, block); }

}  // extern "C"
