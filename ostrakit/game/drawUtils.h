// Filled rectangles and circles in the current draw colour.
#ifndef OSTRAKIT_DRAW_UTILS_H
#define OSTRAKIT_DRAW_UTILS_H

#include "ostrakit/game/doublePair.h"
#include "ostrakit/graphics/Color.h"

// Build / release the circle vertex table (drawCircle builds it on first
// use if needed).
void initDrawUtils();
void freeDrawUtils();

void drawRect(double inStartX, double inStartY, double inEndX, double inEndY);
void drawRect(doublePair inCenter, double inHorizontalRadius, double inVerticalRadius);
void drawSquare(doublePair inCenter, double inRadius);

// A filled 16-sided polygon.
void drawCircle(doublePair inCenter, double inRadius);
// The same with the centre in one colour and the rim in another.
void drawCircle(doublePair inCenter, double inRadius, Color inCenterColor, Color inOuterColor);

#endif
