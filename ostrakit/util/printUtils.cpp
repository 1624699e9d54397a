#include "ostrakit/util/printUtils.h"

#include <stdio.h>

MutexLock *getThreadPrintFLock() {
    // Never destroyed: threads and exit handlers may still print while
    // static objects are being torn down.
    static MutexLock *threadPrintFLock = new MutexLock();
    return threadPrintFLock;
}

int threadPrintF(const char *inFormatString, ...) {
    MutexLockHolder holder(getThreadPrintFLock());
    va_list arguments;
    va_start(arguments, inFormatString);
    int result = vprintf(inFormatString, arguments);
    va_end(arguments);
    fflush(stdout);
    return result;
}
