/*
 * Implements the sprite and shape drawing calls by recording them in memory, so that tests can
 * inspect what was drawn. The fill functions copy pixel data into heap-allocated SpySprite
 * objects, and the draw functions append to two global lists in call order. Sprite draws also take
 * a snapshot of the current colour, so setDrawColor or setDrawFade must come before the draw it is
 * meant to affect. Recorded sprite draws point at the sprite itself and must be examined before
 * freeSprite deletes it.
 */
#include "spyDraw.h"

#include <stddef.h>

#include "ostrakit/graphics/RGBAImage.h"

std::vector<SpySpriteDraw> spySpriteDraws;
std::vector<SpyShapeDraw> spyShapeDraws;
// Goes up in makeSpy and down in freeSprite; a rise across a test means sprites were not freed.
int spyLiveSprites = 0;

// Opaque white until first set. It keeps its value across spyReset, so a test that depends on
// colour has to set it.
static float spyColor[4] = {1, 1, 1, 1};

// Empties the records but leaves the live sprite count alone, since existing sprites still have to
// be freed.
void spyReset() {
    spySpriteDraws.clear();
    spyShapeDraws.clear();
}

static SpriteHandle makeSpy(const unsigned char *inBytes, unsigned int inWidth,
                            unsigned int inHeight, bool inAlphaOnly) {
    SpySprite *sprite = new SpySprite;
    sprite->width = (int)inWidth;
    sprite->height = (int)inHeight;
    sprite->alphaOnly = inAlphaOnly;
    // One byte per pixel for alpha, four for RGBA: 2 x 5 takes 10 or 40. The cast makes the
    // multiplication run in size_t instead of unsigned int.
    size_t length = (size_t)inWidth * inHeight * (inAlphaOnly ? 1 : 4);
    // The bytes are copied, so callers may release their buffer right after the call.
    sprite->bytes.assign(inBytes, inBytes + length);
    spyLiveSprites++;
    return sprite;
}

SpriteHandle fillSprite(Image *inImage, char inTransparentLowerLeftCorner) {
    if (inImage == nullptr) {
        return nullptr;
    }
    Image *source = inImage;
    // Keying applies to exactly three channels; a four-channel image keeps the alpha it has, even
    // with the flag set.
    if (inTransparentLowerLeftCorner && inImage->getNumChannels() == 3) {
        source = inImage->generateAlphaChannel();
    }
    unsigned char *bytes = RGBAImage::getRGBABytes(source);
    SpriteHandle sprite = makeSpy(bytes, (unsigned int)source->getWidth(),
                                  (unsigned int)source->getHeight(), false);
    delete[] bytes;
    // Frees the keyed copy if one was made; the caller's image stays with the caller.
    if (source != inImage) {
        delete source;
    }
    return sprite;
}

// Null data gives a null handle and leaves the live count unchanged.
SpriteHandle fillSprite(unsigned char *inRGBA, unsigned int inWidth, unsigned int inHeight) {
    return inRGBA == nullptr ? nullptr : makeSpy(inRGBA, inWidth, inHeight, false);
}

SpriteHandle fillSpriteAlphaOnly(unsigned char *inA, unsigned int inWidth,
                                 unsigned int inHeight) {
    return inA == nullptr ? nullptr : makeSpy(inA, inWidth, inHeight, true);
}

void freeSprite(SpriteHandle inSprite) {
    if (inSprite != nullptr) {
        spyLiveSprites--;
    }
    // The cast back to the concrete type lets the destructor release the pixel bytes. Deleting
    // null does nothing.
    delete static_cast<SpySprite *>(inSprite);
}

int getSpriteWidth(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : static_cast<SpySprite *>(inSprite)->width;
}

int getSpriteHeight(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : static_cast<SpySprite *>(inSprite)->height;
}

static void recordSprite(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    if (inSprite == nullptr) {
        return;
    }
    // The colour is copied by value, so later colour changes leave earlier records as they were.
    SpySpriteDraw draw = {static_cast<SpySprite *>(inSprite), inCenter, inZoom,
                          {spyColor[0], spyColor[1], spyColor[2], spyColor[3]}};
    spySpriteDraws.push_back(draw);
}

void drawSprite(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    recordSprite(inSprite, inCenter, inZoom);
}

// Goes into the same list as drawSprite, which keeps the overall order; the sprite's alphaOnly
// flag is what tells the kinds apart.
void drawSpriteAlphaOnly(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    recordSprite(inSprite, inCenter, inZoom);
}

void setDrawColor(float inR, float inG, float inB, float inA) {
    spyColor[0] = inR;
    spyColor[1] = inG;
    spyColor[2] = inB;
    spyColor[3] = inA;
}

// Replaces the alpha and keeps the RGB; the next setDrawColor overwrites it again.
void setDrawFade(float inA) { spyColor[3] = inA; }
// Blend and filter switches leave no trace in the records.
void toggleAdditiveBlend(char) {}
void toggleLinearMagFilter(char) {}

// inCount is the number of primitives and inVertices the number of points. Each point takes two
// doubles and, if colours are given, four floats: one quad is 4 points, 8 doubles and 16 floats.
static void recordShape(SpyShapeDraw::Kind inKind, int inCount, int inVertices,
                        const double *inV, const float *inC) {
    SpyShapeDraw draw;
    draw.kind = inKind;
    draw.count = inCount;
    draw.vertices.assign(inV, inV + inVertices * 2);
    if (inC != nullptr) {
        draw.colors.assign(inC, inC + inVertices * 4);
    }
    spyShapeDraws.push_back(draw);
}

void drawQuads(int inNumQuads, double inVertices[]) {
    // Without per-vertex colours the record's colour list stays empty; the current draw colour is
    // not stored for shapes.
    recordShape(SpyShapeDraw::quads, inNumQuads, inNumQuads * 4, inVertices, nullptr);
}

void drawQuads(int inNumQuads, double inVertices[], float inVertexColors[]) {
    recordShape(SpyShapeDraw::quads, inNumQuads, inNumQuads * 4, inVertices, inVertexColors);
}

static SpyShapeDraw::Kind triangleKind(char inStrip, char inFan) {
    // If both flags are set, strip wins.
    return inStrip ? SpyShapeDraw::strip : (inFan ? SpyShapeDraw::fan : SpyShapeDraw::triangles);
}

void drawTriangles(int inNum, double inVertices[], char inStrip, char inFan) {
    // In a strip or fan each triangle after the first adds one point, so 3 triangles take 5
    // points, against 9 when separate.
    int vertices = (inStrip || inFan) ? inNum + 2 : inNum * 3;
    recordShape(triangleKind(inStrip, inFan), inNum, vertices, inVertices, nullptr);
}

void drawTrianglesColor(int inNum, double inVertices[], float inVertexColors[], char inStrip,
                        char inFan) {
    int vertices = (inStrip || inFan) ? inNum + 2 : inNum * 3;
    recordShape(triangleKind(inStrip, inFan), inNum, vertices, inVertices, inVertexColors);
}

// Scissor and stencil calls do nothing, so shapes drawn under them are recorded whole, unclipped.
void enableScissor(double, double, double, double) {}
void disableScissor() {}
void startAddingToStencil(char, char) {}
void startDrawingThroughStencil(char) {}
void stopStencil() {}
void disableStencil() {}
