// Wall-clock time.
#ifndef OSTRAKIT_TIME_H
#define OSTRAKIT_TIME_H

#include <time.h>

class Time {
  public:
    // Seconds since the epoch and the milliseconds within that second
    // (0 .. 999).  Either out-pointer may be null.
    static void getCurrentTime(time_t *outSeconds, unsigned long *outMilliseconds);

    // Seconds since the epoch.
    static time_t getCurrentTime();

    // Seconds since the epoch with a fractional part.
    static double getCurrentTimeDouble();

    // Milliseconds elapsed since a time read with getCurrentTime (negative
    // when the clock was set back).
    static long getMillisecondsSince(time_t inSeconds, unsigned long inMilliseconds);
};

#endif
