/*
 * Cuts a glyph sheet into sprites and draws lines of text with them. The constructor does all the
 * image work and fills the per-glyph tables, which the other methods only read. drawString turns
 * the alignment into a left edge, reports the line if an observer is set, then walks a pen along
 * it through drawCharacter. Measuring and drawing both take their steps from getAdvance, so they
 * agree on width. The observer is a single pointer shared by all fonts.
 */
#include "ostrakit/game/Font.h"

#include <string.h>

#include "ostrakit/graphics/RGBAImage.h"

// Glyph pixels to world units at scale 1.
static const double scaleFactor = 1.0 / 16.0;

static Font::DrawObserver drawObserver = nullptr;

void Font::setDrawObserver(DrawObserver inObserver) { drawObserver = inObserver; }

Font::Font(const char *inFileName, int inCharSpacing, int inSpaceWidth, char inFixedWidth,
           double inScaleFactor, int inFixedCharWidth)
    : mScaleFactor(inScaleFactor),
      mCharSpacing(inCharSpacing),
      mSpaceWidth(inSpaceWidth),
      mFixedWidth(inFixedWidth),
      mSpriteWidth(0),
      mSpriteHeight(0),
      mCharBlockWidth(0) {
    // These defaults must be set before the image is read, because a failed read returns early and
    // leaves most of them in place. Bottom row -1 above top row 0 marks a glyph without ink.
    for (int c = 0; c < 256; c++) {
        mInkTopRow[c] = 0;
        mInkBottomRow[c] = -1;
        mSpriteMap[c] = nullptr;
        mCharLeftEdgeOffset[c] = 0;
        mCharWidth[c] = 0;
    }
    mCharBlockWidth = inFixedCharWidth;

    Image *image = readTGAFile(inFileName);
    // The sprite width is still 0 here, so proportional glyphs get no advance, and fixed ones get
    // inFixedCharWidth.
    if (image == nullptr) {
        if (mCharBlockWidth == 0) {
            mCharBlockWidth = mSpriteWidth;
        }
        for (int c = 0; c < 256; c++) {
            mCharWidth[c] = mFixedWidth ? mCharBlockWidth : mSpriteWidth;
        }
        return;
    }

    int width = image->getWidth();
    int height = image->getHeight();
    unsigned char *bytes = RGBAImage::getRGBABytes(image);
    delete image;

    // Background is the top-left pixel's red; glyphs become grey by their red.
    size_t numPixels = (size_t)width * (size_t)height;
    unsigned char backgroundRed = bytes[0];
    bytes[3] = 0;
    for (size_t i = 0; i < numPixels; i++) {
        unsigned char *p = bytes + i * 4;
        if (p[0] == backgroundRed) {
            p[3] = 0;
        }
        p[1] = p[0];
        p[2] = p[0];
    }

    // Division drops any remainder: a 260-pixel-wide sheet has 16-pixel cells and its last 4
    // columns go unused.
    mSpriteWidth = width / 16;
    mSpriteHeight = height / 16;
    if (mCharBlockWidth == 0) {
        mCharBlockWidth = mSpriteWidth;
    }

    size_t cellPixels = (size_t)mSpriteWidth * (size_t)mSpriteHeight;
    unsigned char *cell = new unsigned char[cellPixels * 4 + 1];
    for (int c = 0; c < 256; c++) {
        // The byte value picks the cell row by row: 'A' (65) is in column 1, row 4.
        int cellX = (c % 16) * mSpriteWidth;
        int cellY = (c / 16) * mSpriteHeight;
        bool anyVisible = false;
        // These start values lose to the first ink column found; maxInk stays -1 if there is none.
        int minInk = mSpriteWidth;
        int maxInk = -1;
        for (int y = 0; y < mSpriteHeight; y++) {
            const unsigned char *sourceRow = bytes + ((size_t)(cellY + y) * width + cellX) * 4;
            memcpy(cell + (size_t)y * mSpriteWidth * 4, sourceRow, (size_t)mSpriteWidth * 4);
            for (int x = 0; x < mSpriteWidth; x++) {
                const unsigned char *p = sourceRow + x * 4;
                if (p[3] != 0) {
                    anyVisible = true;
                }
                // Width is taken from non-zero red, so proportional spacing relies on a sheet
                // whose background red is 0.
                if (p[0] != 0) {
                    if (x < minInk) minInk = x;
                    if (x > maxInk) maxInk = x;
                }
                if (p[3] != 0 && c != ' ') {
                    // Rows are scanned from the top, so the first hit fixes the top row and later
                    // hits push the bottom down.
                    if (mInkBottomRow[c] < 0) mInkTopRow[c] = y;
                    mInkBottomRow[c] = y;
                }
            }
        }
        if (anyVisible) {
            mSpriteMap[c] =
                fillSprite(cell, (unsigned int)mSpriteWidth, (unsigned int)mSpriteHeight);
        }
        if (mFixedWidth) {
            mCharLeftEdgeOffset[c] = 0;
            mCharWidth[c] = mCharBlockWidth;
        } else if (!anyVisible || maxInk < 0) {
            mCharLeftEdgeOffset[c] = 0;
            mCharWidth[c] = mSpriteWidth;
        } else {
            // Ink in columns 3 to 9 gives an offset of 3 and a width of 7.
            mCharLeftEdgeOffset[c] = minInk;
            mCharWidth[c] = maxInk - minInk + 1;
        }
    }
    delete[] cell;
    delete[] bytes;
}

Font::~Font() {
    for (int c = 0; c < 256; c++) {
        freeSprite(mSpriteMap[c]);
    }
}

int Font::getAdvance(unsigned char inC) {
    // The space is tested first, so it keeps its own width in fixed-width fonts too.
    if (inC == ' ') {
        return mSpaceWidth;
    }
    if (mFixedWidth) {
        return mCharBlockWidth;
    }
    return mCharWidth[inC];
}

double Font::drawCharacter(unsigned char inC, doublePair inPosition) {
    double s = mScaleFactor * scaleFactor;
    if (inC != ' ') {
        if (!mFixedWidth) {
            // Shifting left by the empty columns puts the ink, not the cell edge, at the pen; an
            // offset of 3 at scale 1 moves the glyph by 3/16.
            inPosition.x -= s * mCharLeftEdgeOffset[inC];
        }
        if (mSpriteMap[inC] != nullptr) {
            drawSprite(mSpriteMap[inC], inPosition, s);
        }
    }
    return s * getAdvance(inC);
}

double Font::measureString(const char *inString) {
    if (inString == nullptr || inString[0] == '\0') {
        return 0;
    }
    double s = mScaleFactor * scaleFactor;
    double width = 0;
    for (const unsigned char *p = (const unsigned char *)inString; *p != '\0'; p++) {
        width += s * getAdvance(*p) + s * mCharSpacing;
    }
    // The loop adds spacing after every character, so the last one is taken off. Advances 5 and 7
    // with spacing 1 give 6 + 8 - 1 = 13 pixels. An empty string returns earlier, or it would come
    // out as minus one spacing.
    return width - s * mCharSpacing;
}

double Font::drawString(const char *inString, doublePair inPosition, TextAlignment inAlign) {
    if (inString == nullptr) {
        return inPosition.x;
    }
    double s = mScaleFactor * scaleFactor;
    double y = inPosition.y + s * mSpriteHeight / 4;
    // Left alignment needs no width for placement, so measuring is left to the observer branch.
    double width = inAlign == alignLeft ? 0 : measureString(inString);
    double left;
    switch (inAlign) {
        case alignCenter:
            left = inPosition.x - width / 2;
            break;
        case alignRight:
            left = inPosition.x - width;
            break;
        default:
            left = inPosition.x;
            break;
    }
    if (drawObserver != nullptr) {
        double right = left + (inAlign == alignLeft ? measureString(inString) : width);
        // A glyph's cell is centred on y; a line of no ink is a sliver.
        int topRow = mSpriteHeight / 2, bottomRow = topRow - 1;
        for (const unsigned char *p = (const unsigned char *)inString; *p != '\0'; p++) {
            if (mInkBottomRow[*p] < mInkTopRow[*p]) continue;
            // Bottom above top means no inked glyph has been met yet, so the first one replaces
            // the sliver instead of widening it.
            if (bottomRow < topRow) {
                topRow = mInkTopRow[*p];
                bottomRow = mInkBottomRow[*p];
            }
            if (mInkTopRow[*p] < topRow) topRow = mInkTopRow[*p];
            if (mInkBottomRow[*p] > bottomRow) bottomRow = mInkBottomRow[*p];
        }
        // Rows count downwards while y grows upwards, hence the subtractions; the + 1 takes in the
        // whole bottom row. With 32 rows at scale 1 and ink in rows 8 to 23, the box runs from y -
        // 0.5 to y + 0.5.
        double cellTop = y + s * mSpriteHeight / 2;
        double top = cellTop - s * topRow;
        double bottom = cellTop - s * (bottomRow + 1);
        drawObserver(this, {inString, inAlign, inPosition, left, right, bottom, top});
    }
    // drawCharacter expects cell centres, so the pen starts half a cell right of the left edge.
    double penX = left + s * mSpriteWidth / 2;
    for (const unsigned char *p = (const unsigned char *)inString; *p != '\0'; p++) {
        double advance = drawCharacter(*p, {penX, y});
        penX += s * mCharSpacing + advance;
    }
    return penX - s * mCharSpacing;
}

// Half the cell height counts as the font height: 32 rows at scale 1 give 1 unit.
double Font::getFontHeight() { return mScaleFactor * scaleFactor * mSpriteHeight / 2; }
