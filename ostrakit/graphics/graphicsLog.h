// Log lines of the graphics code: through the application log when the
// library has one, on standard error otherwise.
#ifndef OSTRAKIT_GRAPHICS_LOG_H
#define OSTRAKIT_GRAPHICS_LOG_H

#if __has_include("ostrakit/util/log/AppLog.h")
#include "ostrakit/util/log/AppLog.h"
#define OSTRAKIT_GRAPHICS_HAS_APP_LOG 1
#else
#include <stdio.h>
#endif

inline void graphicsLogCritical(const char *inText) {
#ifdef OSTRAKIT_GRAPHICS_HAS_APP_LOG
    AppLog::criticalError(inText);
#else
    fprintf(stderr, "%s\n", inText);
#endif
}

inline void graphicsLogError(const char *inText) {
#ifdef OSTRAKIT_GRAPHICS_HAS_APP_LOG
    AppLog::error(inText);
#else
    fprintf(stderr, "%s\n", inText);
#endif
}

#endif
