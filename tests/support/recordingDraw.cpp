#include "recordingDraw.h"

#include <math.h>
#include <stddef.h>
#include <string.h>
#include <sys/stat.h>

#include "ostrakit/graphics/Image.h"
#include "ostrakit/graphics/RGBAImage.h"

std::vector<RecordedDraw> recordedDraws;
std::vector<RecordedDraw> recordedSpriteDraws;
std::vector<RecordedDraw> recordedShapeDraws;
// Goes up in makeSprite and down in freeSprite, so a test can compare it before and after to see
// whether sprites were released.
int recordedLiveSprites = 0;

namespace {

// Copied into each draw as it is recorded, so a later colour change leaves earlier records as they
// were.
float currentColor[4] = {1, 1, 1, 1};

SpriteHandle makeSprite(const unsigned char *inBytes, unsigned int inWidth, unsigned int inHeight,
                        bool inAlphaOnly, int inGlyph) {
    RecordedSprite *sprite = new RecordedSprite;
    sprite->width = (int)inWidth;
    sprite->height = (int)inHeight;
    sprite->alphaOnly = inAlphaOnly;
    size_t length = (size_t)inWidth * inHeight * (inAlphaOnly ? 1 : 4);
    sprite->bytes.assign(inBytes, inBytes + length);
    sprite->glyph = inGlyph;
    recordedLiveSprites++;
    return sprite;
}

void record(const RecordedDraw &inDraw) {
    recordedDraws.push_back(inDraw);
    if (inDraw.kind == RecordedDraw::sprite) {
        recordedSpriteDraws.push_back(inDraw);
    } else {
        recordedShapeDraws.push_back(inDraw);
    }
}

// A null sprite leaves no record, so a draw of a picture that failed to load does not show up in
// the lists.
void recordSprite(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    if (inSprite == nullptr) {
        return;
    }
    RecordedDraw draw{};
    draw.kind = RecordedDraw::sprite;
    draw.spriteInfo = static_cast<RecordedSprite *>(inSprite);
    draw.center = inCenter;
    draw.zoom = inZoom;
    memcpy(draw.color, currentColor, sizeof(currentColor));
    record(draw);
}

// inCount is what the caller asked for, inVertices the number of points behind it: one quad has 4
// points, hence 8 coordinates and, if coloured, 16 colour floats. Without colours vertexColors
// stays empty.
void recordShape(RecordedDraw::Kind inKind, int inCount, int inVertices, const double *inV,
                 const float *inC) {
    RecordedDraw draw{};
    draw.kind = inKind;
    draw.spriteInfo = nullptr;
    draw.count = inCount;
    memcpy(draw.color, currentColor, sizeof(currentColor));
    draw.vertices.assign(inV, inV + inVertices * 2);
    if (inC != nullptr) {
        draw.vertexColors.assign(inC, inC + inVertices * 4);
    }
    record(draw);
}

// Strip wins when both flags are set.
RecordedDraw::Kind triangleKind(char inStrip, char inFan) {
    return inStrip ? RecordedDraw::strip : (inFan ? RecordedDraw::fan : RecordedDraw::triangles);
}

// In a strip or fan each triangle after the first adds one point: 3 triangles need 5 points there,
// but 9 when separate.
int triangleVertices(int inNum, char inStrip, char inFan) {
    return (inStrip || inFan) ? inNum + 2 : inNum * 3;
}

}  // namespace

void clearRecordedDraws() {
    recordedDraws.clear();
    recordedSpriteDraws.clear();
    recordedShapeDraws.clear();
}

// Pictures are never glyphs: only the font cuts its sheet into RGBA sprites.
SpriteHandle fillSprite(Image *inImage, char inTransparentLowerLeftCorner) {
    if (inImage == nullptr) {
        return nullptr;
    }
    Image *source = inImage;
    // Only a three-channel image gets a generated alpha channel. That image is a new one owned
    // here, which is why it is deleted below when source differs from inImage.
    if (inTransparentLowerLeftCorner && inImage->getNumChannels() == 3) {
        source = inImage->generateAlphaChannel();
    }
    unsigned char *bytes = RGBAImage::getRGBABytes(source);
    SpriteHandle sprite = makeSprite(bytes, (unsigned int)source->getWidth(),
                                     (unsigned int)source->getHeight(), false, -1);
    delete[] bytes;
    if (source != inImage) {
        delete source;
    }
    return sprite;
}

// Takes the glyph value from the red byte of the first pixel that has both alpha and red above 0.
// Ink for "A" gives 65; a cell without such a pixel, like the space, stays at -1 and is no glyph.
SpriteHandle fillSprite(unsigned char *inRGBA, unsigned int inWidth, unsigned int inHeight) {
    if (inRGBA == nullptr) {
        return nullptr;
    }
    int glyph = -1;
    for (unsigned int i = 0; i < inWidth * inHeight; i++) {
        if (inRGBA[i * 4 + 3] > 0 && inRGBA[i * 4] > 0) {
            glyph = inRGBA[i * 4];
            break;
        }
    }
    return makeSprite(inRGBA, inWidth, inHeight, false, glyph);
}

SpriteHandle fillSpriteAlphaOnly(unsigned char *inA, unsigned int inWidth, unsigned int inHeight) {
    return inA == nullptr ? nullptr : makeSprite(inA, inWidth, inHeight, true, -1);
}

void freeSprite(SpriteHandle inSprite) {
    if (inSprite != nullptr) {
        recordedLiveSprites--;
        delete static_cast<RecordedSprite *>(inSprite);
    }
}

SpriteHandle refillSpriteAlphaOnly(SpriteHandle inOld, unsigned char *inA, unsigned int inWidth,
                                   unsigned int inHeight) {
    freeSprite(inOld);
    return fillSpriteAlphaOnly(inA, inWidth, inHeight);
}

int getSpriteWidth(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : static_cast<RecordedSprite *>(inSprite)->width;
}

int getSpriteHeight(SpriteHandle inSprite) {
    return inSprite == nullptr ? 0 : static_cast<RecordedSprite *>(inSprite)->height;
}

void drawSprite(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    recordSprite(inSprite, inCenter, inZoom);
}

// Recorded like any other sprite draw; the sprite's alphaOnly flag tells the two apart.
void drawSpriteAlphaOnly(SpriteHandle inSprite, doublePair inCenter, double inZoom) {
    recordSprite(inSprite, inCenter, inZoom);
}

void setDrawColor(float inR, float inG, float inB, float inA) {
    currentColor[0] = inR;
    currentColor[1] = inG;
    currentColor[2] = inB;
    currentColor[3] = inA;
}

// Changes alpha alone. Since drawnTexts compares all four components, a new fade also starts a new
// line of text.
void setDrawFade(float inA) { currentColor[3] = inA; }
void toggleAdditiveBlend(char) {}
void toggleLinearMagFilter(char) {}

void drawQuads(int inNumQuads, double inVertices[]) {
    recordShape(RecordedDraw::quads, inNumQuads, inNumQuads * 4, inVertices, nullptr);
}

void drawQuads(int inNumQuads, double inVertices[], float inVertexColors[]) {
    recordShape(RecordedDraw::quads, inNumQuads, inNumQuads * 4, inVertices, inVertexColors);
}

void drawTriangles(int inNum, double inVertices[], char inStrip, char inFan) {
    recordShape(triangleKind(inStrip, inFan), inNum, triangleVertices(inNum, inStrip, inFan),
                inVertices, nullptr);
}

void drawTrianglesColor(int inNum, double inVertices[], float inVertexColors[], char inStrip,
                        char inFan) {
    recordShape(triangleKind(inStrip, inFan), inNum, triangleVertices(inNum, inStrip, inFan),
                inVertices, inVertexColors);
}

// Clipping and stencils have no effect here, so draws they would hide on screen are still
// recorded.
void enableScissor(double, double, double, double) {}
void disableScissor() {}
void startAddingToStencil(char, char) {}
void startDrawingThroughStencil(char) {}
void stopStencil() {}
void disableStencil() {}

// Copies would hide draws from the record: callers draw every time.
char canCopyScreenRegions() { return false; }
KeptRegionHandle newKeptRegion() { return nullptr; }
void freeKeptRegion(KeptRegionHandle) {}
void beginKeptRegion(KeptRegionHandle, double, double, double, double) {}
void endKeptRegion() {}
void drawingViewChanged() {}
ScreenCopyHandle copyScreenRegion(double, double, double, double) { return nullptr; }
void drawScreenCopy(ScreenCopyHandle) {}
void freeScreenCopy(ScreenCopyHandle) {}

const std::vector<DrawnText> &drawnTexts() {
    static std::vector<DrawnText> texts;
    texts.clear();
    bool open = false;
    for (const RecordedDraw &draw : recordedDraws) {
        bool glyph = draw.kind == RecordedDraw::sprite && draw.spriteInfo->glyph > 0;
        if (!glyph) {
            open = false;
            continue;
        }
        if (open) {
            DrawnText &last = texts.back();
            if (fabs(last.y - draw.center.y) < 1e-9 &&
                memcmp(last.color, draw.color, sizeof(draw.color)) == 0 &&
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

// Spaces are dropped from the wanted text because they leave no glyph: "A B" is looked up as "AB".
// The match must be the whole line, and the pointer leads into inTexts, so it lasts no longer than
// that vector.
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
    // The result is ignored, so a folder that already exists is fine.
    mkdir("graphics", 0755);
    Image image(inCellW * 16, inCellH * 16, 3, true);
    double *red = image.getChannel(0);
    double *green = image.getChannel(1);
    double *blue = image.getChannel(2);
    int width = inCellW * 16;
    for (int c = 33; c < 127; c++) {
        // Differing widths let tests notice spacing: "A" is 65, so its ink is 1 + 65 % 4 = 2
        // pixels wide.
        int inkWidth = (c == 'W') ? inCellW : 1 + c % 4;
        // The byte value picks the cell: 65 lands in column 1, row 4.
        int cellX = (c % 16) * inCellW;
        int cellY = (c / 16) * inCellH;
        for (int y = inCellH / 4; y < inCellH * 3 / 4; y++) {
            for (int x = 0; x < inkWidth && x < inCellW; x++) {
                int index = (cellY + y) * width + cellX + x;
                // The extra quarter keeps the value clear of the byte boundary: 65.25 becomes 65
                // whether it is truncated or rounded.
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
