/*
 * Checks pixel arithmetic on small hand-built pictures: doubling, shading through a colour-coded
 * map, and darkening a frame towards its edges. solid() allocates an image, paint() sets single
 * pixels and red() reads results back; pixels are addressed as y * width + x, with row 0 at the
 * top. The tests own their images and delete them at the end. The last two tests go through files
 * instead and watch how a map of the wrong size or an unreadable picture is handled.
 */
#include <gtest/gtest.h>

#include <string>

#include "elementFixture.h"
#include "ostrakit/graphics/Image.h"

namespace {

// An RGB image filled with one colour.
Image *solid(int inW, int inH, double inR, double inG, double inB) {
    // The caller owns the image and must delete it. Colours are stored per channel, so one index
    // addresses red, green and blue in three separate arrays.
    Image *image = new Image(inW, inH, 3, true);
    for (int i = 0; i < inW * inH; i++) {
        image->getChannel(0)[i] = inR;
        image->getChannel(1)[i] = inG;
        image->getChannel(2)[i] = inB;
    }
    return image;
}

void paint(Image *inImage, int inX, int inY, double inR, double inG, double inB) {
    // Coordinates must lie inside the image: (3, 3) in a four-wide picture gives 3 * 4 + 3 = 15,
    // but an x of 4 would land on the next row.
    int i = inY * inImage->getWidth() + inX;
    inImage->getChannel(0)[i] = inR;
    inImage->getChannel(1)[i] = inG;
    inImage->getChannel(2)[i] = inB;
}

double red(Image *inImage, int inX, int inY) {
    return inImage->getChannel(0)[inY * inImage->getWidth() + inX];
}

}  // namespace

TEST(ImageProcessing, DoublingMakesTwoByTwoBlocks) {
    Image *image = solid(2, 1, 0, 0, 0);
    // Pixel (1, 0) must fill columns 2 and 3 of both output rows. Its channels differ, so a mix-up
    // between them shows in the green check.
    paint(image, 1, 0, 1, 0.5, 0.25);
    Image *doubled = doubleImage(image);
    ASSERT_EQ(doubled->getWidth(), 4);
    ASSERT_EQ(doubled->getHeight(), 2);
    for (int y = 0; y < 2; y++) {
        EXPECT_EQ(red(doubled, 0, y), 0);
        EXPECT_EQ(red(doubled, 1, y), 0);
        EXPECT_EQ(red(doubled, 2, y), 1);
        EXPECT_EQ(red(doubled, 3, y), 1);
        EXPECT_EQ(doubled->getChannel(1)[y * 4 + 3], 0.5);
    }
    delete image;
    delete doubled;
}

TEST(ImageProcessing, ShadeMapGradientRunsUpFromBottomAnchorToTopAnchor) {
    // Column 1 holds a gradient from row 5 (anchor) up to row 1 (top anchor);
    // the anchor is doubled (rows 5 and 4) and must start only one gradient.
    // Column 2: an anchor whose gradient crosses a skip pixel at row 3.
    // The lower-left pixel is the transparent colour; column 3 row 3 has it.
    Image *image = solid(4, 6, 1, 1, 1);
    paint(image, 0, 5, 0, 0, 1);
    paint(image, 3, 3, 0, 0, 1);
    // Black carries no mark in the map. Red is an anchor, yellow a top anchor and green a skip
    // pixel.
    Image *map = solid(4, 6, 0, 0, 0);
    paint(map, 1, 5, 1, 0, 0);
    paint(map, 1, 4, 1, 0, 0);
    paint(map, 1, 1, 1, 1, 0);
    paint(map, 2, 5, 1, 0, 0);
    paint(map, 2, 3, 0, 1, 0);
    paint(map, 3, 5, 1, 0, 0);

    ASSERT_TRUE(applyShadeMap(image, map, "map.tga"));

    // Levels start at 0.5 on the lowest anchor row and grow by 0.035 a row: 0.5, 0.535, 0.57,
    // 0.605 for rows 5 to 2. The top anchor's own row keeps full brightness. Had the second red
    // pixel restarted the gradient, row 4 would read 0.5.
    const double expect1[6] = {1, 1, 0.605, 0.57, 0.535, 0.5};
    for (int y = 0; y < 6; y++) {
        EXPECT_NEAR(red(image, 1, y), expect1[y], 1e-9) << "column 1 row " << y;
    }
    // Skip pixel untouched, the level still advances past it; no top anchor
    // so the gradient runs to the top row.
    const double expect2[6] = {0.675, 0.64, 0.605, 1, 0.535, 0.5};
    for (int y = 0; y < 6; y++) {
        EXPECT_NEAR(red(image, 2, y), expect2[y], 1e-9) << "column 2 row " << y;
    }
    // The transparent-coloured pixel keeps its colour; others shade.
    EXPECT_EQ(image->getChannel(2)[3 * 4 + 3], 1);
    // Red is 0 here with or without scaling, so the blue check above is the one that would notice
    // shading.
    EXPECT_EQ(red(image, 3, 3), 0);
    EXPECT_NEAR(red(image, 3, 4), 0.535, 1e-9);
    // Columns without anchors are untouched.
    EXPECT_EQ(red(image, 0, 0), 1);
    delete image;
    delete map;
}

TEST(ImageProcessing, ShadeMapOfAnotherSizeChangesNothing) {
    Image *image = solid(4, 4, 1, 1, 1);
    // Solid red is the anchor colour, so applying even part of this map would darken the image and
    // fail the loop at the end.
    Image *map = solid(4, 8, 1, 0, 0);
    ElementProblemHandler collect = [](const char *inPath, const char *inProblem) {
        reports().problems.push_back(std::string(inPath) + ": " + inProblem);
    };
    reports().clear();
    // The handler outlives this test unless it is reset, so it goes back to null before the
    // checks.
    setElementProblemHandler(collect);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(applyShadeMap(image, map, "some/state/front_shadeMap.tga"));
    std::string printed = testing::internal::GetCapturedStdout();
    setElementProblemHandler(nullptr);

    EXPECT_NE(printed.find("Failed to apply shade map, dimension mismatch"), std::string::npos);
    EXPECT_TRUE(reports().anyProblemContains("some/state/front_shadeMap.tga: shade map size"));
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(image->getChannel(0)[i], 1);
    }
    delete image;
    delete map;
}

TEST(ImageProcessing, GalleryFrameDarkensEdgesToAQuarter) {
    Image *image = solid(64, 64, 1, 1, 1);
    shadeGalleryFrame(image);
    // Index 63 is the top right corner and 64 * 63 the bottom left. The tolerance accepts 0.2 to
    // 0.3 there, while the inner pixels below must stay at 1.
    for (int corner : {0, 63, 64 * 63, 64 * 64 - 1}) {
        EXPECT_NEAR(image->getChannel(0)[corner], 0.25, 0.05) << corner;
    }
    EXPECT_NEAR(red(image, 32, 32), 1.0, 1e-9);
    EXPECT_NEAR(red(image, 20, 40), 1.0, 1e-9);
    // Brightness rises monotonically from the edge inwards.
    for (int x = 1; x < 10; x++) {
        EXPECT_GE(red(image, x, 32), red(image, x - 1, 32));
    }
    delete image;
}

using ElementImages = ElementFixture;

TEST_F(ElementImages, ShadeMapMismatchInAStateNamesTheFile) {
    write.object("shelf", 31, "shelf", {1});
    write.state("shelf", 31, 0, {}, 1);
    folder.write("houseObjects/shelf/0/shelf_shadeMap.tga", makeSolidTGA(16, 8, 0xFF0000));
    testing::internal::CaptureStdout();
    initHouseObjects();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Failed to apply shade map, dimension mismatch"), std::string::npos);
    EXPECT_TRUE(reports().anyProblemContains("houseObjects/shelf/0/shelf_shadeMap.tga"));
    // A map that doesn't fit must not drop the state: its one orientation is still there.
    EXPECT_EQ(getNumOrientations(31, 0), 1);
}

TEST_F(ElementImages, UnreadablePictureGivesNoFrames) {
    folder.write("bad.tga", "not a picture at all");
    int frames = 0;
    // Counting the calls, besides checking the returned 0, shows that no frame is handed over from
    // a file that can't be decoded or is absent.
    auto count = [&frames](int, Image *) { frames++; };
    EXPECT_EQ(readShadeMappedFrames(path("bad.tga").c_str(), nullptr, false, count), 0);
    EXPECT_EQ(readShadeMappedFrames(path("missing.tga").c_str(), nullptr, true, count), 0);
    EXPECT_EQ(frames, 0);
}
