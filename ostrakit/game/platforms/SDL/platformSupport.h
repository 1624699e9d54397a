// The few services the SDL platform takes from the utility library (its
// settings, its log, the clock), behind calls of its own so that tests can
// catch the platform's log lines.
#ifndef OSTRAKIT_PLATFORM_SUPPORT_H
#define OSTRAKIT_PLATFORM_SUPPORT_H

#include <string>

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

// Null restores the default, which discards lines until the file log opens.
void setPlatformLogSink(PlatformLogSink inSink);
void platformLog(int inLevel, const char *inFormat, ...) __attribute__((format(printf, 2, 3)));

// Installs a file log (backed up hourly) as the application log at the given
// level and sends every platform line there.
// inEcho: every line goes to standard output as well (the setting
// "verbose"); otherwise standard output stays quiet.
void openPlatformFileLog(const char *inFileName, int inLevel, bool inEcho = false);

// Settings ("settings/<name>.ini", first word).
int getPlatformIntSetting(const char *inName, bool *outFound);
float getPlatformFloatSetting(const char *inName, bool *outFound);
// New[] string of the first word, or null.
char *getPlatformStringSetting(const char *inName);

// Milliseconds on a monotonic clock.
unsigned long getPlatformMilliseconds();
// Current time as whole seconds and milliseconds of the wall clock.
void getPlatformCurrentTime(unsigned long *outSeconds, unsigned long *outMilliseconds);
void platformSleepMilliseconds(unsigned long inMs);

// The one line standard error gets when the game cannot have its window:
// the program, what failed ("cannot open", "cannot make a window on"), the
// display (DISPLAY, else WAYLAND_DISPLAY, else that none is set) and the
// media library's reason.
std::string describeWindowFailure(const char *inProgram, const char *inWhat, const char *inDetail);
// Writes that line (and logs it) and ends the program with status 1.
[[noreturn]] void exitWithoutWindow(const char *inWhat, const char *inDetail);

#endif
