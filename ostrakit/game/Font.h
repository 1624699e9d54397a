// Bitmap fonts: one TGA image holds all 256 byte values as a 16 x 16 grid
// of glyph cells; each glyph becomes its own sprite.  Strings are drawn on
// one line, proportionally or with a fixed advance, in the draw colour.
#ifndef OSTRAKIT_FONT_H
#define OSTRAKIT_FONT_H

#include "ostrakit/game/doublePair.h"
#include "ostrakit/game/gameGraphics.h"

enum TextAlignment { alignCenter = 0, alignRight = 1, alignLeft = 2 };

class Font {
  public:
    // inFileName is read from the "graphics" folder.  A font whose image
    // cannot be read has no glyphs: nothing is drawn, spaces still advance
    // by the space width and fixed fonts by their fixed character width.
    Font(const char *inFileName, int inCharSpacing, int inSpaceWidth, char inFixedWidth,
         double inScaleFactor = 1.0, int inFixedCharWidth = 0);
    ~Font();

    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    // Draws one line; returns the x just past the last glyph's advance.
    double drawString(const char *inString, doublePair inPosition,
                      TextAlignment inAlign = alignCenter);

    // Draws one glyph whose cell centre (before the left-edge shift) is
    // inPosition; returns its advance without spacing.
    double drawCharacter(unsigned char inC, doublePair inPosition);

    // The drawn width of the line in world units.
    double measureString(const char *inString);

    double getFontHeight();

  private:
    int getAdvance(unsigned char inC);

    double mScaleFactor;
    int mCharSpacing;
    int mSpaceWidth;
    char mFixedWidth;
    int mSpriteWidth;
    int mSpriteHeight;
    int mCharBlockWidth;
    SpriteHandle mSpriteMap[256];
    int mCharLeftEdgeOffset[256];
    int mCharWidth[256];
};

#endif
