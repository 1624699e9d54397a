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

    // What drawString tells its observer of each line: the text, where and
    // how it was asked to go, and the box its ink can fill (the measured
    // width, the rows its glyphs ink), in the current view's world units.
    struct DrawnLineInfo {
        const char *text;
        TextAlignment align;
        doublePair position;
        double left, right, bottom, top;
    };
    // For layout checks; null turns it off.
    typedef void (*DrawObserver)(Font *inFont, const DrawnLineInfo &inLine);
    static void setDrawObserver(DrawObserver inObserver);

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
    // Per glyph, the cell rows (top first) between which its ink lies;
    // bottom above top for a glyph without ink.
    int mInkTopRow[256];
    int mInkBottomRow[256];
};

#endif
