// Small services the SDL platform needs from the utility library: the
// settings it reads at start-up and its log.  Kept behind these few calls so
// the platform's own logic stays testable without a window.
#ifndef OSTRAKIT_PLATFORM_SUPPORT_H
#define OSTRAKIT_PLATFORM_SUPPORT_H

// Log levels, as used by the application log.
enum {
    PLATFORM_LOG_CRITICAL = 1,
    PLATFORM_LOG_ERROR = 2,
    PLATFORM_LOG_WARNING = 3,
    PLATFORM_LOG_INFO = 4,
    PLATFORM_LOG_DETAIL = 5,
    PLATFORM_LOG_TRACE = 6
};

// Receives every formatted platform log line (level, text).
typedef void (*PlatformLogSink)(int inLevel, const char *inText);

// Null restores the default sink, which discards lines.
void setPlatformLogSink(PlatformLogSink inSink);
void platformLog(int inLevel, const char *inFormat, ...)
    __attribute__((format(printf, 2, 3)));

// Opens "log.txt" (rotating the previous one to "log_backup.txt") and sends
// every line there, lines below inMaxLevel (more important) only.
void openPlatformFileLog(const char *inFileName, int inMaxLevel);
void closePlatformFileLog();

// Settings: one small text file per setting, "settings/<name>.ini"; the value
// is the file's first whitespace-separated word.
void setPlatformSettingsDirectory(const char *inDirectory);
int getPlatformIntSetting(const char *inName, bool *outFound);
float getPlatformFloatSetting(const char *inName, bool *outFound);
// New[] string of the first word, or null.
char *getPlatformStringSetting(const char *inName);

// Milliseconds on a monotonic clock.
unsigned long getPlatformMilliseconds();
// Current time as whole seconds and milliseconds of the wall clock.
void getPlatformCurrentTime(unsigned long *outSeconds, unsigned long *outMilliseconds);
void platformSleepMilliseconds(unsigned long inMs);

#endif
