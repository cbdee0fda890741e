/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* Linked with -Wl,--wrap=<name> for every wrapped function, so each address
   taken here is that of the wrapper. */
#define _GNU_SOURCE
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE

#include "WrappedCalls.h"

#define KESTU_DEFINE_CALL(name) __typeof__(name) *const call_##name = &name;
#define KESTU_DEFINE_FORWARD_CALL(result, name, parameters, arguments) KESTU_DEFINE_CALL(name)
#define KESTU_DEFINE_VOID_CALL(name, parameters, arguments) KESTU_DEFINE_CALL(name)

KESTU_PLAIN_FORWARDS(KESTU_DEFINE_FORWARD_CALL, KESTU_DEFINE_VOID_CALL, KESTU_DEFINE_FORWARD_CALL)
KESTU_OTHER_WRAPPED(KESTU_DEFINE_CALL)
