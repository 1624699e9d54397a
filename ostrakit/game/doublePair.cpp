/*
 * Plain vector arithmetic on values, with no shared state; forceLength and distance are built from
 * the simpler functions.
 */
#include "ostrakit/game/doublePair.h"

#include <math.h>

doublePair add(doublePair inP, double inV) { return {inP.x + inV, inP.y + inV}; }

doublePair add(doublePair inA, doublePair inB) { return {inA.x + inB.x, inA.y + inB.y}; }

doublePair sub(doublePair inA, doublePair inB) { return {inA.x - inB.x, inA.y - inB.y}; }

doublePair mult(doublePair inP, double inV) { return {inP.x * inV, inP.y * inV}; }

double length(doublePair inP) { return sqrt(inP.x * inP.x + inP.y * inP.y); }

doublePair normalize(doublePair inP) {
    double len = length(inP);
    // Avoids dividing by zero, and means forceLength turns a zero vector into (0, inLength).
    if (len == 0) {
        return {0, 1};
    }
    return {inP.x / len, inP.y / len};
}

doublePair forceLength(doublePair inP, double inLength) { return mult(normalize(inP), inLength); }

double distance(doublePair inA, doublePair inB) { return length(sub(inA, inB)); }

double angle(doublePair inP) {
    double a = atan2(inP.y, inP.x);
    // atan2 gives negative angles below the x axis: (0, -1) yields -pi/2, which becomes 3 pi/2.
    if (a < 0) {
        a += 2 * M_PI;
    }
    return a;
}

// The comparison is exact, so values that differ only by rounding are unequal.
char equal(doublePair inA, doublePair inB) { return inA.x == inB.x && inA.y == inB.y; }

doublePair rotate(doublePair inP, double inAngle) {
    double c = cos(inAngle);
    double s = sin(inAngle);
    return {inP.x * c - inP.y * s, inP.x * s + inP.y * c};
}

double dot(doublePair inA, doublePair inB) { return inA.x * inB.x + inA.y * inB.y; }
