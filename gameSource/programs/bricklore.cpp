// The game program.  Its entry and frame loop are the SDL platform's; the
// shell's callbacks (game.cpp in the game library) are what it runs.  This
// file only gives the executable a source of its own.
#include "ostrakit/game/game.h"
