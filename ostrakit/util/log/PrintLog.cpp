/*
 * Turns a printf-style call into one finished line and prints it. The variadic forms end in the
 * logStringV that takes a logger name, where formatLogLine checks the level, formats the message
 * and adds level, time and logger name. A derived log can reuse formatLogLine and send the line
 * elsewhere. mLock guards the level and the time conversion and is taken inside these helpers, so
 * callers should not already hold it.
 */
#include "ostrakit/util/log/PrintLog.h"

#include <stdio.h>
#include <string.h>

#include "ostrakit/system/Time.h"
#include "ostrakit/util/printUtils.h"
#include "ostrakit/util/stringUtils.h"

const char *PrintLog::mDefaultLoggerName = "general";

// Starts at the highest named level, so messages of all six named levels are printed.
PrintLog::PrintLog() : mLoggingLevel(Log::TRACE_LEVEL), mLock(new MutexLock()) {}

PrintLog::~PrintLog() { delete mLock; }

void PrintLog::setLoggingLevel(int inLevel) {
    MutexLockHolder holder(mLock);
    mLoggingLevel = inLevel;
}

int PrintLog::getLoggingLevel() {
    MutexLockHolder holder(mLock);
    return mLoggingLevel;
}

// With the level at 3, a warning (3) is logged and an info message (4) is not.
bool PrintLog::levelIsLogged(int inLevel) { return inLevel <= getLoggingLevel(); }

void PrintLog::logString(int inLevel, const char *inFormatString, ...) {
    va_list arguments;
    va_start(arguments, inFormatString);
    // A virtual call, so a derived class that overrides this one logStringV also receives what
    // comes through the other forms.
    logStringV(mDefaultLoggerName, inLevel, inFormatString, arguments);
    va_end(arguments);
}

void PrintLog::logPrintf(int inLevel, const char *inFormatString, ...) {
    va_list arguments;
    va_start(arguments, inFormatString);
    logStringV(mDefaultLoggerName, inLevel, inFormatString, arguments);
    va_end(arguments);
}

void PrintLog::logString(const char *inLoggerName, int inLevel, const char *inFormatString, ...) {
    va_list arguments;
    va_start(arguments, inFormatString);
    logStringV(inLoggerName, inLevel, inFormatString, arguments);
    va_end(arguments);
}

void PrintLog::logStringV(int inLevel, const char *inFormatString, va_list inArguments) {
    logStringV(mDefaultLoggerName, inLevel, inFormatString, inArguments);
}

void PrintLog::logStringV(const char *inLoggerName, int inLevel, const char *inFormatString,
                          va_list inArguments) {
    char *line = formatLogLine(inLoggerName, inLevel, inFormatString, inArguments);
    if (line == nullptr) {
        return;
    }
    threadPrintF("%s\n", line);
    delete[] line;
}

char *PrintLog::formatLogLine(const char *inLoggerName, int inLevel, const char *inFormatString,
                              va_list inArguments) {
    // Tested first, so a message that is not logged costs no formatting.
    if (!levelIsLogged(inLevel)) {
        return nullptr;
    }
    char *message = formatMessage(inFormatString, inArguments);
    char *line = generateLogMessage(inLevel, inLoggerName, message);
    delete[] message;
    return line;
}

char *PrintLog::formatMessage(const char *inFormatString, va_list inArguments) {
    if (inFormatString == nullptr) {
        return stringDuplicate("(null)");
    }
    // Start small and double until the whole message fits.
    size_t size = 200;
    for (;;) {
        char *buffer = new char[size];
        va_list copy;
        // vsnprintf uses up the list it is given, so each attempt needs a fresh copy of the
        // arguments.
        va_copy(copy, inArguments);
        int length = vsnprintf(buffer, size, inFormatString, copy);
        va_end(copy);
        if (length < 0) {
            // An encoding error: keep what we have rather than nothing.
            buffer[0] = '\0';
            return buffer;
        }
        // vsnprintf returns the full length without the terminator, so a length equal to size does
        // not fit. A message of 450 characters fails at 200 and 400 and fits at 800.
        if ((size_t)length < size) {
            return buffer;
        }
        delete[] buffer;
        size *= 2;
    }
}

char *PrintLog::generateLogMessage(int inLevel, const char *inLoggerName, const char *inMessage) {
    time_t seconds;
    unsigned long milliseconds;
    Time::getCurrentTime(&seconds, &milliseconds);

    char timeText[64];
    {
        MutexLockHolder holder(mLock);
        if (ctime_r(&seconds, timeText) == nullptr) {
            strcpy(timeText, "?");
        }
    }
    size_t length = strlen(timeText);
    // ctime_r ends its text with a newline, which would split the log line; the "?" fallback has
    // none, hence the test.
    if (length > 0 && timeText[length - 1] == '\n') {
        timeText[length - 1] = '\0';
    }
    if (inLoggerName == nullptr) {
        inLoggerName = mDefaultLoggerName;
    }
    // The message is an argument here, so percent signs in it are not formatted again. A warning
    // gives "L3 | time (250 ms) | general | text".
    return autoSprintf("L%d | %s (%ld ms) | %s | %s", inLevel, timeText, (long)milliseconds,
                       inLoggerName, inMessage);
}
