/*
 * Appends each formatted message to an open file and, once enough time has passed, copies that
 * file to a backup and reopens it. Formatting happens before mLock is taken; writing, flushing and
 * rotating happen while it is held. The time is checked only after a message has been written, so
 * an idle log is not rotated.
 */
#include "ostrakit/util/log/FileLog.h"

#include "ostrakit/io/file/File.h"
#include "ostrakit/io/file/fileUtils.h"
#include "ostrakit/system/Time.h"
#include "ostrakit/util/printUtils.h"
#include "ostrakit/util/stringUtils.h"

const char *FileLog::mDefaultLogFileName = "default.log";

FileLog::FileLog(const char *inFileName, unsigned long inSecondsBetweenBackups, time_t (*inClock)())
    : mLogFile(nullptr),
      mLogFileName(stringDuplicate(inFileName)),
      mSecondsBetweenBackups(inSecondsBetweenBackups),
      mTimeOfLastBackup(0),
      mClock(inClock) {
    mLogFile = openOwnerOnly(mLogFileName, "a");
    if (mLogFile == nullptr) {
        threadPrintF("Log file %s failed to open.\n", mLogFileName);
        threadPrintF("Writing log to default file:  %s\n", mDefaultLogFileName);
        // Backups follow the file actually written.
        delete[] mLogFileName;
        mLogFileName = stringDuplicate(mDefaultLogFileName);
        mLogFile = openOwnerOnly(mLogFileName, "a");
        if (mLogFile == nullptr) {
            threadPrintF("Default log file %s failed to open.\n", mDefaultLogFileName);
        }
    }
    // The first interval counts from construction, whatever the age of a file that already
    // existed.
    mTimeOfLastBackup = now();
}

FileLog::~FileLog() {
    if (mLogFile != nullptr) {
        fclose(mLogFile);
    }
    delete[] mLogFileName;
}

time_t FileLog::now() { return mClock != nullptr ? mClock() : Time::getCurrentTime(); }

char *FileLog::getLogFileName() {
    // The lock keeps a caller from looking in the middle of rotate(), while mLogFile is briefly
    // null.
    MutexLockHolder holder(mLock);
    return mLogFile != nullptr ? stringDuplicate(mLogFileName) : nullptr;
}

void FileLog::logStringV(const char *inLoggerName, int inLevel, const char *inFormatString,
                         va_list inArguments) {
    char *line = formatLogLine(inLoggerName, inLevel, inFormatString, inArguments);
    if (line == nullptr) {
        return;
    }

    MutexLockHolder holder(mLock);
    if (mLogFile != nullptr) {
        fprintf(mLogFile, "%s\n", line);
        fflush(mLogFile);
        if (mPrintOutNextMessage) {
            threadPrintF("%s\n", line);
            mPrintOutNextMessage = false;
        }
        time_t current = now();
        // The first test keeps a clock that was set back from turning a negative difference into a
        // huge unsigned one. The second is strict: with an interval of 3600, a message 3600
        // seconds after the last backup leaves the file alone and one at 3601 rotates it.
        if (current > mTimeOfLastBackup &&
            (unsigned long)(current - mTimeOfLastBackup) > mSecondsBetweenBackups) {
            rotate();
        }
    }
    delete[] line;
}

// Called with mLock held and the file open.
void FileLog::rotate() {
    fclose(mLogFile);
    mLogFile = nullptr;

    File log(nullptr, mLogFileName);
    char *backupName = concatonate(mLogFileName, ".backup");
    File backup(nullptr, backupName);
    // The log holds the player's requests, and so does its backup: made
    // owner-only before the copy fills it.
    FILE *backupFile = openOwnerOnly(backupName, "wb");
    delete[] backupName;

    // Only a complete backup lets the log start empty; otherwise keep
    // appending so no message is lost.
    bool backedUp = backupFile != nullptr && fclose(backupFile) == 0 && log.copy(&backup, 5000);
    mLogFile = openOwnerOnly(mLogFileName, backedUp ? "w" : "a");
    if (mLogFile == nullptr) {
        threadPrintF("Log file %s failed to open.\n", mLogFileName);
    }
    // Restarted even when the backup failed, so the next attempt waits a full interval.
    mTimeOfLastBackup = now();
}
