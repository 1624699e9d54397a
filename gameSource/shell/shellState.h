// State of the game shell that pages and widgets read: timing, fonts, view
// geometry, settings and movement keys.  Set by the shell at start-up.
#ifndef BRICKLORE_SHELL_STATE_H
#define BRICKLORE_SHELL_STATE_H

#include "ostrakit/game/doublePair.h"
#include "ostrakit/util/random/CustomRandomSource.h"

class Font;

// Client version: sent with the login, written into recorded games.
extern const int versionNumber;

// 60 divided by the target frame rate; every per-frame speed, fade and
// counter is scaled by it.  Never zero or negative.
extern double frameRateFactor;

// Turns a target frame rate into the factor; a rate that is zero or
// negative leaves 1.0 so nothing divides by zero later.
double frameRateFactorFor(int inTargetFrameRate);

extern int musicOff;
extern int diffHighlightsOff;

extern char upKey, leftKey, downKey, rightKey;

// A recorded game is being played back.
extern bool gamePlayingBack;
extern bool initDone;

extern int screenW, screenH;
extern double viewHeightFraction;
// World width of the view; the visible height is always 15.
extern double viewWidth;
extern doublePair lastScreenViewCenter;

// Null until the shell creates them; drawing code must cope with null.
extern Font *mainFont;
extern Font *mainFontFixed;
extern Font *numbersFontFixed;
extern Font *tinyFont;

// Where the login asks for the game server's address.
extern char *reflectorURL;

// Visual variation; seeded at process start.
extern CustomRandomSource randSource;

#endif
