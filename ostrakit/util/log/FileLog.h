// A log that appends message lines to a file and, every so often, moves the
// file's content into "<name>.backup" and starts it afresh.
#ifndef OSTRAKIT_FILE_LOG_H
#define OSTRAKIT_FILE_LOG_H

#include <stdio.h>
#include <time.h>

#include "ostrakit/util/log/PrintLog.h"

class FileLog : public PrintLog {
  public:
    // When the file cannot be opened, "default.log" in the working directory
    // is used instead; when that fails too, messages are dropped.  inClock
    // (for tests) replaces the wall clock used to time the backups.
    FileLog(const char *inFileName, unsigned long inSecondsBetweenBackups,
            time_t (*inClock)() = nullptr);
    virtual ~FileLog();

    using PrintLog::logStringV;
    virtual void logStringV(const char *inLoggerName, int inLevel, const char *inFormatString,
                            va_list inArguments) override;

    // The file being written (a new copy), or null without a file.
    char *getLogFileName();

    // Every message also goes to standard output, without the log's prefix
    // (a verbose run); off by default, so that the terminal stays quiet.
    void setEchoToStandardOutput(bool inEcho);

    static const char *mDefaultLogFileName;

  protected:
    time_t now();
    void rotate();

    FILE *mLogFile;
    char *mLogFileName;
    unsigned long mSecondsBetweenBackups;
    time_t mTimeOfLastBackup;
    time_t (*mClock)();
    bool mEcho = false;
};

#endif
