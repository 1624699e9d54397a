/*
 * Implements the drawing calls by appending sprites, quads and triangles to recordedDraws, where
 * tests can inspect them. Text makes a round trip: writeTestFont paints a byte value into the red
 * ink of its cell, the RGBA fillSprite reads it back as the sprite's glyph, drawSprite logs it
 * with position and colour, and drawnTexts joins the logged glyphs into lines for findText. The
 * current colour is shared state, copied into a record at the moment of the draw. Records point at
 * their sprites, so drawnTexts must run before the sprites it looks at are freed.
 */
#include "drawRecorder.h"

#include <math.h>
#include <string.h>
#include <sys/stat.h>

#include "ostrakit/graphics/Image.h"

std::vector<RecordedDraw> recordedDraws;
// Sprites made minus sprites freed, so a test can compare the count before and after to see
// whether code released what it loaded. Clearing the draw log does not touch it.
int recordedLiveSprites = 0;

namespace {

// Outlives clearRecordedDraws(), so a colour set before clearing still applies to draws recorded
// afterwards.
float currentColor[4] = {1, 1, 1, 1};

RecordedSprite *makeSprite(int inW, int inH, int inGlyph) {
    RecordedSprite *sprite = new RecordedSprite{inW, inH, inGlyph, ""};
    recordedLiveSprites++;
    return sprite;
}

// inCount times inPerItem is the number of vertices, with two doubles per position and four floats
// per colour. Two quads give 2 * 4 = 8 vertices, so 16 doubles and, if colours are passed, 32
// floats are copied from the caller's arrays.
void recordShape(RecordedDraw::Kind inKind, int inCount, int inPerItem, double inVertices[],
                 float inColors[]) {
    RecordedDraw draw{};
    draw.kind = inKind;
    draw.spriteInfo = nullptr;
    memcpy(draw.color, currentColor, sizeof(currentColor));
    draw.vertices.assign(inVertices, inVertices + inCount * inPerItem * 2);
    if (inColors != nullptr) {
        draw.vertexColors.assign(inColors, inColors + inCount * inPerItem * 4);
    }
    recordedDraws.push_back(draw);
}

}  // namespace

void clearRecordedDraws() { recordedDraws.clear(); }

SpriteHandle fillSprite(Image *inImage, char) {
    if (inImage == nullptr) {
        return nullptr;
    }
    return makeSprite(inImage->getWidth(), inImage->getHeight(), -1);
}

SpriteHandle fillSprite(unsigned char *inRGBA, unsigned int inWidth, unsigned int inHeight) {
    if (inRGBA == nullptr) {
        return nullptr;
    }
    int glyph = -1;
    for (unsigned int i = 0; i < inWidth * inHeight; i++) {
        // The first pixel with both alpha and red above zero decides the glyph, as a test-font
        // letter has one red value throughout its ink. Pixels without such a match leave -1, which
        // drawnTexts does not take for text.
        if (inRGBA[i * 4 + 3] > 0 && inRGBA[i * 4] > 0) {
            glyph = inRGBA[i * 4];
            break;
        }
    }
    return makeSprite((int)inWidth, (int)inHeight, glyph);
}

SpriteHandle fillSpriteAlphaOnly(unsigned char *inA, unsigned int inWidth,
                                 unsigned int inHeight) {
    if (inA == nullptr) {
        return nullptr;
    }
    return makeSprite((int)inWidth, (int)inHeight, -1);
}

void freeSprite(SpriteHandle inSprite) {
    if (inSprite != nullptr) {
        recordedLiveSprites--;
        delete static_cast<RecordedSprite *>(inSprite);
    }
}

int getSpriteWidth(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : static_cast<RecordedSprite *>(inSprite)->width;
}

int getSpriteHeight(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : static_cast<RecordedSprite *>(inSprite)->height;
}

void drawSprite(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    // Leaving null handles out of the log lets readers follow spriteInfo of a sprite draw without
    // a null check.
    if (inSprite == nullptr) {
        return;
    }
    RecordedDraw draw{};
    draw.kind = RecordedDraw::sprite;
    draw.spriteInfo = static_cast<RecordedSprite *>(inSprite);
    draw.center = inCenter;
    draw.zoom = inZoom;
    memcpy(draw.color, currentColor, sizeof(currentColor));
    recordedDraws.push_back(draw);
}

void drawSpriteAlphaOnly(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    drawSprite(inSprite, inCenter, inZoom);
}

void setDrawColor(float inR, float inG, float inB, float inA) {
    currentColor[0] = inR;
    currentColor[1] = inG;
    currentColor[2] = inB;
    currentColor[3] = inA;
}

void setDrawFade(float inA) { currentColor[3] = inA; }
void toggleAdditiveBlend(char) {}
void toggleLinearMagFilter(char) {}

void drawQuads(int inNumQuads, double inVertices[]) {
    recordShape(RecordedDraw::quads, inNumQuads, 4, inVertices, nullptr);
}

void drawQuads(int inNumQuads, double inVertices[], float inVertexColors[]) {
    recordShape(RecordedDraw::quads, inNumQuads, 4, inVertices, inVertexColors);
}

void drawTriangles(int inNumTriangles, double inVertices[], char inStrip, char inFan) {
    // Neighbours in a strip or fan share vertices: 3 triangles need 3 + 2 = 5 there, but 9 when
    // separate.
    int vertices = (inStrip || inFan) ? inNumTriangles + 2 : inNumTriangles * 3;
    recordShape(RecordedDraw::triangles, vertices, 1, inVertices, nullptr);
}

void drawTrianglesColor(int inNumTriangles, double inVertices[], float inVertexColors[],
                        char inStrip, char inFan) {
    int vertices = (inStrip || inFan) ? inNumTriangles + 2 : inNumTriangles * 3;
    recordShape(RecordedDraw::triangles, vertices, 1, inVertices, inVertexColors);
}

// Clipping and stencils have no effect, so draws that a screen would cut off are still recorded.
void enableScissor(double, double, double, double) {}
void disableScissor() {}
void startAddingToStencil(char, char) {}
void startDrawingThroughStencil(char) {}
void stopStencil() {}
void disableStencil() {}

const std::vector<DrawnText> &drawnTexts() {
    static std::vector<DrawnText> texts;
    texts.clear();
    bool open = false;
    for (const RecordedDraw &draw : recordedDraws) {
        // The kind is tested first because spriteInfo is null for quads and triangles. Such a
        // draw, or a sprite that is no glyph, ends the open line.
        bool glyph = draw.kind == RecordedDraw::sprite && draw.spriteInfo->glyph > 0;
        if (!glyph) {
            open = false;
            continue;
        }
        if (open) {
            DrawnText &last = texts.back();
            // A glyph joins the open line when it has the same height, a bitwise equal colour and
            // a greater x than the glyph before. Glyphs at x 1, 2 and 1 again give two lines,
            // which keeps texts drawn over each other apart.
            if (fabs(last.y - draw.center.y) < 1e-9 && memcmp(last.color, draw.color,
                                                              sizeof(draw.color)) == 0 &&
                draw.center.x > last.lastX) {
                last.text.push_back((char)draw.spriteInfo->glyph);
                last.lastX = draw.center.x;
                continue;
            }
        }
        DrawnText text;
        text.text = std::string(1, (char)draw.spriteInfo->glyph);
        text.y = draw.center.y;
        text.firstX = draw.center.x;
        text.lastX = draw.center.x;
        memcpy(text.color, draw.color, sizeof(draw.color));
        texts.push_back(text);
        open = true;
    }
    return texts;
}

// The result points into inTexts. When that is the vector from drawnTexts(), the next call to
// drawnTexts() invalidates it.
const DrawnText *findText(const std::vector<DrawnText> &inTexts, const std::string &inText) {
    std::string wanted;
    for (char c : inText) {
        if (c != ' ') {
            wanted.push_back(c);
        }
    }
    for (const DrawnText &text : inTexts) {
        if (text.text == wanted) {
            return &text;
        }
    }
    return nullptr;
}

void writeTestFont(const char *inFileName, int inCellW, int inCellH) {
    mkdir("graphics", 0755);
    Image image(inCellW * 16, inCellH * 16, 3, true);
    double *red = image.getChannel(0);
    double *green = image.getChannel(1);
    double *blue = image.getChannel(2);
    int width = inCellW * 16;
    for (int c = 33; c < 127; c++) {
        int inkWidth = (c == 'W') ? inCellW : 1 + c % 4;
        // "A" is 65, so it sits in column 1 of row 4 with ink 1 + 65 % 4 = 2 pixels wide.
        int cellX = (c % 16) * inCellW;
        int cellY = (c / 16) * inCellH;
        for (int y = inCellH / 4; y < inCellH * 3 / 4; y++) {
            for (int x = 0; x < inkWidth && x < inCellW; x++) {
                int index = (cellY + y) * width + cellX + x;
                // The extra quarter keeps the byte intact whether a later scaling by 255 truncates
                // or rounds: 65.25 becomes 65 either way.
                red[index] = (c + 0.25) / 255.0;
                green[index] = 1;
                blue[index] = 1;
            }
        }
    }
    writeTGAFile((std::string("graphics/") + inFileName).c_str(), &image);
}

void writeTestPicture(const char *inFileName, int inW, int inH) {
    mkdir("graphics", 0755);
    Image image(inW, inH, 3, true);
    for (int i = 0; i < inW * inH; i++) {
        image.getChannel(0)[i] = 1;
    }
    writeTGAFile((std::string("graphics/") + inFileName).c_str(), &image);
}
