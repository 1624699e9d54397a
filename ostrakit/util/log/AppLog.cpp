/*
 * Routes messages from static functions to one current Log, created on first use and shared by the
 * whole program. The plain and printf-style forms meet in logV, which holds a lock while the Log
 * handles the message; setLog swaps the Log under that same lock, so it cannot be deleted in the
 * middle of a message. Once the shared Log is destroyed at exit, a flag diverts calls to a
 * separate fallback Log.
 */
#include "ostrakit/util/log/AppLog.h"

#include "ostrakit/system/MutexLock.h"
#include "ostrakit/util/log/PrintLog.h"

namespace {

// Set (never cleared) once the log has been deleted at exit; a plain bool is
// constant-initialised, so it is valid before and after every constructor
// and destructor.
bool sLogTornDown = false;

struct LogPointerWrapper {
    Log *mLog;
    MutexLock *mLock;

    LogPointerWrapper() : mLog(new PrintLog()), mLock(new MutexLock()) {}
    ~LogPointerWrapper() {
        // Set before the deletes, so anything logged while the Log is being destroyed goes to the
        // fallback instead of the dying object.
        sLogTornDown = true;
        delete mLog;
        mLog = nullptr;
        delete mLock;
        mLock = nullptr;
    }
};

// Built on first use, so it exists for any static initialiser that logs.
LogPointerWrapper &wrapper() {
    static LogPointerWrapper logPointerWrapper;
    return logPointerWrapper;
}

// What late destructors log to once the real log is gone; never destroyed.
Log *afterTearDownLog() {
    // Held by a plain pointer, so no destructor runs for it at exit. It is a fresh PrintLog and
    // does not take over the level set on the earlier log.
    static Log *log = new PrintLog();
    return log;
}

void logV(const char *inLoggerName, int inLevel, const char *inFormatString, va_list inArguments) {
    if (sLogTornDown) {
        afterTearDownLog()->logStringV(inLoggerName, inLevel, inFormatString, inArguments);
        return;
    }
    LogPointerWrapper &w = wrapper();
    // The lock is held until logStringV returns. A Log must therefore not log through AppLog from
    // inside that call, since its thread would wait for a lock it already holds.
    MutexLockHolder holder(w.mLock);
    w.mLog->logStringV(inLoggerName, inLevel, inFormatString, inArguments);
}

void logFormatted(const char *inLoggerName, int inLevel, const char *inFormatString, ...)
    OSTRAKIT_PRINTF_FORMAT(3, 4);

// Exists to give logPlain a va_list, which logV needs and which only a variadic function can make.
void logFormatted(const char *inLoggerName, int inLevel, const char *inFormatString, ...) {
    va_list arguments;
    va_start(arguments, inFormatString);
    logV(inLoggerName, inLevel, inFormatString, arguments);
    va_end(arguments);
}

// The text is the argument of "%s", never a format.
void logPlain(const char *inLoggerName, int inLevel, const char *inString) {
    logFormatted(inLoggerName, inLevel, "%s", inString != nullptr ? inString : "(null)");
}

}  // namespace

// Defines the four functions of one level. In the plain two-argument overload the first string is
// the logger name. The named printf form has a separate name because, as an overload, it would
// capture calls such as errorF("%s", text) and take the format for a logger name.
#define APPLOG_LEVEL_FUNCTIONS(plainName, formatName, namedFormatName, level)                 \
    void AppLog::plainName(const char *inString) {                                            \
        logPlain(PrintLog::mDefaultLoggerName, level, inString);                              \
    }                                                                                         \
    void AppLog::plainName(const char *inLoggerName, const char *inString) {                  \
        logPlain(inLoggerName, level, inString);                                              \
    }                                                                                         \
    void AppLog::formatName(const char *inFormatString, ...) {                                \
        va_list arguments;                                                                    \
        va_start(arguments, inFormatString);                                                  \
        logV(PrintLog::mDefaultLoggerName, level, inFormatString, arguments);                 \
        va_end(arguments);                                                                    \
    }                                                                                         \
    void AppLog::namedFormatName(const char *inLoggerName, const char *inFormatString, ...) { \
        va_list arguments;                                                                    \
        va_start(arguments, inFormatString);                                                  \
        logV(inLoggerName, level, inFormatString, arguments);                                 \
        va_end(arguments);                                                                    \
    }

APPLOG_LEVEL_FUNCTIONS(criticalError, criticalErrorF, namedCriticalErrorF,
                       Log::CRITICAL_ERROR_LEVEL)
APPLOG_LEVEL_FUNCTIONS(error, errorF, namedErrorF, Log::ERROR_LEVEL)
APPLOG_LEVEL_FUNCTIONS(warning, warningF, namedWarningF, Log::WARNING_LEVEL)
APPLOG_LEVEL_FUNCTIONS(info, infoF, namedInfoF, Log::INFO_LEVEL)
APPLOG_LEVEL_FUNCTIONS(detail, detailF, namedDetailF, Log::DETAIL_LEVEL)
APPLOG_LEVEL_FUNCTIONS(trace, traceF, namedTraceF, Log::TRACE_LEVEL)

void AppLog::setLog(Log *inLog) {
    // Ownership passes to this function even when the log arrives too late to be used, so it is
    // deleted here.
    if (sLogTornDown) {
        delete inLog;
        return;
    }
    if (inLog == nullptr) {
        inLog = new PrintLog();
    }
    LogPointerWrapper &w = wrapper();
    MutexLockHolder holder(w.mLock);
    // Read before the old log is deleted, so the level carries over to the replacement.
    int level = w.mLog->getLoggingLevel();
    // Passing the current log back, as in setLog(getLog()), must not delete the object that is
    // about to stay in place.
    if (w.mLog != inLog) {
        delete w.mLog;
    }
    w.mLog = inLog;
    w.mLog->setLoggingLevel(level);
}

Log *AppLog::getLog() {
    if (sLogTornDown) {
        return afterTearDownLog();
    }
    // The pointer is valid only until setLog installs another log, so fetch it anew rather than
    // keeping it.
    return wrapper().mLog;
}

void AppLog::setLoggingLevel(int inLevel) { getLog()->setLoggingLevel(inLevel); }

int AppLog::getLoggingLevel() { return getLog()->getLoggingLevel(); }

void AppLog::printOutNextMessage() { getLog()->printOutNextMessage(); }
