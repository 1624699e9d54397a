// The headless drawing build: sprites keep their size, loading failures are
// real, drawing is safe with any handle.
#include <memory>

#include "graphicsTestSupport.h"
#include "ostrakit/game/gameGraphics.h"

namespace {

TEST_F(ScratchDirTest, HeadlessSpritesKeepTheirSize) {
    // Unequal sides make a swapped width and height show up.
    Image image(12, 7, 3);
    ASSERT_TRUE(writeTGAFile("graphics/s.tga", &image));
    // loadSprite is given the bare name and finds the file in the fixture's "graphics" folder,
    // while loadSpriteBase below takes the path from the working directory.
    SpriteHandle loaded = loadSprite("s.tga", true);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(getSpriteWidth(loaded), 12);
    EXPECT_EQ(getSpriteHeight(loaded), 7);

    SpriteHandle base = loadSpriteBase("graphics/s.tga", false);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(getSpriteWidth(base), 12);

    // Alpha-only data has one byte per pixel, 18 for 6 x 3; the RGBA buffer below has four, 40 for
    // 2 x 5.
    unsigned char alpha[6 * 3] = {0};
    SpriteHandle alphaOnly = fillSpriteAlphaOnly(alpha, 6, 3);
    EXPECT_EQ(getSpriteWidth(alphaOnly), 6);
    EXPECT_EQ(getSpriteHeight(alphaOnly), 3);

    unsigned char rgba[2 * 5 * 4] = {0};
    SpriteHandle bytes = fillSprite(rgba, 2, 5);
    EXPECT_EQ(getSpriteHeight(bytes), 5);

    drawSprite(loaded, {1, 2}, 0.5);
    drawSpriteAlphaOnly(alphaOnly, {0, 0}, 1);
    freeSprite(loaded);
    freeSprite(base);
    freeSprite(alphaOnly);
    freeSprite(bytes);
}

TEST(HeadlessDrawTest, NullSpritesAreHarmless) {
    // The cast gives the null a type, which selects the overload taking an Image.
    EXPECT_EQ(fillSprite(static_cast<Image *>(nullptr), true), nullptr);
    EXPECT_EQ(getSpriteWidth(nullptr), 0);
    EXPECT_EQ(getSpriteHeight(nullptr), 0);
    drawSprite(nullptr, {0, 0}, 1.0);
    drawSpriteAlphaOnly(nullptr, {0, 0}, 1.0);
    freeSprite(nullptr);
}

}  // namespace
