/*
 * Builds vertex arrays for simple shapes and hands them to the quad and triangle drawing calls.
 * The rectangle overloads and drawSquare all end in the corner-based drawRect. Both circles scale
 * and move one shared unit-circle table, which circleVertices fills on first use.
 */
#include "ostrakit/game/drawUtils.h"

#include <math.h>

#include "ostrakit/game/gameGraphics.h"

namespace {

const int kCircleSides = 16;
// Centre, then the rim with its first point repeated.
const int kCirclePoints = kCircleSides + 2;

bool circleBuilt = false;
double circleTable[kCirclePoints * 2];

}  // namespace

void initDrawUtils() {
    circleTable[0] = 0;
    circleTable[1] = 0;
    for (int i = 1; i < kCirclePoints; i++) {
        // Point 1 is at angle 0 and point 17 at 2 pi, which closes the rim; point 5 is at pi/2.
        double theta = (i - 1) * 2 * M_PI / kCircleSides;
        circleTable[i * 2] = cos(theta);
        circleTable[i * 2 + 1] = sin(theta);
    }
    circleBuilt = true;
}

// The table is static storage, so only the flag is cleared and the next circle rebuilds it.
void freeDrawUtils() { circleBuilt = false; }

void drawRect(double inStartX, double inStartY, double inEndX, double inEndY) {
    // The corners go round the outline in order; swapping two would cross the edges.
    double vertices[8] = {inStartX, inStartY, inStartX, inEndY, inEndX, inEndY, inEndX, inStartY};
    drawQuads(1, vertices);
}

void drawRect(doublePair inCenter, double inHorizontalRadius, double inVerticalRadius) {
    drawRect(inCenter.x - inHorizontalRadius, inCenter.y - inVerticalRadius,
             inCenter.x + inHorizontalRadius, inCenter.y + inVerticalRadius);
}

void drawSquare(doublePair inCenter, double inRadius) { drawRect(inCenter, inRadius, inRadius); }

static void circleVertices(doublePair inCenter, double inRadius, double *outVertices) {
    if (!circleBuilt) {
        initDrawUtils();
    }
    for (int i = 0; i < kCirclePoints; i++) {
        outVertices[i * 2] = inCenter.x + circleTable[i * 2] * inRadius;
        outVertices[i * 2 + 1] = inCenter.y + circleTable[i * 2 + 1] * inRadius;
    }
}

void drawCircle(doublePair inCenter, double inRadius) {
    double vertices[kCirclePoints * 2];
    circleVertices(inCenter, inRadius, vertices);
    // The 18 points, taken as a fan around the centre, make 16 triangles.
    drawTriangles(kCircleSides, vertices, false, true);
}

void drawCircle(doublePair inCenter, double inRadius, Color inCenterColor, Color inOuterColor) {
    double vertices[kCirclePoints * 2];
    circleVertices(inCenter, inRadius, vertices);
    float colors[kCirclePoints * 4];
    for (int i = 0; i < kCirclePoints; i++) {
        // Point 0 is the centre; the other 17 share the outer colour.
        const Color &c = (i == 0) ? inCenterColor : inOuterColor;
        colors[i * 4] = c.r;
        colors[i * 4 + 1] = c.g;
        colors[i * 4 + 2] = c.b;
        colors[i * 4 + 3] = c.a;
    }
    drawTrianglesColor(kCircleSides, vertices, colors, false, true);
}
