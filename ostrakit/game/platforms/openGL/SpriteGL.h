// A texture plus the geometry to draw it as one quad; one image pixel is
// one world unit at scale 1.
#ifndef OSTRAKIT_SPRITE_GL_H
#define OSTRAKIT_SPRITE_GL_H

#include <bitset>
#include <vector>

#include "ostrakit/game/doublePair.h"
#include "ostrakit/graphics/Color.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/graphics/openGL/SingleTextureGL.h"

class SpriteGL {
  public:
    // Frames are stacked vertically in the image, pages side by side.
    SpriteGL(Image *inImage, int inNumFrames = 1, int inNumPages = 1);
    SpriteGL(unsigned char *inRGBA, unsigned int inWidth, unsigned int inHeight,
             int inNumFrames = 1, int inNumPages = 1);
    // One alpha byte per pixel.
    SpriteGL(char inAlphaOnly, unsigned char *inA, unsigned int inWidth, unsigned int inHeight,
             int inNumFrames = 1, int inNumPages = 1);
    ~SpriteGL();

    SpriteGL(const SpriteGL &) = delete;
    SpriteGL &operator=(const SpriteGL &) = delete;

    // Rotation, fade and colour are accepted for the interface's sake; the
    // colour always comes from the current GL colour.
    void draw(int inFrame, double inRotation, doublePair inPosition, double inScale,
              char inLinearMagFilter, double inFadeFactor, Color *inColor);

    SingleTextureGL *getTexture() { return mTexture; }
    // Unique to this sprite among all sprites made in the run, so a freed
    // sprite's address reused by a new one still tells them apart.
    unsigned long getSerial() { return mSerial; }
    // A sprite made in place of another (refillSpriteAlphaOnly) belongs to
    // that one's family and knows, for the last few sprites it descends
    // from, the texels that changed since, as tiles of a grid of
    // tileGrid x tileGrid over the sprite (row-major, rows top first).
    static const int tileGrid = 32;
    typedef std::bitset<tileGrid * tileGrid> Tiles;
    struct Ancestor {
        unsigned long serial;
        Tiles tiles;
    };
    unsigned long getFamily() { return mFamily; }
    const std::vector<Ancestor> &getAncestors() { return mAncestors; }
    void descendFrom(SpriteGL *inOld, const Tiles &inChanged);

    int getWidth() { return (int)mTexture->getWidth(); }
    int getHeight() { return (int)mTexture->getHeight(); }

  private:
    void initGeometry(unsigned int inWidth, unsigned int inHeight, int inNumFrames, int inNumPages);

    SingleTextureGL *mTexture;
    unsigned long mSerial;
    unsigned long mFamily;
    std::vector<Ancestor> mAncestors;
    int mNumFrames;
    int mNumPages;
    double mBaseScaleX;
    double mBaseScaleY;
    char mFlipHorizontal;
    double mHorizontalOffset;
    int mCurrentPage;
};

#endif
