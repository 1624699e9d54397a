// The drawing interface without a window: nothing is drawn, and a sprite is
// a small record of its size so that layout code and failures behave as in
// the real build.
#include "ostrakit/game/gameGraphics.h"

namespace {

// Each non-null handle made in this build points to one of these. Only the size and kind are kept
// and no pixel is copied, so the caller's image or buffer is not needed after the call.
struct HeadlessSprite {
    int width;
    int height;
    bool alphaOnly;
};

// Allocates with new, and the record lives until freeSprite. The sizes are narrowed to int because
// the getters return int.
SpriteHandle makeSprite(unsigned int inWidth, unsigned int inHeight, bool inAlphaOnly) {
    HeadlessSprite *sprite = new HeadlessSprite;
    sprite->width = (int)inWidth;
    sprite->height = (int)inHeight;
    sprite->alphaOnly = inAlphaOnly;
    return sprite;
}

}  // namespace

SpriteHandle fillSprite(Image *inImage, char inTransparentLowerLeftCorner) {
    (void)inTransparentLowerLeftCorner;
    // A null source gives a null handle, which the getters report as size 0 and freeSprite
    // accepts.
    if (inImage == nullptr) {
        return nullptr;
    }
    return makeSprite((unsigned int)inImage->getWidth(), (unsigned int)inImage->getHeight(), false);
}

SpriteHandle fillSprite(unsigned char *inRGBA, unsigned int inWidth, unsigned int inHeight) {
    if (inRGBA == nullptr) {
        return nullptr;
    }
    return makeSprite(inWidth, inHeight, false);
}

SpriteHandle fillSpriteAlphaOnly(unsigned char *inA, unsigned int inWidth, unsigned int inHeight) {
    if (inA == nullptr) {
        return nullptr;
    }
    return makeSprite(inWidth, inHeight, true);
}

// The cast restores the type that makeSprite allocated, so delete matches its new; deleting null
// does nothing.
void freeSprite(SpriteHandle inSprite) { delete static_cast<HeadlessSprite *>(inSprite); }

// The old handle is invalid afterwards in every case, even when a null inA makes the result null.
// The new size need not match the old one.
SpriteHandle refillSpriteAlphaOnly(SpriteHandle inOld, unsigned char *inA, unsigned int inWidth,
                                   unsigned int inHeight) {
    freeSprite(inOld);
    return fillSpriteAlphaOnly(inA, inWidth, inHeight);
}

int getSpriteWidth(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : static_cast<HeadlessSprite *>(inSprite)->width;
}

int getSpriteHeight(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : static_cast<HeadlessSprite *>(inSprite)->height;
}

// These calls ignore their arguments, so a null handle or array is fine here.
void drawSprite(SpriteHandle, doublePair, double) {}
void drawSpriteAlphaOnly(SpriteHandle, doublePair, double) {}
void setDrawColor(float, float, float, float) {}
void setDrawFade(float) {}
void toggleAdditiveBlend(char) {}
void toggleLinearMagFilter(char) {}
void drawQuads(int, double[]) {}
void drawQuads(int, double[], float[]) {}
void drawTriangles(int, double[], char, char) {}
void drawTrianglesColor(int, double[], float[], char, char) {}
void enableScissor(double, double, double, double) {}
void disableScissor() {}
void startAddingToStencil(char, char) {}
void startDrawingThroughStencil(char) {}
void stopStencil() {}
void disableStencil() {}

// Nothing is drawn, so nothing can be copied; callers draw every time.
char canCopyScreenRegions() { return false; }
// Null is the only region handle handed out, and the begin and free calls take it without looking
// at it.
KeptRegionHandle newKeptRegion() { return nullptr; }
void freeKeptRegion(KeptRegionHandle) {}
void beginKeptRegion(KeptRegionHandle, double, double, double, double) {}
void endKeptRegion() {}
void drawingViewChanged() {}
ScreenCopyHandle copyScreenRegion(double, double, double, double) { return nullptr; }
void drawScreenCopy(ScreenCopyHandle) {}
void freeScreenCopy(ScreenCopyHandle) {}
