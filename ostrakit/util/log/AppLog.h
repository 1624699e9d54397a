// The application's log: one replaceable Log behind static functions.
//
// Plain forms log their text as it is; the F forms are printf-style.  The
// default log prints to standard output and exists before main runs, so
// static initialisers may log; after the log is torn down at exit, messages
// are dropped.
#ifndef OSTRAKIT_APP_LOG_H
#define OSTRAKIT_APP_LOG_H

#include "ostrakit/util/log/Log.h"

class AppLog {
  public:
    static void criticalError(const char *inString);
    static void criticalError(const char *inLoggerName, const char *inString);
    static void criticalErrorF(const char *inFormatString, ...) OSTRAKIT_PRINTF_FORMAT(1, 2);
    static void namedCriticalErrorF(const char *inLoggerName, const char *inFormatString, ...)
        OSTRAKIT_PRINTF_FORMAT(2, 3);

    static void error(const char *inString);
    static void error(const char *inLoggerName, const char *inString);
    static void errorF(const char *inFormatString, ...) OSTRAKIT_PRINTF_FORMAT(1, 2);
    static void namedErrorF(const char *inLoggerName, const char *inFormatString, ...)
        OSTRAKIT_PRINTF_FORMAT(2, 3);

    static void warning(const char *inString);
    static void warning(const char *inLoggerName, const char *inString);
    static void warningF(const char *inFormatString, ...) OSTRAKIT_PRINTF_FORMAT(1, 2);
    static void namedWarningF(const char *inLoggerName, const char *inFormatString, ...)
        OSTRAKIT_PRINTF_FORMAT(2, 3);

    static void info(const char *inString);
    static void info(const char *inLoggerName, const char *inString);
    static void infoF(const char *inFormatString, ...) OSTRAKIT_PRINTF_FORMAT(1, 2);
    static void namedInfoF(const char *inLoggerName, const char *inFormatString, ...)
        OSTRAKIT_PRINTF_FORMAT(2, 3);

    static void detail(const char *inString);
    static void detail(const char *inLoggerName, const char *inString);
    static void detailF(const char *inFormatString, ...) OSTRAKIT_PRINTF_FORMAT(1, 2);
    static void namedDetailF(const char *inLoggerName, const char *inFormatString, ...)
        OSTRAKIT_PRINTF_FORMAT(2, 3);

    static void trace(const char *inString);
    static void trace(const char *inLoggerName, const char *inString);
    static void traceF(const char *inFormatString, ...) OSTRAKIT_PRINTF_FORMAT(1, 2);
    static void namedTraceF(const char *inLoggerName, const char *inFormatString, ...)
        OSTRAKIT_PRINTF_FORMAT(2, 3);

    // Takes ownership; the new log gets the current level.  Null puts a
    // fresh standard-output log in place.
    static void setLog(Log *inLog);

    // The current log (owned by AppLog).  Never null: after tear-down at
    // exit it is a log that drops everything.
    static Log *getLog();

    static void setLoggingLevel(int inLevel);
    static int getLoggingLevel();
    static void printOutNextMessage();
};

#endif
