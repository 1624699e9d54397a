/* Preloaded into the game by the house end-to-end test: time() runs ahead
   by the number of seconds written in the file named by
   BRICKLORE_TIME_SHIFT_FILE, so a test reaches the live house's ping time
   without waiting for it.  The file is read again at most once a second. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static time_t (*realTime)(time_t *) = NULL;
static long shift = 0;
static time_t lastRead = 0;

time_t time(time_t *outT) {
    if (realTime == NULL) {
        realTime = (time_t(*)(time_t *))dlsym(RTLD_NEXT, "time");
    }
    time_t now = realTime(NULL);
    if (now != lastRead) {
        lastRead = now;
        const char *path = getenv("BRICKLORE_TIME_SHIFT_FILE");
        FILE *f = path != NULL ? fopen(path, "r") : NULL;
        if (f != NULL) {
            long value;
            if (fscanf(f, "%ld", &value) == 1) {
                shift = value;
            }
            fclose(f);
        }
    }
    now += shift;
    if (outT != NULL) {
        *outT = now;
    }
    return now;
}
