// The platform services for programs without a window (tools, the server,
// tests of game code): no input, no sound device, no screen; translations,
// the clock and the loading-failure report behave as in the real build.
#ifndef OSTRAKIT_PLATFORM_HEADLESS_H
#define OSTRAKIT_PLATFORM_HEADLESS_H

#include "ostrakit/game/game.h"

// The message of the last loadingFailed call, or null when there was none.
const char *getHeadlessLoadingFailedMessage();

// Forget any reported loading failure.
void clearHeadlessLoadingFailed();

#endif
