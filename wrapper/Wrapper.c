/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* Wrappers for foreign code linked with -Wl,--wrap=<name>: each passes its
   call to the host's emulation function and returns what the host returns. */
#define _GNU_SOURCE
/* The wrappers stand for the C library's own symbols: lseek with the native
   offset (lseek64 is wrapped apart), and functions, not fortified inlines. */
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE

#include "HostFunctions.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

/* A wrapper declared with the type of the function it stands for: the
   compiler then refuses a definition whose signature differs from it. */
#define KESTU_SAME_TYPE(name) __typeof__(name) __wrap_##name

#define KESTU_FORWARD(result, name, parameters, arguments) \
    KESTU_SAME_TYPE(name);                                  \
    result __wrap_##name parameters { return dll_##name arguments; }
#define KESTU_FORWARD_VOID(name, parameters, arguments) \
    KESTU_SAME_TYPE(name);                               \
    void __wrap_##name parameters { dll_##name arguments; }

KESTU_PLAIN_FORWARDS(KESTU_FORWARD, KESTU_FORWARD_VOID, KESTU_FORWARD)

KESTU_SAME_TYPE(open);
int __wrap_open(const char *path, int flags, ...) { return dll_open(path, flags); }

KESTU_SAME_TYPE(open64);
int __wrap_open64(const char *path, int flags, ...) { return dll_open(path, flags); }

KESTU_SAME_TYPE(fopen64);
FILE *__wrap_fopen64(const char *path, const char *mode) { return dll_fopen(path, mode); }

KESTU_SAME_TYPE(lseek64);
off64_t __wrap_lseek64(int fd, off64_t offset, int whence)
{
    return dll_lseeki64(fd, offset, whence);
}

KESTU_SAME_TYPE(fseeko64);
int __wrap_fseeko64(FILE *stream, off64_t offset, int whence)
{
    return dll_fseek64(stream, offset, whence);
}

KESTU_SAME_TYPE(ftello64);
off64_t __wrap_ftello64(FILE *stream) { return (off64_t)dll_ftell64(stream); }

int __wrap__IO_putc(int c, FILE *stream) { return dll_putc(c, stream); }
int __wrap__IO_getc(FILE *stream) { return dll_getc(stream); }
int __wrap__IO_getc_unlocked(FILE *stream) { return dll_getc(stream); }

KESTU_SAME_TYPE(getc_unlocked);
int __wrap_getc_unlocked(FILE *stream) { return dll_getc(stream); }

/* Body of a printf-like wrapper whose arguments follow `format`. */
#define KESTU_FORWARD_FORMAT(stream, format)                     \
    va_list list;                                                \
    va_start(list, format);                                      \
    int result = dll_vfprintf((stream), (format), list);         \
    va_end(list);                                                \
    return result

KESTU_SAME_TYPE(fprintf);
int __wrap_fprintf(FILE *stream, const char *format, ...) { KESTU_FORWARD_FORMAT(stream, format); }

KESTU_SAME_TYPE(printf);
int __wrap_printf(const char *format, ...) { KESTU_FORWARD_FORMAT(stdout, format); }

int __wrap___printf_chk(int flag, const char *format, ...) { KESTU_FORWARD_FORMAT(stdout, format); }

int __wrap___fprintf_chk(FILE *stream, int flag, const char *format, ...)
{
    KESTU_FORWARD_FORMAT(stream, format);
}

int __wrap___vfprintf_chk(FILE *stream, int flag, const char *format, va_list list)
{
    return dll_vfprintf(stream, format, list);
}

KESTU_SAME_TYPE(ioctl);
int __wrap_ioctl(int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    int result = dll_ioctl(fd, request, arguments);
    va_end(arguments);
    return result;
}

int __wrap___xstat64(int version, const char *path, struct stat64 *buffer)
{
    return dll_stat64(path, buffer);
}

/* The host has no lstat: a link is reported as its target. */
int __wrap___lxstat64(int version, const char *path, struct stat64 *buffer)
{
    return dll_stat64(path, buffer);
}

int __wrap___fxstat64(int version, int fd, struct stat64 *buffer)
{
    return dll_fstat64(fd, buffer);
}

/* The checked forms come from callers built with _FORTIFY_SOURCE, which pass
   the size of the destination buffer. The host functions take no such size,
   so the check is made here: a request larger than the buffer ends the
   process as the C library's own checked functions do, before anything is
   written. */
extern void __chk_fail(void) __attribute__((__noreturn__));

size_t __wrap___fread_chk(void *pointer, size_t pointerLength, size_t size, size_t count,
                          FILE *stream)
{
    if (size != 0 && count > pointerLength / size)
        __chk_fail();
    return dll_fread(pointer, size, count, stream);
}

char *__wrap___fgets_chk(char *string, size_t stringSize, int count, FILE *stream)
{
    if (count > 0 && (size_t)count > stringSize)
        __chk_fail();
    return dll_fgets(string, count, stream);
}

ssize_t __wrap___read_chk(int fd, void *buffer, size_t count, size_t bufferLength)
{
    if (count > bufferLength)
        __chk_fail();
    return dll_read(fd, buffer, count);
}

KESTU_SAME_TYPE(malloc);
void *__wrap_malloc(size_t size) { return dllmalloc(size); }

KESTU_SAME_TYPE(calloc);
void *__wrap_calloc(size_t count, size_t size) { return dllcalloc(count, size); }

KESTU_SAME_TYPE(realloc);
void *__wrap_realloc(void *block, size_t size) { return dllrealloc(block, size); }

KESTU_SAME_TYPE(free);
void __wrap_free(void *block) { dllfree(block); }
