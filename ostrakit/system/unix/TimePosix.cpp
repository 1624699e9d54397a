#include <sys/time.h>

#include "ostrakit/system/Time.h"

// gettimeofday already counts seconds since the epoch in UTC, which is what
// converting the local broken-down time back with mktime would give.
void Time::getCurrentTime(time_t *outSeconds, unsigned long *outMilliseconds) {
    struct timeval now;
    gettimeofday(&now, nullptr);
    if (outSeconds != nullptr) {
        *outSeconds = now.tv_sec;
    }
    if (outMilliseconds != nullptr) {
        *outMilliseconds = (unsigned long)(now.tv_usec / 1000);
    }
}

time_t Time::getCurrentTime() {
    time_t seconds;
    getCurrentTime(&seconds, nullptr);
    return seconds;
}

double Time::getCurrentTimeDouble() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    return (double)now.tv_sec + (double)now.tv_usec / 1000000.0;
}

long Time::getMillisecondsSince(time_t inSeconds, unsigned long inMilliseconds) {
    time_t seconds;
    unsigned long milliseconds;
    getCurrentTime(&seconds, &milliseconds);
    return (long)(seconds - inSeconds) * 1000L + ((long)milliseconds - (long)inMilliseconds);
}
