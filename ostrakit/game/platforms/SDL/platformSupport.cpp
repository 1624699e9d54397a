#include "ostrakit/game/platforms/SDL/platformSupport.h"

#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include <string>

static PlatformLogSink logSink = nullptr;

// The file log is written from the frame thread and the audio thread.
static pthread_mutex_t fileLogLock = PTHREAD_MUTEX_INITIALIZER;
static FILE *fileLog = nullptr;
static int fileLogMaxLevel = PLATFORM_LOG_DETAIL;

void setPlatformLogSink(PlatformLogSink inSink) { logSink = inSink; }

static void writeFileLogLine(int inLevel, const char *inText) {
    pthread_mutex_lock(&fileLogLock);
    if (fileLog != nullptr && inLevel <= fileLogMaxLevel) {
        unsigned long sec, ms;
        getPlatformCurrentTime(&sec, &ms);
        time_t t = (time_t)sec;
        char timeText[64];
        struct tm local;
        localtime_r(&t, &local);
        strftime(timeText, sizeof(timeText), "%a %b %e %H:%M:%S %Y", &local);
        // One line per message: drop the trailing newline the callers'
        // formats often carry.
        size_t len = strlen(inText);
        while (len > 0 && inText[len - 1] == '\n') len--;
        fprintf(fileLog, "L%d | %s (%ld ms) | general | %.*s\n", inLevel, timeText,
                (long)ms, (int)len, inText);
        fflush(fileLog);
    }
    pthread_mutex_unlock(&fileLogLock);
}

static void fileSink(int inLevel, const char *inText) { writeFileLogLine(inLevel, inText); }

void platformLog(int inLevel, const char *inFormat, ...) {
    PlatformLogSink sink = logSink;
    if (sink == nullptr) return;
    va_list args;
    va_start(args, inFormat);
    va_list copy;
    va_copy(copy, args);
    int needed = vsnprintf(nullptr, 0, inFormat, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        return;
    }
    std::string text((size_t)needed + 1, '\0');
    vsnprintf(&text[0], text.size(), inFormat, args);
    va_end(args);
    text.resize((size_t)needed);
    sink(inLevel, text.c_str());
}

void openPlatformFileLog(const char *inFileName, int inMaxLevel) {
    pthread_mutex_lock(&fileLogLock);
    if (fileLog != nullptr) fclose(fileLog);
    fileLog = fopen(inFileName, "a");
    if (fileLog == nullptr) {
        printf("Log file %s failed to open.\n", inFileName);
    }
    fileLogMaxLevel = inMaxLevel;
    pthread_mutex_unlock(&fileLogLock);
    setPlatformLogSink(fileSink);
}

void closePlatformFileLog() {
    pthread_mutex_lock(&fileLogLock);
    if (fileLog != nullptr) fclose(fileLog);
    fileLog = nullptr;
    pthread_mutex_unlock(&fileLogLock);
}

static std::string settingsDirectory = "settings";

void setPlatformSettingsDirectory(const char *inDirectory) {
    settingsDirectory = inDirectory != nullptr ? inDirectory : "settings";
}

// First whitespace-separated word of the setting's file; false when the file
// is missing or holds none.
static bool readFirstWord(const char *inName, std::string *outWord) {
    std::string path = settingsDirectory + "/" + inName + ".ini";
    FILE *f = fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    std::string word;
    int c;
    while ((c = fgetc(f)) != EOF) {
        bool space = (c == ' ' || c == '\t' || c == '\r' || c == '\n');
        if (space) {
            if (!word.empty()) break;
        } else {
            word.push_back((char)c);
        }
    }
    fclose(f);
    if (word.empty()) return false;
    *outWord = word;
    return true;
}

int getPlatformIntSetting(const char *inName, bool *outFound) {
    std::string word;
    int value = 0;
    bool found = readFirstWord(inName, &word) && sscanf(word.c_str(), "%d", &value) == 1;
    if (outFound != nullptr) *outFound = found;
    return found ? value : 0;
}

float getPlatformFloatSetting(const char *inName, bool *outFound) {
    std::string word;
    float value = 0;
    bool found = readFirstWord(inName, &word) && sscanf(word.c_str(), "%f", &value) == 1;
    if (outFound != nullptr) *outFound = found;
    return found ? value : 0;
}

char *getPlatformStringSetting(const char *inName) {
    std::string word;
    if (!readFirstWord(inName, &word)) return nullptr;
    char *result = new char[word.size() + 1];
    memcpy(result, word.c_str(), word.size() + 1);
    return result;
}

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
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}
