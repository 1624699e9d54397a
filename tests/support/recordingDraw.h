// A recording build of the drawing interface for tests of code that draws
// through it (fonts, drawing helpers, the grid, the shell pages).
//
// Sprites keep their size and bytes and, for glyphs of the test font, the
// byte value they show (the test font's ink carries the byte value in its
// red channel), so the tests can read back which text was drawn where, in
// which colour, with the real Font code in between.
#ifndef BRICKLORE_TEST_RECORDING_DRAW_H
#define BRICKLORE_TEST_RECORDING_DRAW_H

#include <string>
#include <vector>

#include "ostrakit/game/gameGraphics.h"

struct RecordedSprite {
    int width;
    int height;
    bool alphaOnly;
    std::vector<unsigned char> bytes;  // RGBA, or one alpha byte per pixel
    int glyph;                         // the byte value of a test-font glyph, or -1
    std::string name;                  // file name for sprites loaded from a file
};

struct RecordedDraw {
    enum Kind { sprite, quads, triangles, strip, fan } kind;
    RecordedSprite *spriteInfo;  // for sprite draws
    doublePair center;
    double zoom;
    float color[4];  // the draw colour at the time of the draw
    int count;       // quads or triangles asked for, for shape draws
    std::vector<double> vertices;
    std::vector<float> vertexColors;
};

// Every draw in order, and the same draws split into sprites and shapes.
extern std::vector<RecordedDraw> recordedDraws;
extern std::vector<RecordedDraw> recordedSpriteDraws;
extern std::vector<RecordedDraw> recordedShapeDraws;
extern int recordedLiveSprites;

// Forgets the draws (not the sprites or the draw colour).
void clearRecordedDraws();

// One line of text as drawn: glyph characters in drawing order (spaces
// draw nothing and do not appear), the glyph centres' y, the colour.
struct DrawnText {
    std::string text;
    double y;
    double firstX;
    double lastX;
    float color[4];
};

// Groups consecutive glyph draws of the same y and colour into lines.  The
// result stays valid until the next call.
const std::vector<DrawnText> &drawnTexts();

// The first drawn line whose text equals inText (spaces removed), or null.
const DrawnText *findText(const std::vector<DrawnText> &inTexts, const std::string &inText);

// Writes "graphics/<inFileName>" in the working directory: a 16 x 16 grid
// of inCellW x inCellH cells in which every printable byte has ink of
// width 1 + c % 4 (or the full cell for "W") whose red value is c.
void writeTestFont(const char *inFileName, int inCellW, int inCellH);

// Writes "graphics/<inFileName>", a w x h picture.
void writeTestPicture(const char *inFileName, int inW, int inH);

#endif
