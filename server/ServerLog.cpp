#include "ServerLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

std::mutex logLock;
bool quiet = false;

void writeLine(const char *inLevel, const char *inFormat, va_list inArgs) {
    char message[1024];
    vsnprintf(message, sizeof(message), inFormat, inArgs);
    time_t now = time(nullptr);
    struct tm parts;
    gmtime_r(&now, &parts);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &parts);
    std::lock_guard<std::mutex> hold(logLock);
    fprintf(stderr, "%s %s | %s\n", stamp, inLevel, message);
}

}  // namespace

void setServerLogQuiet(bool inQuiet) { quiet = inQuiet; }

void serverLogInfo(const char *inFormat, ...) {
    if (quiet) {
        return;
    }
    va_list args;
    va_start(args, inFormat);
    writeLine("info", inFormat, args);
    va_end(args);
}

void serverLogError(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    writeLine("error", inFormat, args);
    va_end(args);
}
