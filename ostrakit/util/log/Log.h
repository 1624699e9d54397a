// A levelled log.  A message is written when its level is at most the log's
// level; level 0 therefore silences everything.
#ifndef OSTRAKIT_LOG_H
#define OSTRAKIT_LOG_H

#include <stdarg.h>

#if defined(__GNUC__)
#define OSTRAKIT_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define OSTRAKIT_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

class Log {
  public:
    static constexpr int DEACTIVATE_LEVEL = 0;
    static constexpr int CRITICAL_ERROR_LEVEL = 1;
    static constexpr int ERROR_LEVEL = 2;
    static constexpr int WARNING_LEVEL = 3;
    static constexpr int INFO_LEVEL = 4;
    static constexpr int DETAIL_LEVEL = 5;
    static constexpr int TRACE_LEVEL = 6;

    Log() : mPrintOutNextMessage(false) {}
    virtual ~Log() {}

    virtual void setLoggingLevel(int inLevel) = 0;
    virtual int getLoggingLevel() = 0;

    // printf-style; never pass outside text as the format (use "%s").
    OSTRAKIT_PRINTF_FORMAT(3, 4)
    virtual void logString(int inLevel, const char *inFormatString, ...) = 0;
    OSTRAKIT_PRINTF_FORMAT(3, 4)
    virtual void logPrintf(int inLevel, const char *inFormatString, ...) = 0;
    OSTRAKIT_PRINTF_FORMAT(4, 5)
    virtual void logString(const char *inLoggerName, int inLevel, const char *inFormatString,
                           ...) = 0;
    virtual void logStringV(int inLevel, const char *inFormatString, va_list inArguments) = 0;
    virtual void logStringV(const char *inLoggerName, int inLevel, const char *inFormatString,
                            va_list inArguments) = 0;

    // The next message written is also printed on standard output (by logs
    // that do not print anyway).
    void printOutNextMessage() { mPrintOutNextMessage = true; }

  protected:
    bool mPrintOutNextMessage;
};

#endif
