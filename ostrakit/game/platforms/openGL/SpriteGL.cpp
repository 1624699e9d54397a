/*
 * Turns pixels into a texture and draws one cell of it as a textured quad centred on a world
 * position. Each constructor uploads the pixels first and then calls initGeometry, which fixes the
 * cell size and hands out a serial from a counter shared by all sprites. A replacement sprite may
 * then be linked to its predecessor with descendFrom, so that a kept picture of an older sprite
 * can be updated only where texels changed. Drawing leaves texturing enabled and takes its colour
 * from the current GL state.
 */
#include "ostrakit/game/platforms/openGL/SpriteGL.h"

#include <GL/gl.h>

static unsigned long nextSpriteSerial = 1;

SpriteGL::SpriteGL(Image *inImage, int inNumFrames, int inNumPages)
    : mTexture(new SingleTextureGL(inImage)) {
    initGeometry((unsigned int)inImage->getWidth(), (unsigned int)inImage->getHeight(), inNumFrames,
                 inNumPages);
}

SpriteGL::SpriteGL(unsigned char *inRGBA, unsigned int inWidth, unsigned int inHeight,
                   int inNumFrames, int inNumPages)
    : mTexture(new SingleTextureGL(inRGBA, inWidth, inHeight, false)) {
    initGeometry(inWidth, inHeight, inNumFrames, inNumPages);
}

// The leading flag keeps this overload apart from the RGBA one and is passed on to the texture.
SpriteGL::SpriteGL(char inAlphaOnly, unsigned char *inA, unsigned int inWidth,
                   unsigned int inHeight, int inNumFrames, int inNumPages)
    : mTexture(new SingleTextureGL(inA, inWidth, inHeight, inAlphaOnly)) {
    initGeometry(inWidth, inHeight, inNumFrames, inNumPages);
}

SpriteGL::~SpriteGL() { delete mTexture; }

// Counts below 1 become 1, which keeps the divisions valid. A 64 x 96 image with 3 frames and 2
// pages gives a 32 x 32 cell.
void SpriteGL::initGeometry(unsigned int inWidth, unsigned int inHeight, int inNumFrames,
                            int inNumPages) {
    mSerial = nextSpriteSerial++;
    // A new sprite is a family of its own until descendFrom puts it in another's.
    mFamily = mSerial;
    mNumFrames = inNumFrames < 1 ? 1 : inNumFrames;
    mNumPages = inNumPages < 1 ? 1 : inNumPages;
    mBaseScaleX = (double)inWidth / mNumPages;
    mBaseScaleY = (double)inHeight / mNumFrames;
    mFlipHorizontal = false;
    mHorizontalOffset = 0;
    mCurrentPage = 0;
}

// Reads inOld, so call it before that sprite is freed. Tiles accumulate: if sprite 7 changed A
// since 5, and 9 changed B since 7, then 9 holds 7 with B and 5 with A|B.
void SpriteGL::descendFrom(SpriteGL *inOld, const Tiles &inChanged) {
    // Enough for a kept copy some frames old; older ones draw the whole sprite.
    const size_t kept = 8;
    mFamily = inOld->mFamily;
    mAncestors.clear();
    mAncestors.push_back({inOld->mSerial, inChanged});
    for (const Ancestor &a : inOld->mAncestors) {
        // The list runs from newest to oldest, so the cut drops the oldest.
        if (mAncestors.size() == kept) break;
        mAncestors.push_back({a.serial, a.tiles | inChanged});
    }
}

void SpriteGL::draw(int inFrame, double inRotation, doublePair inPosition, double inScale,
                    char inLinearMagFilter, double inFadeFactor, Color *inColor) {
    (void)inRotation;
    (void)inFadeFactor;
    (void)inColor;
    if (inFrame < 0 || inFrame >= mNumFrames) {
        inFrame = 0;
    }
    double xRadius = mBaseScaleX * inScale / 2;
    double yRadius = mBaseScaleY * inScale / 2;
    double xOffset = mHorizontalOffset * inScale;
    // A negative radius swaps the left and right corners while the texture coordinates stay put,
    // which mirrors the picture.
    if (mFlipHorizontal) {
        xRadius = -xRadius;
    }
    double x = inPosition.x + xOffset;
    double y = inPosition.y;

    // Texturing stays on after the quad: turning it off and on around every
    // sprite made each sprite a state change and a draw of its own for the
    // driver, even in a run of sprites of one texture.  The untextured draws
    // turn it off.
    mTexture->enable();
    mTexture->setFilters(GL_NEAREST, inLinearMagFilter ? GL_LINEAR : GL_NEAREST);

    // Page 1 of 2 spans u 0.5 to 1; frame 1 of 4 spans v 0.25 to 0.5.
    double uLeft = (double)mCurrentPage / mNumPages;
    double uRight = uLeft + 1.0 / mNumPages;
    double vTop = (double)inFrame / mNumFrames;
    double vBottom = vTop + 1.0 / mNumFrames;

    glBegin(GL_QUADS);
    glTexCoord2d(uLeft, vBottom);
    glVertex2d(x - xRadius, y - yRadius);
    glTexCoord2d(uRight, vBottom);
    glVertex2d(x + xRadius, y - yRadius);
    glTexCoord2d(uRight, vTop);
    glVertex2d(x + xRadius, y + yRadius);
    glTexCoord2d(uLeft, vTop);
    glVertex2d(x - xRadius, y + yRadius);
    glEnd();
}
