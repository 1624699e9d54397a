// A recording build of the drawing interface for the shell tests.
//
// Sprites remember their size and, for glyphs of the test font, the byte
// value they show (the test font's ink carries the byte value in its red
// channel), so the tests can read back which text was drawn where, in
// which colour, with the real Font code in between.
#ifndef BRICKLORE_TEST_DRAW_RECORDER_H
#define BRICKLORE_TEST_DRAW_RECORDER_H

#include <string>
#include <vector>

#include "ostrakit/game/gameGraphics.h"

struct RecordedSprite {
    int width;
    int height;
    int glyph;  // the byte value of a test-font glyph, or -1
    std::string name;  // file name for sprites loaded from a file
};

struct RecordedDraw {
    enum Kind { sprite, quads, triangles } kind;
    RecordedSprite *spriteInfo;  // for sprite draws
    doublePair center;
    double zoom;
    float color[4];
    std::vector<double> vertices;
    std::vector<float> vertexColors;
};

extern std::vector<RecordedDraw> recordedDraws;
extern int recordedLiveSprites;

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
