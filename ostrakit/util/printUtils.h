// Console output that threads do not interleave within a line.
#ifndef OSTRAKIT_PRINT_UTILS_H
#define OSTRAKIT_PRINT_UTILS_H

#include <stdarg.h>

#include "ostrakit/system/MutexLock.h"

// The lock every threadPrintF call holds while printing (built on first use,
// so static initialisers may print too).
MutexLock *getThreadPrintFLock();

// vprintf to standard output under the lock; returns what vprintf returns.
int threadPrintF(const char *inFormatString, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

#endif
