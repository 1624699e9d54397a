// A recording build of the drawing interface for tests of code that draws
// through it: sprites keep their bytes, draws are appended to lists.
#ifndef SPY_DRAW_H
#define SPY_DRAW_H

#include <vector>

#include "ostrakit/game/gameGraphics.h"

struct SpySprite {
    int width;
    int height;
    bool alphaOnly;
    std::vector<unsigned char> bytes;  // RGBA, or one alpha byte per pixel
};

struct SpySpriteDraw {
    SpySprite *sprite;
    doublePair center;
    double zoom;
    float color[4];
};

struct SpyShapeDraw {
    enum Kind { quads, triangles, strip, fan } kind;
    int count;
    std::vector<double> vertices;
    std::vector<float> colors;
};

extern std::vector<SpySpriteDraw> spySpriteDraws;
extern std::vector<SpyShapeDraw> spyShapeDraws;
extern int spyLiveSprites;

void spyReset();

#endif
