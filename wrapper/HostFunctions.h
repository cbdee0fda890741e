// SPDX-License-Identifier: LGPL-2.1-or-later
/* The C library emulation that the host process exports and the wrappers
   call. Each host function takes its arguments in the order given here. */
#ifndef KESTU_WRAPPER_HOST_FUNCTIONS_H
#define KESTU_WRAPPER_HOST_FUNCTIONS_H

#if !defined _GNU_SOURCE && !defined _LARGEFILE64_SOURCE
#error "the 64-bit file types need _GNU_SOURCE or _LARGEFILE64_SOURCE before any system header"
#endif

#include <mntent.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

/* Host functions with exactly the signature of the C library function they
   stand for: dll_<name> for <name>. Each row names the result type, the
   function, its parameters and the arguments that pass them on.
   FORWARD_LIST marks the one that takes a va_list. */
#define KESTU_PLAIN_FORWARDS(FORWARD, FORWARD_VOID, FORWARD_LIST)                               \
    FORWARD(FILE *, popen, (const char *command, const char *mode), (command, mode))            \
    FORWARD(int, close, (int fd), (fd))                                                         \
    FORWARD(ssize_t, write, (int fd, const void *buffer, size_t count), (fd, buffer, count))    \
    FORWARD(ssize_t, read, (int fd, void *buffer, size_t count), (fd, buffer, count))           \
    FORWARD(off_t, lseek, (int fd, off_t offset, int whence), (fd, offset, whence))             \
    FORWARD(int, fclose, (FILE *stream), (stream))                                              \
    FORWARD(int, ferror, (FILE *stream), (stream))                                              \
    FORWARD_VOID(clearerr, (FILE *stream), (stream))                                            \
    FORWARD(int, feof, (FILE *stream), (stream))                                                \
    FORWARD(int, fileno, (FILE *stream), (stream))                                              \
    FORWARD(FILE *, fopen, (const char *path, const char *mode), (path, mode))                  \
    FORWARD(FILE *, fdopen, (int fd, const char *mode), (fd, mode))                             \
    FORWARD(FILE *, freopen, (const char *path, const char *mode, FILE *stream),                \
            (path, mode, stream))                                                               \
    FORWARD(size_t, fread, (void *pointer, size_t size, size_t count, FILE *stream),            \
            (pointer, size, count, stream))                                                     \
    FORWARD(size_t, fwrite, (const void *pointer, size_t size, size_t count, FILE *stream),     \
            (pointer, size, count, stream))                                                     \
    FORWARD(int, fflush, (FILE *stream), (stream))                                              \
    FORWARD(int, fputc, (int c, FILE *stream), (c, stream))                                     \
    FORWARD(int, fputs, (const char *string, FILE *stream), (string, stream))                   \
    FORWARD(int, fseek, (FILE *stream, long offset, int whence), (stream, offset, whence))      \
    FORWARD(long, ftell, (FILE *stream), (stream))                                              \
    FORWARD_VOID(rewind, (FILE *stream), (stream))                                              \
    FORWARD(int, fgetpos, (FILE *stream, fpos_t *position), (stream, position))                 \
    FORWARD(int, fgetpos64, (FILE *stream, fpos64_t *position), (stream, position))             \
    FORWARD(int, fsetpos, (FILE *stream, const fpos_t *position), (stream, position))           \
    FORWARD_LIST(int, vfprintf, (FILE *stream, const char *format, va_list list),               \
                 (stream, format, list))                                                        \
    FORWARD(int, fgetc, (FILE *stream), (stream))                                               \
    FORWARD(char *, fgets, (char *string, int count, FILE *stream), (string, count, stream))    \
    FORWARD(int, ungetc, (int c, FILE *stream), (c, stream))                                    \
    FORWARD(int, stat, (const char *path, struct stat *buffer), (path, buffer))                 \
    FORWARD_VOID(flockfile, (FILE *stream), (stream))                                           \
    FORWARD(int, ftrylockfile, (FILE *stream), (stream))                                        \
    FORWARD_VOID(funlockfile, (FILE *stream), (stream))                                         \
    FORWARD(int, fstatvfs64, (int fd, struct statvfs64 *buffer), (fd, buffer))                  \
    FORWARD(int, fstat, (int fd, struct stat *buffer), (fd, buffer))                            \
    FORWARD(int, setvbuf, (FILE *stream, char *buffer, int mode, size_t size),                  \
            (stream, buffer, mode, size))                                                       \
    FORWARD(struct mntent *, getmntent, (FILE *stream), (stream))

#ifdef __cplusplus
extern "C" {
#endif

// Turns one row into a prototype: FORWARD(int, close, (int fd), (fd)) becomes int dll_close(int
// fd); the arguments column is not used here.
#define KESTU_DECLARE_HOST(result, name, parameters, arguments) result dll_##name parameters;
// The same for rows with no result, such as clearerr, which declare a void function.
#define KESTU_DECLARE_HOST_VOID(name, parameters, arguments) void dll_##name parameters;
// The va_list row (vfprintf) declares like any other row, so the plain declarer also serves as
// FORWARD_LIST; each row thus yields exactly one prototype with the signature of the C library
// function it stands for.
KESTU_PLAIN_FORWARDS(KESTU_DECLARE_HOST, KESTU_DECLARE_HOST_VOID, KESTU_DECLARE_HOST)
#undef KESTU_DECLARE_HOST
#undef KESTU_DECLARE_HOST_VOID

/* Host functions that serve several C library functions, or one under
   another name or with other arguments. */
int dll_open(const char *path, int flags);
off64_t dll_lseeki64(int fd, off64_t offset, int whence);
// Serves fseeko64 and takes its 64-bit offset unchanged; plain fseek goes to dll_fseek with a
// long.
int dll_fseek64(FILE *stream, off64_t offset, int whence);
// Serves ftello64, whose wrapper widens this result to off64_t with a cast, so a negative result
// stays negative.
int32_t dll_ftell64(FILE *stream); /* a 32-bit offset, also on 64-bit hosts */
// Serves the _IO_putc wrapper.
int dll_putc(int c, FILE *stream);
// Serves _IO_getc, _IO_getc_unlocked and getc_unlocked alike, so the unlocked forms go through the
// same host call as the locked one.
int dll_getc(FILE *stream);
// Takes the arguments that follow request as a list: the variadic ioctl wrapper starts the list,
// passes it here and ends it after this returns, so the list is valid only during the call.
int dll_ioctl(int fd, unsigned long request, va_list arguments);
// Serves both __xstat64 and __lxstat64; their version argument is not passed on, and a link is
// reported as its target.
int dll_stat64(const char *path, struct stat64 *buffer);
// Serves __fxstat64, likewise without its version argument.
int dll_fstat64(int fd, struct stat64 *buffer);
// The allocator behind the malloc, calloc, realloc and free wrappers; it is named without the
// underscore that the other host functions have.
void *dllmalloc(size_t size);
// Serves calloc, with count and size passed as the caller gave them.
void *dllcalloc(size_t count, size_t size);
// Serves realloc, with the block and the new size passed unchanged.
void *dllrealloc(void *block, size_t size);
void dllfree(void *block);

#ifdef __cplusplus
}
#endif

#endif
