/*
 * Formats log messages into single time-stamped lines on standard error and lets the game's own
 * log come out the same way. The public calls hand their argument list to writeLine, which takes
 * the lock only around the write itself. The quiet flag holds back info lines but not errors.
 */
#include "ServerLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/log/PrintLog.h"

namespace {

std::mutex logLock;
bool quiet = false;

void writeLine(const char *inLevel, const char *inFormat, va_list inArgs) {
    // Longer messages are cut to 1023 characters and the closing zero.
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

class GameCodeLog : public PrintLog {
  public:
    using PrintLog::logStringV;
    // The logger name is dropped: the server log has one voice.
    void logStringV(const char * /*inLoggerName*/, int inLevel, const char *inFormatString,
                    va_list inArguments) override {
        if (!levelIsLogged(inLevel)) {
            return;
        }
        // This array is ours once returned, hence the delete[] below.
        char *message = formatMessage(inFormatString, inArguments);
        // Lower numbers are more severe, so warnings also go out as errors and quiet does not hide
        // them.
        if (inLevel <= Log::WARNING_LEVEL) {
            serverLogError("%s", message);
        } else {
            serverLogInfo("%s", message);
        }
        delete[] message;
    }
};

}  // namespace

void routeGameLogToServerLog(int inLevel) {
    AppLog::setLog(new GameCodeLog());
    AppLog::setLoggingLevel(inLevel);
}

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
