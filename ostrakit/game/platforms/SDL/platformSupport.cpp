/*
 * Gives the platform code its logging, settings, clocks, sleep and the exit taken when no window
 * can be opened. Log messages pass through one replaceable sink, and until openPlatformFileLog or
 * setPlatformLogSink installs one, platformLog drops them.
 */
#include "ostrakit/game/platforms/SDL/platformSupport.h"

#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/log/FileLog.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include <string>

static PlatformLogSink logSink = nullptr;

void setPlatformLogSink(PlatformLogSink inSink) { logSink = inSink; }

// Lines go to the application log without their trailing line break: the
// log ends every message with one of its own.
static void appLogSink(int inLevel, const char *inText) {
    size_t len = strlen(inText);
    while (len > 0 && inText[len - 1] == '\n') len--;
    // The text is passed as an argument, not as the format, so a '%' in a message is printed as it
    // stands.
    AppLog::getLog()->logString(inLevel, "%.*s", (int)len, inText);
}

void platformLog(int inLevel, const char *inFormat, ...) {
    PlatformLogSink sink = logSink;
    if (sink == nullptr) return;
    va_list args;
    va_start(args, inFormat);
    // Formatting takes two passes, one to measure and one to write. The first uses up its argument
    // list, so it gets a copy.
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, inFormat, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        return;
    }
    // The extra character holds the terminator vsnprintf writes; the resize below removes it
    // again.
    std::string text((size_t)needed + 1, '\0');
    vsnprintf(&text[0], text.size(), inFormat, args);
    va_end(args);
    text.resize((size_t)needed);
    sink(inLevel, text.c_str());
}

void openPlatformFileLog(const char *inFileName, int inLevel, bool inEcho) {
    FileLog *log = new FileLog(inFileName, 3600);
    log->setEchoToStandardOutput(inEcho);
    AppLog::setLog(log);
    AppLog::setLoggingLevel(inLevel);
    // Installed last, so the first message to arrive already finds the file log and its level in
    // place.
    setPlatformLogSink(appLogSink);
}

// A missing setting gives 0; outFound, which may be null, tells it apart from a stored 0.
int getPlatformIntSetting(const char *inName, bool *outFound) {
    bool found = false;
    int value = SettingsManager::getIntSetting(inName, &found);
    if (outFound != nullptr) *outFound = found;
    return found ? value : 0;
}

float getPlatformFloatSetting(const char *inName, bool *outFound) {
    bool found = false;
    float value = SettingsManager::getFloatSetting(inName, &found);
    if (outFound != nullptr) *outFound = found;
    return found ? value : 0;
}

char *getPlatformStringSetting(const char *inName) {
    return SettingsManager::getStringSetting(inName);
}

// The monotonic clock does not jump when the system time is changed. Its starting point is
// arbitrary, so only differences between two readings mean anything.
unsigned long getPlatformMilliseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (unsigned long)ts.tv_sec * 1000UL + (unsigned long)(ts.tv_nsec / 1000000L);
}

void getPlatformCurrentTime(unsigned long *outSeconds, unsigned long *outMilliseconds) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    *outSeconds = (unsigned long)tv.tv_sec;
    *outMilliseconds = (unsigned long)(tv.tv_usec / 1000);
}

void platformSleepMilliseconds(unsigned long inMs) {
    struct timespec req;
    req.tv_sec = (time_t)(inMs / 1000);
    req.tv_nsec = (long)(inMs % 1000) * 1000000L;
    // When a signal interrupts the sleep, nanosleep stores the remaining time in req, and the loop
    // sleeps only for that rest.
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}

// An empty variable counts as unset, and DISPLAY wins over WAYLAND_DISPLAY when both are set.
std::string describeWindowFailure(const char *inProgram, const char *inWhat, const char *inDetail) {
    const char *display = getenv("DISPLAY");
    std::string where;
    if (display != nullptr && display[0] != '\0') {
        where = std::string("display \"") + display + "\"";
    } else if (getenv("WAYLAND_DISPLAY") != nullptr && getenv("WAYLAND_DISPLAY")[0] != '\0') {
        where = std::string("Wayland display \"") + getenv("WAYLAND_DISPLAY") + "\"";
    } else {
        where = "any display (DISPLAY is not set)";
    }
    std::string line = std::string(inProgram) + ": " + inWhat + " " + where;
    if (inDetail != nullptr && inDetail[0] != '\0') {
        line += std::string(": ") + inDetail;
    }
    // One line, whatever the media library's text holds.
    for (char &c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line;
}

// Does not return. The line also goes to standard error, so it is seen even when no log sink is
// installed.
void exitWithoutWindow(const char *inWhat, const char *inDetail) {
    std::string line = describeWindowFailure(program_invocation_short_name, inWhat, inDetail);
    platformLog(PLATFORM_LOG_CRITICAL, "%s", line.c_str());
    fprintf(stderr, "%s\n", line.c_str());
    fflush(stderr);
    exit(1);
}
