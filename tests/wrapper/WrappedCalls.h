// SPDX-License-Identifier: LGPL-2.1-or-later
/* Every wrapped function as foreign code linked with --wrap reaches it:
   call_<name> is the address of <name> taken in such a library, which the
   linker has bound to __wrap_<name>. */
#ifndef KESTU_TESTS_WRAPPED_CALLS_H
#define KESTU_TESTS_WRAPPED_CALLS_H

#include "HostFunctions.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Wrapped functions that the C library's headers no longer declare, or
   declare only for fortified builds. */
int _IO_putc(int c, FILE *stream);
int _IO_getc(FILE *stream);
int _IO_getc_unlocked(FILE *stream);
int __printf_chk(int flag, const char *format, ...);
int __fprintf_chk(FILE *stream, int flag, const char *format, ...);
int __vfprintf_chk(FILE *stream, int flag, const char *format, va_list list);
int __xstat64(int version, const char *path, struct stat64 *buffer);
int __lxstat64(int version, const char *path, struct stat64 *buffer);
int __fxstat64(int version, int fd, struct stat64 *buffer);
size_t __fread_chk(void *pointer, size_t pointerLength, size_t size, size_t count, FILE *stream);
char *__fgets_chk(char *string, size_t stringSize, int count, FILE *stream);
ssize_t __read_chk(int fd, void *buffer, size_t count, size_t bufferLength);

#define KESTU_OTHER_WRAPPED(CALL)                                                               \
    CALL(open) CALL(open64) CALL(fopen64) CALL(lseek64) CALL(fseeko64) CALL(ftello64)           \
    CALL(_IO_putc) CALL(_IO_getc) CALL(_IO_getc_unlocked) CALL(getc_unlocked)                   \
    CALL(fprintf) CALL(printf) CALL(__printf_chk) CALL(__fprintf_chk) CALL(__vfprintf_chk)      \
    CALL(ioctl) CALL(__xstat64) CALL(__lxstat64) CALL(__fxstat64)                               \
    CALL(__fread_chk) CALL(__fgets_chk) CALL(__read_chk)                                        \
    CALL(malloc) CALL(calloc) CALL(realloc) CALL(free)

#define KESTU_DECLARE_CALL(name) extern __typeof__(name) *const call_##name;
#define KESTU_DECLARE_FORWARD_CALL(result, name, parameters, arguments) KESTU_DECLARE_CALL(name)
#define KESTU_DECLARE_VOID_CALL(name, parameters, arguments) KESTU_DECLARE_CALL(name)
KESTU_PLAIN_FORWARDS(KESTU_DECLARE_FORWARD_CALL, KESTU_DECLARE_VOID_CALL,
                     KESTU_DECLARE_FORWARD_CALL)
KESTU_OTHER_WRAPPED(KESTU_DECLARE_CALL)
#undef KESTU_DECLARE_FORWARD_CALL
#undef KESTU_DECLARE_VOID_CALL

#ifdef __cplusplus
}
#endif

#endif
