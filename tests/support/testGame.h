// What the real platform asks of every small test or benchmark program that
// runs in a window (testGame.cpp answers it): the program gives its names
// once, in a TestGameNames of its own.
#pragma once

struct TestGameNames {
    const char *windowTitle;
    const char *appName;
    const char *recordedGameData;
    const char *hashSalt;
    bool usesSound;
};

// Defined by each program.
extern const TestGameNames testGameNames;

// A whole number above 0 from the environment variable inName, else
// inDefault.
int countFromEnv(const char *inName, int inDefault);

// CPU of this whole process in seconds (CLOCK_PROCESS_CPUTIME_ID), what the
// frame benchmarks time by.
double cpuSeconds();
