// The 2-D vector used for every position: world units, y grows upwards.
#ifndef OSTRAKIT_DOUBLE_PAIR_H
#define OSTRAKIT_DOUBLE_PAIR_H

struct doublePair {
    double x;
    double y;
};

doublePair add(doublePair inP, double inV);
doublePair add(doublePair inA, doublePair inB);
doublePair sub(doublePair inA, doublePair inB);
doublePair mult(doublePair inP, double inV);

// A zero-length vector normalises to (0, 1).
doublePair normalize(doublePair inP);
doublePair forceLength(doublePair inP, double inLength);

double length(doublePair inP);
double distance(doublePair inA, doublePair inB);

// atan2 brought into [0, 2 pi).
double angle(doublePair inP);

char equal(doublePair inA, doublePair inB);

// Counter-clockwise.
doublePair rotate(doublePair inP, double inAngle);

double dot(doublePair inA, doublePair inB);

#endif
