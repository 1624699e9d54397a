// A log that prints each message line on standard output.
#ifndef OSTRAKIT_PRINT_LOG_H
#define OSTRAKIT_PRINT_LOG_H

#include <time.h>

#include "ostrakit/system/MutexLock.h"
#include "ostrakit/util/log/Log.h"

class PrintLog : public Log {
  public:
    PrintLog();
    virtual ~PrintLog();

    virtual void setLoggingLevel(int inLevel) override;
    virtual int getLoggingLevel() override;

    OSTRAKIT_PRINTF_FORMAT(3, 4)
    virtual void logString(int inLevel, const char *inFormatString, ...) override;
    OSTRAKIT_PRINTF_FORMAT(3, 4)
    virtual void logPrintf(int inLevel, const char *inFormatString, ...) override;
    OSTRAKIT_PRINTF_FORMAT(4, 5)
    virtual void logString(const char *inLoggerName, int inLevel, const char *inFormatString,
                           ...) override;
    virtual void logStringV(int inLevel, const char *inFormatString, va_list inArguments) override;
    virtual void logStringV(const char *inLoggerName, int inLevel, const char *inFormatString,
                            va_list inArguments) override;

    static const char *mDefaultLoggerName;

  protected:
    // "L%d | %s (%ld ms) | %s | %s": level, local date and time (ctime form),
    // milliseconds within the second, logger name, message.  A new string.
    char *generateLogMessage(int inLevel, const char *inLoggerName, const char *inMessage);

    // The message formatted into a new string of whatever length it needs.
    static char *formatMessage(const char *inFormatString, va_list inArguments);
    // The whole line (generateLogMessage of the formatted message) as a new
    // string, or null when inLevel is not logged.
    char *formatLogLine(const char *inLoggerName, int inLevel, const char *inFormatString,
                        va_list inArguments);

    bool levelIsLogged(int inLevel);

    int mLoggingLevel;
    MutexLock *mLock;
};

#endif
