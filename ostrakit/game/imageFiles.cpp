// Sprite loading from image files, shared by every build of the drawing
// interface.
#include "ostrakit/game/gameGraphics.h"

// Reads a TGA file into an image, makes a sprite of it with fillSprite and deletes the image,
// which fillSprite leaves with its caller. A failed read gives null. The two loaders differ only
// in the reader they call.
SpriteHandle loadSprite(const char *inTGAFileName, char inTransparentLowerLeftCorner) {
    Image *image = readTGAFile(inTGAFileName);
    if (image == nullptr) {
        return nullptr;
    }
    SpriteHandle sprite = fillSprite(image, inTransparentLowerLeftCorner);
    delete image;
    return sprite;
}

SpriteHandle loadSpriteBase(const char *inTGAFileName, char inTransparentLowerLeftCorner) {
    Image *image = readTGAFileBase(inTGAFileName);
    if (image == nullptr) {
        return nullptr;
    }
    SpriteHandle sprite = fillSprite(image, inTransparentLowerLeftCorner);
    delete image;
    return sprite;
}
