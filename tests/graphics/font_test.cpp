// Font metrics, alignment and glyph extraction, observed through a
// recording drawing build.
#include <math.h>

#include <memory>

#include "graphicsTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "recordingDraw.h"

namespace {

const int kCellW = 8;
const int kCellH = 4;
const double kS = 1.0 / 16;  // world units per glyph pixel at scale 1

// A 16 x 16 grid of 8 x 4 cells on black.
class FontTest : public ScratchDirTest {
  protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        mImage.reset(new Image(16 * kCellW, 16 * kCellH, 3));
        // 'A': ink in columns 2..5 of its cell.
        ink('A', 2, 1);
        ink('A', 5, 2);
        ink('A', 3, 0, 0.8, 0.1);
        // 'B': columns 3..7, so its ink reaches the cell's last column.
        ink('B', 3, 3);
        ink('B', 7, 0);
        // A byte above 127 lives in the lower half of the grid.
        ink(200, 0, 0);
        ASSERT_TRUE(writeTGAFile("graphics/testFont.tga", mImage.get()));
        clearRecordedDraws();
    }

    void ink(int inC, int inX, int inY, double inRed = 1.0, double inGreen = 0.5) {
        int x = (inC % 16) * kCellW + inX;
        int y = (inC / 16) * kCellH + inY;
        int i = y * mImage->getWidth() + x;
        mImage->getChannel(0)[i] = inRed;
        mImage->getChannel(1)[i] = inGreen;
        mImage->getChannel(2)[i] = 0.25;
    }

    // World x where a drawn glyph's cell starts.
    static double cellLeft(const RecordedDraw &inDraw) {
        return inDraw.center.x - inDraw.spriteInfo->width * inDraw.zoom / 2;
    }

    std::unique_ptr<Image> mImage;
};

TEST_F(FontTest, ProportionalMetricsFollowTheInk) {
    Font font("testFont.tga", 1, 3, false);
    EXPECT_DOUBLE_EQ(font.measureString(""), 0);
    EXPECT_DOUBLE_EQ(font.measureString("A"), 4 * kS);
    EXPECT_DOUBLE_EQ(font.measureString("AB"), (4 + 1 + 5) * kS);
    EXPECT_DOUBLE_EQ(font.measureString(" "), 3 * kS);
    // An empty cell advances by the whole cell.
    EXPECT_DOUBLE_EQ(font.measureString("E"), kCellW * kS);
    EXPECT_DOUBLE_EQ(font.measureString("\xC8"), 1 * kS);
    EXPECT_DOUBLE_EQ(font.getFontHeight(), kS * kCellH / 2);

    Font big("testFont.tga", 1, 3, false, 2.0);
    EXPECT_DOUBLE_EQ(big.measureString("AB"), 2 * (4 + 1 + 5) * kS);
}

TEST_F(FontTest, FixedFontsAdvanceByTheBlockButSpacesByTheSpaceWidth) {
    Font cellWide("testFont.tga", 1, 3, true);
    EXPECT_DOUBLE_EQ(cellWide.measureString("AB"), (8 + 1 + 8) * kS);
    EXPECT_DOUBLE_EQ(cellWide.measureString("A A"), (8 + 1 + 3 + 1 + 8) * kS);
    Font five("testFont.tga", 1, 3, true, 1.0, 5);
    EXPECT_DOUBLE_EQ(five.measureString("EA"), (5 + 1 + 5) * kS);
    // Fixed glyphs are not shifted by their ink offset.
    five.drawString("A", {0, 0}, alignLeft);
    ASSERT_EQ(recordedSpriteDraws.size(), 1u);
    EXPECT_DOUBLE_EQ(cellLeft(recordedSpriteDraws[0]), 0);
}

TEST_F(FontTest, RightAlignedInkEndsAtThePosition) {
    Font font("testFont.tga", 1, 3, false);
    double end = font.drawString("AB", {10, 5}, alignRight);
    ASSERT_EQ(recordedSpriteDraws.size(), 2u);
    const RecordedDraw &last = recordedSpriteDraws[1];
    // 'B' has ink in its last column: the cell's right edge is the ink's end.
    EXPECT_DOUBLE_EQ(cellLeft(last) + kCellW * kS, 10);
    // The returned x is the pen, which runs half a cell ahead of the ink.
    EXPECT_DOUBLE_EQ(end, 10 + kCellW / 2 * kS);
    EXPECT_DOUBLE_EQ(last.zoom, kS);
    // The line is lifted by a quarter cell.
    EXPECT_DOUBLE_EQ(last.center.y, 5 + kS * kCellH / 4);
}

TEST_F(FontTest, CenteredInkSpansTheMeasuredWidthAroundThePosition) {
    Font font("testFont.tga", 1, 3, false);
    font.drawString("AB", {-2, 0}, alignCenter);
    ASSERT_EQ(recordedSpriteDraws.size(), 2u);
    double width = font.measureString("AB");
    double inkStart = cellLeft(recordedSpriteDraws[0]) + 2 * kS;
    double inkEnd = cellLeft(recordedSpriteDraws[1]) + 8 * kS;
    EXPECT_DOUBLE_EQ(inkStart, -2 - width / 2);
    EXPECT_DOUBLE_EQ(inkEnd, -2 + width / 2);
    // One glyph pixel of spacing between A's ink and B's.
    EXPECT_DOUBLE_EQ(
        cellLeft(recordedSpriteDraws[1]) + 3 * kS - (cellLeft(recordedSpriteDraws[0]) + 6 * kS),
        1 * kS);
}

TEST_F(FontTest, LeftAlignedInkStartsAtThePositionAndSkipsEmptyCells) {
    Font font("testFont.tga", 1, 3, false);
    double end = font.drawString("A E\xC8", {1, 0}, alignLeft);
    // Space and the empty 'E' draw nothing; the high byte draws its glyph.
    ASSERT_EQ(recordedSpriteDraws.size(), 2u);
    EXPECT_DOUBLE_EQ(cellLeft(recordedSpriteDraws[0]) + 2 * kS, 1);
    // Advances 4, 3, 8 and 1 with one pixel between; the high byte's ink
    // is in its first column.
    EXPECT_DOUBLE_EQ(cellLeft(recordedSpriteDraws[1]), 1 + (4 + 1 + 3 + 1 + 8 + 1) * kS);
    EXPECT_DOUBLE_EQ(end, 1 + kCellW / 2 * kS + (4 + 1 + 3 + 1 + 8 + 1 + 1) * kS);
}

TEST_F(FontTest, GlyphSpritesAreGreyByRedWithTheBackgroundTransparent) {
    int before = recordedLiveSprites;
    {
        Font font("testFont.tga", 1, 3, false);
        // Only the three inked cells have sprites.
        EXPECT_EQ(recordedLiveSprites - before, 3);
        font.drawString("A", {0, 0}, alignLeft);
        ASSERT_EQ(recordedSpriteDraws.size(), 1u);
        RecordedSprite *a = recordedSpriteDraws[0].spriteInfo;
        ASSERT_EQ(a->width, kCellW);
        ASSERT_EQ(a->height, kCellH);
        // Pixel (3, 0): red 0.8 -> 204 in every colour channel, opaque.
        const unsigned char *p = &a->bytes[(0 * kCellW + 3) * 4];
        EXPECT_EQ(p[0], 204);
        EXPECT_EQ(p[1], 204);
        EXPECT_EQ(p[2], 204);
        EXPECT_EQ(p[3], 255);
        const unsigned char *background = &a->bytes[(3 * kCellW + 7) * 4];
        EXPECT_EQ(background[3], 0);
    }
    EXPECT_EQ(recordedLiveSprites, before);
}

TEST_F(FontTest, MissingFontDrawsNothingAndDoesNotCrash) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Font font("noSuchFont.tga", 1, 4, false);
    Font fixed("noSuchFont.tga", 1, 4, true, 1.0, 5);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    font.drawString("Hello", {0, 0}, alignCenter);
    EXPECT_TRUE(recordedSpriteDraws.empty());
    EXPECT_DOUBLE_EQ(font.getFontHeight(), 0);
    EXPECT_DOUBLE_EQ(font.measureString("a b"), (0 + 1 + 4 + 1 + 0) * kS);
    EXPECT_DOUBLE_EQ(fixed.measureString("12"), (5 + 1 + 5) * kS);
}

TEST(DrawUtilsTest, RectanglesAndCirclesHaveTheRightGeometry) {
    clearRecordedDraws();
    drawRect(1, 2, 3, 5);
    drawSquare({0, 0}, 2);
    initDrawUtils();
    drawCircle({10, -1}, 3);
    drawCircle({0, 0}, 1, Color(1, 0, 0, 1), Color(0, 0, 1, 0.5));
    freeDrawUtils();
    ASSERT_EQ(recordedShapeDraws.size(), 4u);

    EXPECT_EQ(recordedShapeDraws[0].vertices, (std::vector<double>{1, 2, 1, 5, 3, 5, 3, 2}));
    EXPECT_EQ(recordedShapeDraws[1].vertices, (std::vector<double>{-2, -2, -2, 2, 2, 2, 2, -2}));

    const RecordedDraw &circle = recordedShapeDraws[2];
    EXPECT_EQ(circle.kind, RecordedDraw::fan);
    EXPECT_EQ(circle.count, 16);
    ASSERT_EQ(circle.vertices.size(), 36u);
    EXPECT_DOUBLE_EQ(circle.vertices[0], 10);
    EXPECT_DOUBLE_EQ(circle.vertices[1], -1);
    for (int i = 1; i < 18; i++) {
        double dx = circle.vertices[i * 2] - 10;
        double dy = circle.vertices[i * 2 + 1] + 1;
        EXPECT_NEAR(sqrt(dx * dx + dy * dy), 3, 1e-12) << i;
        EXPECT_NEAR(atan2(dy, dx), remainder((i - 1) * M_PI / 8, 2 * M_PI), 1e-9) << i;
    }
    EXPECT_NEAR(circle.vertices[34], circle.vertices[2], 1e-12);

    const RecordedDraw &shaded = recordedShapeDraws[3];
    ASSERT_EQ(shaded.vertexColors.size(), 72u);
    EXPECT_EQ(std::vector<float>(shaded.vertexColors.begin(), shaded.vertexColors.begin() + 4),
              (std::vector<float>{1, 0, 0, 1}));
    for (int i = 1; i < 18; i++) {
        EXPECT_EQ(shaded.vertexColors[i * 4 + 2], 1.0f);
        EXPECT_EQ(shaded.vertexColors[i * 4 + 3], 0.5f);
    }
}

}  // namespace

// The shipped font sheets against the font code: every line is lifted by a
// quarter cell and half a cell is the font's height, from which buttons (2
// font heights high) and text fields (the fixed "W" plus two quarter-"W"
// borders) are sized.  So the ink belongs in the lower half of each cell;
// ink placed higher draws text above its boxes.
class ShippedFontSheets : public ScratchDirTest {};

TEST_F(ShippedFontSheets, TextSitsCentredOnItsLineAndInsideItsBoxes) {
    struct Sheet {
        const char *file;
        double maxAbove, maxBelow;  // allowed ink extent, in font heights
    } sheets[] = {
        {"font_8_16.tga", 0.75, 0.75},  // inside a text field box
        {"font_4_8.tga", 1.0, 1.0},     // inside a button
    };
    for (const Sheet &sheet : sheets) {
        SCOPED_TRACE(sheet.file);
        std::string command =
            std::string("cp '") + BRICKLORE_DATA_GRAPHICS + "/" + sheet.file + "' graphics/";
        ASSERT_EQ(system(command.c_str()), 0);
        Font font(sheet.file, 1, 4, false, 1.0, 0);
        double height = font.getFontHeight();
        ASSERT_GT(height, 0);
        // Where the ink of each drawn glyph lies, relative to the line.
        auto inkExtent = [&](const char *inText, double *outTop, double *outBottom) {
            clearRecordedDraws();
            font.drawString(inText, {0, 0}, alignLeft);
            *outTop = -1e9;
            *outBottom = 1e9;
            for (const RecordedDraw &d : recordedSpriteDraws) {
                const RecordedSprite *s = d.spriteInfo;
                for (int r = 0; r < s->height; r++) {
                    for (int x = 0; x < s->width; x++) {
                        unsigned char alpha = s->alphaOnly ? s->bytes[r * s->width + x]
                                                           : s->bytes[(r * s->width + x) * 4 + 3];
                        if (alpha == 0) continue;
                        // Row 0 is the top; the sprite is centred on d.center.
                        double top = d.center.y + d.zoom * (s->height / 2.0 - r);
                        *outTop = fmax(*outTop, top);
                        *outBottom = fmin(*outBottom, top - d.zoom);
                    }
                }
            }
        };
        std::string all;
        for (int c = 33; c < 127; c++) all += (char)c;
        double top, bottom;
        inkExtent(all.c_str(), &top, &bottom);
        EXPECT_LE(top, sheet.maxAbove * height + 1e-9);
        EXPECT_GE(bottom, -sheet.maxBelow * height - 1e-9);
        // Capitals sit on the line, not above it.
        inkExtent("HEMN", &top, &bottom);
        EXPECT_LE(fabs((top + bottom) / 2), 0.4 * height);
    }
}
