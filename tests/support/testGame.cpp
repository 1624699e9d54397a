/*
 * Answers the platform's questions from the program's own testGameNames, with fixed replies where
 * programs need not differ, and gives benchmarks a run count from the environment and a CPU clock.
 */
#include "testGame.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "ostrakit/game/game.h"

namespace {

// The platform takes these strings over and deletes them.
char *newString(const char *inText) {
    char *c = new char[strlen(inText) + 1];
    strcpy(c, inText);
    return c;
}

}  // namespace

int countFromEnv(const char *inName, int inDefault) {
    const char *text = getenv(inName);
    // atoi gives 0 for text without a leading number, so "abc", "0" and "-3" all fall back to the
    // default.
    return text != nullptr && atoi(text) > 0 ? atoi(text) : inDefault;
}

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

const char *getWindowTitle() { return testGameNames.windowTitle; }
const char *getAppName() { return testGameNames.appName; }
const char *getFontTGAFileName() { return "font_8_16.tga"; }
char *getCustomRecordedGameData() { return newString(testGameNames.recordedGameData); }
char *getHashSalt() { return newString(testGameNames.hashSalt); }
char showMouseDuringPlayback() { return true; }
bool getUsesSound() { return testGameNames.usesSound; }
bool isNonIntegerScalingAllowed() { return false; }
