// SPDX-License-Identifier: LGPL-2.1-or-later
#include "HostRecorder.h"
#include "WrappedCalls.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <ostream>
#include <utility>

namespace {

// Stand-ins that the host functions only record, never use.
FILE* const kStream = reinterpret_cast<FILE*>(std::uintptr_t{0x5eed'0f11e});
void* const kBlock = reinterpret_cast<void*>(std::uintptr_t{0xb10c'0000});
const char kPath[] = "/media/clip.flv";
const char kMode[] = "rb";
constexpr int kFd = 7;
// An offset narrowed to 32 bits on its way to the host would show as a different recorded
// argument.
constexpr off64_t kFarOffset = 0x1'2345'6789;  // needs more than 32 bits
// The ioctl case checks only that this value arrives unchanged as the second word.
constexpr unsigned long kRequest = 0xc010'5a01;

// Real objects whose addresses are passed. The 64-byte size is the limit that the checked cases
// fill exactly or overrun.
char buffer[64];
struct stat statBuffer;
struct stat64 stat64Buffer;
struct statvfs64 statvfsBuffer;
fpos_t position;
fpos64_t position64;

// More arguments than the registers hold, and floating point ones, so that the
// host reads them through the whole argument list.
const char kFormat[] = "%s %d %d %d %d %d %d %.1f %.1f";
// The format and its nine arguments, shared by every printf-family case so that all of them expect
// the same printed text.
#define KESTU_FORMAT_ARGUMENTS kFormat, "ab", 1, 2, 3, 4, 5, 6, 2.5, -0.5
const char kPrinted[] = "ab 1 2 3 4 5 6 2.5 -0.5";

// Builds a real va_list from its own variadic arguments, because vfprintf takes a list and not the
// arguments themselves.
int CallVfprintf(FILE* stream, const char* format, ...)
{
    va_list list;
    va_start(list, format);
    int result = call_vfprintf(stream, format, list);
    va_end(list);
    return result;
}

// The same for the checked form, passing its flag through.
int CallVfprintfChk(FILE* stream, int flag, const char* format, ...)
{
    va_list list;
    va_start(list, format);
    int result = call___vfprintf_chk(stream, flag, format, list);
    va_end(list);
    return result;
}

using Result = std::optional<std::uint64_t>;

// One row per wrapped function, pairing the call made through the wrapper with the host function
// and the argument words that must reach it.
struct Case {
    const char* wrapped;                   // what the foreign code calls
    Result (*call)();                      // the call through the wrapper
    const char* host;                      // the host function that must receive it
    std::vector<std::uint64_t> arguments;  // what the host function must receive
    const char* printed = nullptr;         // what the host prints, for the printf family
};

// gtest prints a parameter through PrintTo; only the wrapped name is shown.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.wrapped;
}

// The captureless lambda converts to the plain function pointer a Case holds. Word applies the
// same widening rules as the recorder, so equal values compare equal.
#define KESTU_CALL(expression) []() -> Result { return Word(expression); }
#define KESTU_CALL_VOID(expression) []() -> Result { expression; return std::nullopt; }

// The second group maps several wrapped names onto one host function. The mode 0600 given to open
// is not expected at dll_open, which takes two arguments. printf and __printf_chk must arrive with
// stdout as the stream, and the checked calls' flags and buffer lengths are not passed to the
// host.
const Case kCases[] = {
    {"popen", KESTU_CALL(call_popen(kPath, kMode)), "dll_popen", Words(kPath, kMode)},
    {"close", KESTU_CALL(call_close(kFd)), "dll_close", Words(kFd)},
    {"write", KESTU_CALL(call_write(kFd, buffer, 48)), "dll_write", Words(kFd, buffer, 48)},
    {"read", KESTU_CALL(call_read(kFd, buffer, 48)), "dll_read", Words(kFd, buffer, 48)},
    {"lseek", KESTU_CALL(call_lseek(kFd, kFarOffset, SEEK_END)), "dll_lseek",
     Words(kFd, kFarOffset, SEEK_END)},
    {"fclose", KESTU_CALL(call_fclose(kStream)), "dll_fclose", Words(kStream)},
    {"ferror", KESTU_CALL(call_ferror(kStream)), "dll_ferror", Words(kStream)},
    {"clearerr", KESTU_CALL_VOID(call_clearerr(kStream)), "dll_clearerr", Words(kStream)},
    {"feof", KESTU_CALL(call_feof(kStream)), "dll_feof", Words(kStream)},
    {"fileno", KESTU_CALL(call_fileno(kStream)), "dll_fileno", Words(kStream)},
    {"fopen", KESTU_CALL(call_fopen(kPath, kMode)), "dll_fopen", Words(kPath, kMode)},
    {"fdopen", KESTU_CALL(call_fdopen(kFd, kMode)), "dll_fdopen", Words(kFd, kMode)},
    {"freopen", KESTU_CALL(call_freopen(kPath, kMode, kStream)), "dll_freopen",
     Words(kPath, kMode, kStream)},
    {"fread", KESTU_CALL(call_fread(buffer, 3, 16, kStream)), "dll_fread",
     Words(buffer, 3, 16, kStream)},
    {"fwrite", KESTU_CALL(call_fwrite(buffer, 3, 16, kStream)), "dll_fwrite",
     Words(buffer, 3, 16, kStream)},
    {"fflush", KESTU_CALL(call_fflush(kStream)), "dll_fflush", Words(kStream)},
    {"fputc", KESTU_CALL(call_fputc('k', kStream)), "dll_fputc", Words('k', kStream)},
    {"fputs", KESTU_CALL(call_fputs(kPath, kStream)), "dll_fputs", Words(kPath, kStream)},
    {"fseek", KESTU_CALL(call_fseek(kStream, -40L, SEEK_CUR)), "dll_fseek",
     Words(kStream, -40L, SEEK_CUR)},
    {"ftell", KESTU_CALL(call_ftell(kStream)), "dll_ftell", Words(kStream)},
    {"rewind", KESTU_CALL_VOID(call_rewind(kStream)), "dll_rewind", Words(kStream)},
    {"fgetpos", KESTU_CALL(call_fgetpos(kStream, &position)), "dll_fgetpos",
     Words(kStream, &position)},
    {"fgetpos64", KESTU_CALL(call_fgetpos64(kStream, &position64)), "dll_fgetpos64",
     Words(kStream, &position64)},
    {"fsetpos", KESTU_CALL(call_fsetpos(kStream, &position)), "dll_fsetpos",
     Words(kStream, &position)},
    {"vfprintf", KESTU_CALL(CallVfprintf(kStream, KESTU_FORMAT_ARGUMENTS)), "dll_vfprintf",
     Words(kStream, kFormat), kPrinted},
    {"fgetc", KESTU_CALL(call_fgetc(kStream)), "dll_fgetc", Words(kStream)},
    {"fgets", KESTU_CALL(call_fgets(buffer, 48, kStream)), "dll_fgets", Words(buffer, 48, kStream)},
    {"ungetc", KESTU_CALL(call_ungetc('k', kStream)), "dll_ungetc", Words('k', kStream)},
    {"stat", KESTU_CALL(call_stat(kPath, &statBuffer)), "dll_stat", Words(kPath, &statBuffer)},
    {"flockfile", KESTU_CALL_VOID(call_flockfile(kStream)), "dll_flockfile", Words(kStream)},
    {"ftrylockfile", KESTU_CALL(call_ftrylockfile(kStream)), "dll_ftrylockfile", Words(kStream)},
    {"funlockfile", KESTU_CALL_VOID(call_funlockfile(kStream)), "dll_funlockfile", Words(kStream)},
    {"fstatvfs64", KESTU_CALL(call_fstatvfs64(kFd, &statvfsBuffer)), "dll_fstatvfs64",
     Words(kFd, &statvfsBuffer)},
    {"fstat", KESTU_CALL(call_fstat(kFd, &statBuffer)), "dll_fstat", Words(kFd, &statBuffer)},
    {"setvbuf", KESTU_CALL(call_setvbuf(kStream, buffer, _IOFBF, sizeof buffer)), "dll_setvbuf",
     Words(kStream, buffer, _IOFBF, sizeof buffer)},
    {"getmntent", KESTU_CALL(call_getmntent(kStream)), "dll_getmntent", Words(kStream)},

    {"open", KESTU_CALL(call_open(kPath, O_CREAT | O_WRONLY, 0600)), "dll_open",
     Words(kPath, O_CREAT | O_WRONLY)},
    {"open64", KESTU_CALL(call_open64(kPath, O_CREAT | O_WRONLY, 0600)), "dll_open",
     Words(kPath, O_CREAT | O_WRONLY)},
    {"fopen64", KESTU_CALL(call_fopen64(kPath, kMode)), "dll_fopen", Words(kPath, kMode)},
    {"lseek64", KESTU_CALL(call_lseek64(kFd, kFarOffset, SEEK_SET)), "dll_lseeki64",
     Words(kFd, kFarOffset, SEEK_SET)},
    {"fseeko64", KESTU_CALL(call_fseeko64(kStream, kFarOffset, SEEK_END)), "dll_fseek64",
     Words(kStream, kFarOffset, SEEK_END)},
    {"ftello64", KESTU_CALL(call_ftello64(kStream)), "dll_ftell64", Words(kStream)},
    {"_IO_putc", KESTU_CALL(call__IO_putc('k', kStream)), "dll_putc", Words('k', kStream)},
    {"_IO_getc", KESTU_CALL(call__IO_getc(kStream)), "dll_getc", Words(kStream)},
    {"_IO_getc_unlocked", KESTU_CALL(call__IO_getc_unlocked(kStream)), "dll_getc", Words(kStream)},
    {"getc_unlocked", KESTU_CALL(call_getc_unlocked(kStream)), "dll_getc", Words(kStream)},
    {"fprintf", KESTU_CALL(call_fprintf(kStream, KESTU_FORMAT_ARGUMENTS)), "dll_vfprintf",
     Words(kStream, kFormat), kPrinted},
    {"printf", KESTU_CALL(call_printf(KESTU_FORMAT_ARGUMENTS)), "dll_vfprintf",
     Words(stdout, kFormat), kPrinted},
    {"__printf_chk", KESTU_CALL(call___printf_chk(1, KESTU_FORMAT_ARGUMENTS)), "dll_vfprintf",
     Words(stdout, kFormat), kPrinted},
    {"__fprintf_chk", KESTU_CALL(call___fprintf_chk(kStream, 1, KESTU_FORMAT_ARGUMENTS)),
     "dll_vfprintf", Words(kStream, kFormat), kPrinted},
    {"__vfprintf_chk", KESTU_CALL(CallVfprintfChk(kStream, 1, KESTU_FORMAT_ARGUMENTS)),
     "dll_vfprintf", Words(kStream, kFormat), kPrinted},
    {"ioctl", KESTU_CALL(call_ioctl(kFd, kRequest, buffer)), "dll_ioctl",
     Words(kFd, kRequest, buffer)},
    {"__xstat64", KESTU_CALL(call___xstat64(1, kPath, &stat64Buffer)), "dll_stat64",
     Words(kPath, &stat64Buffer)},
    {"__lxstat64", KESTU_CALL(call___lxstat64(1, kPath, &stat64Buffer)), "dll_stat64",
     Words(kPath, &stat64Buffer)},
    {"__fxstat64", KESTU_CALL(call___fxstat64(1, kFd, &stat64Buffer)), "dll_fstat64",
     Words(kFd, &stat64Buffer)},
    // Requests that exactly fill the buffer.
    {"__fread_chk", KESTU_CALL(call___fread_chk(buffer, sizeof buffer, 4, 16, kStream)),
     "dll_fread", Words(buffer, 4, 16, kStream)},
    {"__fgets_chk", KESTU_CALL(call___fgets_chk(buffer, sizeof buffer, 64, kStream)), "dll_fgets",
     Words(buffer, 64, kStream)},
    {"__read_chk", KESTU_CALL(call___read_chk(kFd, buffer, 64, sizeof buffer)), "dll_read",
     Words(kFd, buffer, 64)},
    {"malloc", KESTU_CALL(call_malloc(24)), "dllmalloc", Words(24)},
    {"calloc", KESTU_CALL(call_calloc(3, 8)), "dllcalloc", Words(3, 8)},
    {"realloc", KESTU_CALL(call_realloc(kBlock, 48)), "dllrealloc", Words(kBlock, 48)},
    {"free", KESTU_CALL_VOID(call_free(kBlock)), "dllfree", Words(kBlock)},
};

class WrapperForward : public testing::TestWithParam<Case> {};

TEST_P(WrapperForward, HostFunctionReceivesTheCallAndItsResultComesBack)
{
    const Case& c = GetParam();
    // Cleared first, so a wrapper that never reaches the host leaves an empty name and fails,
    // instead of matching the record of an earlier case.
    LastHostCall() = HostCall{};

    Result returned = c.call();

    const HostCall& host = LastHostCall();
    EXPECT_EQ(host.function, c.host);
    EXPECT_EQ(host.arguments, c.arguments);
    // The value the caller got must equal the value the host recorded after converting it to its
    // own type, so any narrowing between them shows.
    EXPECT_EQ(returned, host.result);
    // Only the printf-family rows carry printed text.
    if (c.printed) {
        EXPECT_EQ(host.text, c.printed);
    }
}

// Each instance is named after its wrapped function, for example
// EveryWrapper/WrapperForward.HostFunctionReceivesTheCallAndItsResultComesBack/fopen64.
INSTANTIATE_TEST_SUITE_P(EveryWrapper, WrapperForward, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.wrapped);
                         });

TEST(WrapperFtello64, SignExtendsTheHostsThirtyTwoBitOffset)
{
    // The host answers with 32 bits. -1 must come back as -1 and not 0xffffffff, and INT32_MIN
    // must stay negative.
    const std::pair<std::int32_t, off64_t> kResults[] = {
        {-1, -1}, {0x7fffffff, 0x7fffffff}, {INT32_MIN, INT32_MIN}};
    for (auto [host, expected] : kResults) {
        SCOPED_TRACE(host);
        // Word sign-extends the host value, and the recorder narrows it back to exactly that
        // int32_t.
        SetNextHostResult(Word(host));
        EXPECT_EQ(call_ftello64(kStream), expected);
    }
}

// A checked call asking for more than the caller's buffer holds ends the
// process as the C library's checked functions do.
struct Overflow {
    const char* name;
    void (*call)();
};

// 17 elements of 4 bytes is 68, more than 64. (SIZE_MAX / 2 + 1) times 2 wraps to 0, which a
// product check that ignores overflow would let through. 65 bytes for fgets or read is one more
// than the buffer holds.
const Overflow kOverflows[] = {
    {"fread_one_element_too_many", [] { call___fread_chk(buffer, sizeof buffer, 4, 17, kStream); }},
    {"fread_size_times_count_wraps",
     [] { call___fread_chk(buffer, sizeof buffer, SIZE_MAX / 2 + 1, 2, kStream); }},
    {"fgets_one_byte_too_many", [] { call___fgets_chk(buffer, sizeof buffer, 65, kStream); }},
    {"read_one_byte_too_many", [] { call___read_chk(kFd, buffer, 65, sizeof buffer); }},
};

void PrintTo(const Overflow& overflow, std::ostream* out)
{
    *out << overflow.name;
}

class WrapperCheckedOverflow : public testing::TestWithParam<Overflow> {};

TEST_P(WrapperCheckedOverflow, AbortsBeforeTheHostIsCalled)
{
    // ExitOnHostCall runs inside the child process, so a wrapper that reached the host would exit
    // with status 3 instead of SIGABRT. The message is matched against the child's error output.
    EXPECT_EXIT(
        {
            ExitOnHostCall();
            GetParam().call();
        },
        testing::KilledBySignal(SIGABRT), "buffer overflow detected");
}

INSTANTIATE_TEST_SUITE_P(EveryCheck, WrapperCheckedOverflow, testing::ValuesIn(kOverflows),
                         [](const testing::TestParamInfo<Overflow>& info) {
                             // Each instance is named after its row, for example
                             // EveryCheck/WrapperCheckedOverflow.AbortsBeforeTheHostIsCalled/read_one_byte_too_many.
                             return std::string(info.param.name);
                         });

}  // namespace
