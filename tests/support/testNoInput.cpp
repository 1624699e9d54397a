// The input callbacks of a window program that takes no input.
#include "ostrakit/game/game.h"

void pointerMove(float, float) {}
void pointerDown(float, float) {}
void pointerDrag(float, float) {}
void pointerUp(float, float) {}
void keyDown(unsigned char) {}
void keyUp(unsigned char) {}
void specialKeyDown(int) {}
void specialKeyUp(int) {}
