// Image model, RGBA bytes, alpha keying and the two blur filters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphicsTestSupport.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/graphics/RGBAImage.h"
#include "ostrakit/graphics/filters/FastBlurFilter.h"
#include "ostrakit/graphics/filters/FastBoxBlurFilter.h"

namespace {

void fillRGB(Image *inImage, int inIndex, double inR, double inG, double inB) {
    inImage->getChannel(0)[inIndex] = inR;
    inImage->getChannel(1)[inIndex] = inG;
    inImage->getChannel(2)[inIndex] = inB;
}

TEST(ImageTest, AlphaKeyIsTheLowerLeftPixelMatchedExactly) {
    // 3 x 2: the lower-left pixel is index 3.  The four corners all differ,
    // so keying on any other corner (another row or column) shows.
    Image image(3, 2, 3);
    fillRGB(&image, 0, 1.0, 1.0, 1.0);     // top-left
    fillRGB(&image, 1, 0.2, 0.4, 0.6);     // same as key
    fillRGB(&image, 2, 0.2, 0.4, 0.6001);  // top-right, nearly the key
    fillRGB(&image, 3, 0.2, 0.4, 0.6);     // lower-left: the key
    fillRGB(&image, 4, 0.2, 0.4, 0.6);
    fillRGB(&image, 5, 0.0, 0.0, 0.0);  // lower-right
    // The result is a new image that the caller owns; the source keeps its three channels, as the
    // last check shows.
    std::unique_ptr<Image> keyed(image.generateAlphaChannel());
    ASSERT_EQ(keyed->getNumChannels(), 4);
    std::vector<double> alpha(keyed->getChannel(3), keyed->getChannel(3) + 6);
    // Alpha is 0 only where all three channels equal the key. Index 2 differs by 0.0001 in blue
    // alone and stays at 1, so a comparison with a tolerance would fail here.
    EXPECT_EQ(alpha, (std::vector<double>{1, 0, 1, 0, 0, 1}));
    EXPECT_EQ(keyed->getChannel(2)[2], 0.6001);
    EXPECT_EQ(image.getNumChannels(), 3);
}

TEST(ImageTest, SubImageCopiesTheRectangleAndZeroesWhatLiesOutside) {
    Image image(4, 3, 2);
    for (int i = 0; i < 12; i++) {
        image.getChannel(0)[i] = i;
        image.getChannel(1)[i] = 100 + i;
    }
    // Arguments are left, top, width, height. Indices run row by row, so (1, 1) in a width of 4 is
    // 1 * 4 + 1 = 5, and the next row starts at 9.
    std::unique_ptr<Image> inside(image.getSubImage(1, 1, 2, 2));
    EXPECT_EQ(std::vector<double>(inside->getChannel(0), inside->getChannel(0) + 4),
              (std::vector<double>{5, 6, 9, 10}));
    EXPECT_EQ(inside->getChannel(1)[3], 110);

    // Columns -1 to 1 of row 2 give 0, 8, 9; row 3 is below the image and gives three zeros.
    std::unique_ptr<Image> overhang(image.getSubImage(-1, 2, 3, 2));
    EXPECT_EQ(std::vector<double>(overhang->getChannel(0), overhang->getChannel(0) + 6),
              (std::vector<double>{0, 8, 9, 0, 0, 0}));
}

TEST(ImageTest, BogusSizesGiveAnEmptyImage) {
    Image negative(-5, 10, 3);
    EXPECT_EQ(negative.getWidth() * negative.getHeight(), 0);
    // 70000 * 70000 is 4.9 billion, more than a 32-bit int holds, so the pixel count must be
    // checked before it is used as a size.
    Image overflowing(70000, 70000, 1);
    EXPECT_EQ(overflowing.getWidth() * overflowing.getHeight(), 0);
    // Channels count from 0, so 3 is one past the last of three.
    EXPECT_EQ(negative.getChannel(3), nullptr);
}

TEST(ImageTest, ColorReadsAndWritesTheFirstFourChannels) {
    Image image(2, 1, 3);
    // The alpha of 0.1 has no channel to go to and is dropped; reading the pixel back gives 1.0
    // instead.
    image.setColor(1, Color(0.25f, 0.5f, 0.75f, 0.1f));
    Color c = image.getColor(1);
    EXPECT_FLOAT_EQ(c.r, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 0.75f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);  // no alpha channel
    EXPECT_DOUBLE_EQ(image.getChannel(1)[1], 0.5);
    EXPECT_DOUBLE_EQ(image.getChannel(1)[0], 0.0);
}

TEST(RGBAImageTest, BytesAreRoundedAndOpaqueWithoutAlpha) {
    Image rgb(2, 1, 3);
    fillRGB(&rgb, 0, 0.5, 1.0 / 255 * 0.49, 1.5);  // 127.5 -> 128, 0.49 -> 0, clamp
    fillRGB(&rgb, 1, -0.2, 0.999, 0.2);            // clamp, 254.7 -> 255, 51
    RGBAImage rgba(&rgb);
    // The bytes come as a new array in R, G, B, A order, four per pixel, and the caller must free
    // it with delete[].
    std::unique_ptr<unsigned char[]> bytes(rgba.getRGBABytes());
    std::vector<int> got(bytes.get(), bytes.get() + 8);
    EXPECT_EQ(got, (std::vector<int>{128, 0, 255, 255, 0, 255, 51, 255}));
    std::unique_ptr<unsigned char[]> direct(RGBAImage::getRGBABytes(&rgb));
    EXPECT_EQ(std::vector<int>(direct.get(), direct.get() + 8), got);
}

TEST(RGBAImageTest, FilteringLeavesAlphaAlone) {
    RGBAImage image(3, 3);
    for (int c = 0; c < 4; c++) {
        // Index 4 is the only interior pixel of a 3 x 3 plane. With zeros around it, blurring
        // gives 0.9 / 9 = 0.1.
        image.getChannel(c)[4] = 0.9;
    }
    FastBlurFilter blur;
    image.filter(&blur);
    EXPECT_DOUBLE_EQ(image.getChannel(0)[4], 0.1);
    EXPECT_DOUBLE_EQ(image.getChannel(2)[4], 0.1);
    EXPECT_DOUBLE_EQ(image.getChannel(3)[4], 0.9);
}

TEST(BlurTest, FastBlurAveragesInteriorFromTheUnblurredPlane) {
    // 4 x 4 with one 9 at (1, 1): each interior pixel sees it once.
    std::vector<double> plane(16, 0.0);
    plane[1 * 4 + 1] = 9.0;
    plane[0] = 4.0;  // a border pixel, kept, but counted by (1, 1)
    FastBlurFilter blur;
    blur.apply(plane.data(), 4, 4);
    EXPECT_DOUBLE_EQ(plane[0], 4.0);
    EXPECT_DOUBLE_EQ(plane[1 * 4 + 1], 13.0 / 9);
    // The window of (2, 1) covers columns 1 to 3, so it misses the 4 in the corner: 9 / 9 = 1.
    // Reading the already blurred 13 / 9 at (1, 1) would give a smaller value.
    EXPECT_DOUBLE_EQ(plane[1 * 4 + 2], 1.0);
    EXPECT_DOUBLE_EQ(plane[2 * 4 + 1], 1.0);
    EXPECT_DOUBLE_EQ(plane[2 * 4 + 2], 1.0);
    EXPECT_DOUBLE_EQ(plane[1], 0.0);
    EXPECT_DOUBLE_EQ(plane[15], 0.0);
}

TEST(BlurTest, FastBlurOnPlanesWithoutInteriorChangesNothing) {
    for (int w = 1; w <= 3; w++) {
        // Two rows can't hold a 3 x 3 window at any width, so every pixel is border and must stay
        // as it was.
        std::vector<double> plane((size_t)(w * 2), 0.5);
        plane[0] = 1.0;
        std::vector<double> before = plane;
        FastBlurFilter blur;
        blur.apply(plane.data(), w, 2);
        EXPECT_EQ(plane, before) << w;
    }
}

TEST(BlurTest, BoxSubRegionRewritesOnlyListedPixelsFromTheOriginal) {
    // 5 x 3 byte plane.
    std::vector<unsigned char> plane = {
        0, 0, 0, 0, 0, 0, 90, 17, 0, 0, 0, 0, 0, 0, 0,
    };
    int touch[] = {6, 7};
    FastBoxBlurFilter blur;
    blur.applySubRegion(plane.data(), touch, 2, 5, 3);
    // (1, 1): (90 + 17) / 9 = 11; (2, 1) reads the original 90, not 11.
    EXPECT_EQ(plane[6], 11);
    EXPECT_EQ(plane[7], 11);
    // Blurring this pixel would give 17 / 9, stored as 1, so the 0 proves it was skipped.
    EXPECT_EQ(plane[8], 0);  // not listed
}

TEST(BlurTest, BoxSubRegionIgnoresBorderAndOutsideIndices) {
    std::vector<unsigned char> plane(9, 200);
    plane[4] = 2;
    // The one interior index, 4, comes last, so the filter must skip the bad entries and carry on
    // rather than stop at the first.
    int touch[] = {0, 2, 3, 8, -1, 9, 1000, 4};
    FastBoxBlurFilter blur;
    blur.applySubRegion(plane.data(), touch, 8, 3, 3);
    for (int i = 0; i < 9; i++) {
        if (i != 4) {
            EXPECT_EQ(plane[i], 200) << i;
        }
    }
    EXPECT_EQ(plane[4], (8 * 200 + 2) / 9);
}

TEST(ImageTest, SelectionLimitsFiltering) {
    Image image(3, 3, 1);
    Image mask(3, 3, 1);
    image.getChannel(0)[4] = 0.9;
    // The mask value is a blend weight, not an on/off flag: 0.5 * 0.1 + 0.5 * 0.9 = 0.5.
    mask.getChannel(0)[4] = 0.5;
    image.setSelection(&mask);
    FastBlurFilter blur;
    image.filter(&blur, 0);
    // Half the blurred 0.1 and half the original 0.9.
    EXPECT_DOUBLE_EQ(image.getChannel(0)[4], 0.5);
    image.clearSelection();
    EXPECT_EQ(image.getSelection(), nullptr);
}

TEST(ImageTest, SerializedImageReadsBackWhole) {
    Image image(3, 2, 2);
    for (int i = 0; i < 6; i++) {
        // Sevenths and values near 1e-300 don't survive a trip through float, so the exact
        // comparisons below need full doubles in the stream.
        image.getChannel(0)[i] = i / 7.0;
        image.getChannel(1)[i] = -i * 1e-300;
    }
    BytesOutputStream out;
    // Three 4-byte integers (width, height, channels) make 12 bytes, then 6 pixels * 2 channels
    // make 12 doubles of 8 bytes: 108 in all.
    ASSERT_EQ(image.serialize(&out), 12 + 8 * 12);
    // Big-endian width first.
    EXPECT_EQ(Bytes(out.mBytes.begin(), out.mBytes.begin() + 4), (Bytes{0, 0, 0, 3}));

    // Starts with another size and channel count, so reading must replace the shape as well as the
    // values.
    Image back(1, 1, 4);
    BytesInputStream in(out.mBytes);
    ASSERT_EQ(back.deserialize(&in), 12 + 8 * 12);
    ASSERT_EQ(back.getWidth(), 3);
    ASSERT_EQ(back.getHeight(), 2);
    ASSERT_EQ(back.getNumChannels(), 2);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(back.getChannel(0)[i], image.getChannel(0)[i]);
        EXPECT_EQ(back.getChannel(1)[i], image.getChannel(1)[i]);
    }
}

TEST(ImageTest, BadSerializedDataLeavesTheImageAlone) {
    Image image(2, 2, 1);
    image.getChannel(0)[3] = 0.5;
    BytesOutputStream out;
    image.serialize(&out);
    // One byte short of the full 44, so the header is valid and the failure comes only in the last
    // double.
    Bytes shortData(out.mBytes.begin(), out.mBytes.end() - 1);
    Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0, 0, 1};
    // 32767 * 32767 still fits a signed 32-bit int, but times 4 channels it doesn't.
    Bytes huge = {0, 0, 0x7F, 0xFF, 0, 0, 0x7F, 0xFF, 0, 0, 0, 4};
    Bytes manyChannels = {0, 0, 0, 1, 0, 0, 0, 1, 0x10, 0, 0, 0};
    for (const Bytes &bad : {shortData, negative, huge, manyChannels, Bytes{0, 0}}) {
        Image target(1, 1, 3);
        target.getChannel(2)[0] = 0.25;
        BytesInputStream in(bad);
        // Failure is reported as -1, and the old size, channels and pixel values must all survive
        // it, so nothing may be replaced before the data has proved good.
        EXPECT_EQ(target.deserialize(&in), -1);
        EXPECT_EQ(target.getWidth(), 1);
        EXPECT_EQ(target.getNumChannels(), 3);
        EXPECT_EQ(target.getChannel(2)[0], 0.25);
    }
}

}  // namespace
