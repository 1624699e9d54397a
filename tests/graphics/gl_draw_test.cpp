// The OpenGL drawing build, drawn into a real window under Xvfb and read
// back pixel by pixel.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "glTestContext.h"
#include "graphicsTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/game/platforms/openGL/SpriteGL.h"
#include "ostrakit/graphics/openGL/SingleTextureGL.h"

namespace {

// The window shows world x and y from -10 to 30, four pixels per unit.
const int kSize = 160;
const double kWorldMin = -10;
const double kPixelsPerUnit = 4;

class GLWindow : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(openTestWindow(kSize, kSize, &error)) << error;
    }
    void TearDown() override { closeTestWindow(); }
};

const ::testing::Environment *const glWindow = ::testing::AddGlobalTestEnvironment(new GLWindow);

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel &o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream &operator<<(std::ostream &os, const Pixel &p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << ")";
}

class GLDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kWorldMin, kWorldMin + kSize / kPixelsPerUnit, kWorldMin,
                kWorldMin + kSize / kPixelsPerUnit, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        toggleAdditiveBlend(false);
        toggleLinearMagFilter(false);
        disableScissor();
        stopStencil();
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        setDrawColor(1, 1, 1, 1);
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    void TearDown() override { EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR); }

    std::vector<unsigned char> frame() {
        std::vector<unsigned char> bytes((size_t)kSize * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }

    // Window pixel (x, y), origin lower left.
    Pixel pixel(const std::vector<unsigned char> &inFrame, int inX, int inY) {
        const unsigned char *p = &inFrame[((size_t)inY * kSize + inX) * 4];
        return {p[0], p[1], p[2]};
    }

    Pixel pixelAtWorld(double inX, double inY) {
        std::vector<unsigned char> f = frame();
        return pixel(f, (int)((inX - kWorldMin) * kPixelsPerUnit),
                     (int)((inY - kWorldMin) * kPixelsPerUnit));
    }

    // Counts pixels that differ from what inExpected says for them.
    template <class F>
    int mismatches(F inExpected, Pixel *outFirstBad = nullptr) {
        std::vector<unsigned char> f = frame();
        int bad = 0;
        for (int y = 0; y < kSize; y++) {
            for (int x = 0; x < kSize; x++) {
                Pixel want = inExpected(x, y);
                Pixel got = pixel(f, x, y);
                if (abs(want.r - got.r) > 2 || abs(want.g - got.g) > 2 || abs(want.b - got.b) > 2) {
                    if (bad == 0 && outFirstBad != nullptr) {
                        *outFirstBad = got;
                    }
                    bad++;
                }
            }
        }
        return bad;
    }

    static bool inPixelBox(int inX, int inY, int inX0, int inY0, int inX1, int inY1) {
        return inX >= inX0 && inX < inX1 && inY >= inY0 && inY < inY1;
    }

    // World rectangle to pixel box.
    static int px(double inWorld) { return (int)((inWorld - kWorldMin) * kPixelsPerUnit); }

    void fillWorld(double inX0, double inY0, double inX1, double inY1) {
        double v[8] = {inX0, inY0, inX1, inY0, inX1, inY1, inX0, inY1};
        drawQuads(1, v);
    }
};

const Pixel kBlack = {0, 0, 0};
const Pixel kRed = {255, 0, 0};
const Pixel kBlue = {0, 0, 255};
const Pixel kWhite = {255, 255, 255};

// A 64 x 32 picture, red on its top half and blue on the bottom half.
std::unique_ptr<Image> redOverBlue() {
    std::unique_ptr<Image> image(new Image(64, 32, 3));
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 64; x++) {
            image->getChannel(y < 16 ? 0 : 2)[y * 64 + x] = 1.0;
        }
    }
    return image;
}

TEST_F(GLDrawTest, SpriteCoversItsRectangleWithTheTopRowUp) {
    std::unique_ptr<Image> image = redOverBlue();
    SpriteHandle sprite = fillSprite(image.get(), false);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(getSpriteWidth(sprite), 64);
    EXPECT_EQ(getSpriteHeight(sprite), 32);
    drawSprite(sprite, {10, 10}, 0.5);
    // x -6 .. 26 and y 2 .. 18 in world units.
    Pixel bad = kBlack;
    int wrong = mismatches(
        [&](int x, int y) {
            if (!inPixelBox(x, y, px(-6), px(2), px(26), px(18))) {
                return kBlack;
            }
            return y >= px(10) ? kRed : kBlue;
        },
        &bad);
    EXPECT_EQ(wrong, 0) << "first wrong pixel " << bad;
    freeSprite(sprite);
}

TEST_F(GLDrawTest, SpriteIsTintedByTheDrawColor) {
    std::unique_ptr<Image> white(new Image(4, 4, 3));
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i < 16; i++) white->getChannel(c)[i] = 1.0;
    }
    SpriteHandle sprite = fillSprite(white.get(), false);
    setDrawColor(0, 1, 0, 1);
    drawSprite(sprite, {0, 0}, 1.0);
    EXPECT_EQ(pixelAtWorld(0.5, 0.5), (Pixel{0, 255, 0}));
    freeSprite(sprite);
}

TEST_F(GLDrawTest, TransparentLowerLeftCornerHidesExactlyThatColour) {
    // 4 x 4, key colour green in the lower-left pixel and inside the top row;
    // the other corners are red, so keying on another corner shows.
    std::unique_ptr<Image> image(new Image(4, 4, 3));
    for (int i = 0; i < 16; i++) {
        image->getChannel(0)[i] = 1.0;  // red elsewhere
    }
    auto green = [&](int x, int y) {
        image->getChannel(0)[y * 4 + x] = 0;
        image->getChannel(1)[y * 4 + x] = 1.0;
    };
    green(0, 3);
    for (int x = 1; x < 3; x++) green(x, 0);
    SpriteHandle keyed = fillSprite(image.get(), true);
    // Each image pixel becomes 4 x 4 world units: the sprite spans 0..16.
    drawSprite(keyed, {8, 8}, 4.0);
    int wrong = mismatches([&](int x, int y) {
        if (!inPixelBox(x, y, px(0), px(0), px(16), px(16))) return kBlack;
        int imageX = (x - px(0)) / 16;
        int imageY = 3 - (y - px(0)) / 16;
        bool key = (imageY == 0 && imageX >= 1 && imageX <= 2) || (imageX == 0 && imageY == 3);
        return key ? kBlack : kRed;
    });
    EXPECT_EQ(wrong, 0);
    freeSprite(keyed);

    // Without the flag the key colour is drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    SpriteHandle plain = fillSprite(image.get(), false);
    drawSprite(plain, {8, 8}, 4.0);
    EXPECT_EQ(pixelAtWorld(1, 1), (Pixel{0, 255, 0}));
    freeSprite(plain);
}

TEST_F(GLDrawTest, KeyFlagLeavesFourChannelImagesAsTheyAre) {
    // Opaque everywhere, the lower-left pixel included: nothing is keyed.
    std::unique_ptr<Image> image(new Image(2, 2, 4));
    for (int i = 0; i < 4; i++) {
        image->getChannel(1)[i] = 1.0;
        image->getChannel(3)[i] = 1.0;
    }
    image->getChannel(3)[1] = 0.0;  // the file's own transparency stays
    SpriteHandle sprite = fillSprite(image.get(), true);
    drawSprite(sprite, {0, 0}, 4.0);  // spans -4 .. 4
    EXPECT_EQ(pixelAtWorld(-2, -2), (Pixel{0, 255, 0}));
    EXPECT_EQ(pixelAtWorld(-2, 2), (Pixel{0, 255, 0}));
    EXPECT_EQ(pixelAtWorld(2, 2), kBlack);
    freeSprite(sprite);
}

TEST_F(GLDrawTest, LinearMagnificationBlendsNeighboursOnlyWhenOn) {
    unsigned char bytes[2 * 4] = {255, 0, 0, 255, 0, 0, 255, 255};  // red | blue
    SpriteHandle sprite = fillSprite(bytes, 2, 1);
    auto mixedPixels = [&]() {
        std::vector<unsigned char> f = frame();
        int mixed = 0;
        for (int x = 0; x < kSize; x++) {
            Pixel p = pixel(f, x, px(0.5));
            if (p.r > 20 && p.b > 20) mixed++;
        }
        return mixed;
    };
    drawSprite(sprite, {10, 0}, 16.0);  // spans -6 .. 26
    EXPECT_EQ(mixedPixels(), 0);
    glClear(GL_COLOR_BUFFER_BIT);
    toggleLinearMagFilter(true);
    drawSprite(sprite, {10, 0}, 16.0);
    toggleLinearMagFilter(false);
    EXPECT_GT(mixedPixels(), 10);
    freeSprite(sprite);
}

TEST_F(GLDrawTest, AlphaOnlySpriteTakesColourFromTheDrawColour) {
    unsigned char alpha[4] = {255, 128, 0, 255};  // 2 x 2, top row first
    SpriteHandle sprite = fillSpriteAlphaOnly(alpha, 2, 2);
    setDrawColor(1, 0.5, 0, 0.5);
    drawSpriteAlphaOnly(sprite, {0, 0}, 4.0);  // spans -4 .. 4
    // Over black: colour * texture alpha * draw alpha.
    Pixel topLeft = pixelAtWorld(-2, 2);
    Pixel topRight = pixelAtWorld(2, 2);
    Pixel bottomLeft = pixelAtWorld(-2, -2);
    EXPECT_NEAR(topLeft.r, 128, 2);
    EXPECT_NEAR(topLeft.g, 64, 2);
    EXPECT_EQ(topLeft.b, 0);
    EXPECT_NEAR(topRight.r, 64, 2);
    EXPECT_NEAR(topRight.g, 32, 2);
    EXPECT_EQ(bottomLeft, kBlack);
    freeSprite(sprite);

    // The ordinary texture environment is back afterwards.
    std::unique_ptr<Image> image = redOverBlue();
    SpriteHandle rgb = fillSprite(image.get(), false);
    setDrawColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawSprite(rgb, {10, 10}, 0.5);
    EXPECT_EQ(pixelAtWorld(10, 15), kRed);
    freeSprite(rgb);
}

// Sprites leave texturing and the combiner set up for the next sprite;
// whatever comes next must still draw as if each call stood alone.
TEST_F(GLDrawTest, DrawsAfterSpritesAndOutsideStateChangesKeepTheirOwnLook) {
    std::unique_ptr<Image> image = redOverBlue();
    SpriteHandle rgb = fillSprite(image.get(), false);
    unsigned char alpha[4] = {255, 255, 255, 255};
    SpriteHandle mask = fillSpriteAlphaOnly(alpha, 2, 2);

    // An untextured shape right after a sprite is plain draw colour.
    drawSprite(rgb, {10, 10}, 0.5);
    setDrawColor(1, 1, 1, 1);
    fillWorld(-10, -10, 0, 0);
    EXPECT_EQ(pixelAtWorld(-5, -5), kWhite);

    // A plain sprite right after an alpha-only one shows its own colours,
    // and the alpha-only one after it takes the draw colour again.
    setDrawColor(0, 1, 0, 1);
    drawSpriteAlphaOnly(mask, {20, -5}, 2.0);
    setDrawColor(1, 1, 1, 1);
    drawSprite(rgb, {10, 10}, 0.5);
    EXPECT_EQ(pixelAtWorld(20, -5), (Pixel{0, 255, 0}));
    EXPECT_EQ(pixelAtWorld(10, 15), kRed);
    EXPECT_EQ(pixelAtWorld(10, 5), kBlue);
    setDrawColor(0, 0, 1, 1);
    drawSpriteAlphaOnly(mask, {20, 20}, 2.0);
    EXPECT_EQ(pixelAtWorld(20, 20), kBlue);

    // The frame set-up turns texturing off behind the drawing's back.
    glDisable(GL_TEXTURE_2D);
    setDrawColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawSprite(rgb, {10, 10}, 0.5);
    EXPECT_EQ(pixelAtWorld(10, 15), kRed);
    EXPECT_EQ(pixelAtWorld(10, 5), kBlue);

    // The filter switches back and forth per sprite, not per texture.
    toggleLinearMagFilter(true);
    drawSprite(rgb, {10, 10}, 0.5);
    toggleLinearMagFilter(false);
    drawSprite(rgb, {10, 10}, 0.5);
    EXPECT_EQ(pixelAtWorld(10, 10.1), kRed);
    EXPECT_EQ(pixelAtWorld(10, 9.9), kBlue);

    freeSprite(rgb);
    freeSprite(mask);
}

TEST_F(GLDrawTest, FadeKeepsTheColourAndAdditiveBlendAdds) {
    setDrawColor(0.5, 0.5, 0.5, 1);
    fillWorld(-10, -10, 30, 30);
    setDrawColor(1, 0, 0, 1);
    setDrawFade(0.5);
    fillWorld(0, 0, 10, 10);
    Pixel blended = pixelAtWorld(5, 5);
    EXPECT_NEAR(blended.r, 191, 2);
    EXPECT_NEAR(blended.g, 64, 2);

    toggleAdditiveBlend(true);
    fillWorld(10, 10, 20, 20);
    toggleAdditiveBlend(false);
    Pixel added = pixelAtWorld(15, 15);
    EXPECT_EQ(added.r, 255);
    EXPECT_NEAR(added.g, 128, 2);
    EXPECT_NEAR(added.b, 128, 2);
}

TEST_F(GLDrawTest, QuadsAndTheThreeTriangleFormsFillTheirArea) {
    setDrawColor(1, 1, 1, 1);
    double quads[16] = {-10, -10, -5, -10, -5, -5, -10, -5,  // two quads
                        0,   -10, 5,  -10, 5,  -5, 0,   -5};
    drawQuads(2, quads);
    // A strip of two triangles: the square 10..15 x -10..-5.
    double strip[8] = {10, -10, 15, -10, 10, -5, 15, -5};
    drawTriangles(2, strip, true, false);
    // A fan of two triangles: the square 20..25 x -10..-5.
    double fan[8] = {20, -10, 25, -10, 25, -5, 20, -5};
    drawTriangles(2, fan, false, true);
    // Two separate triangles: the square -10..-5 x 0..5.
    double separate[12] = {-10, 0, -5, 0, -5, 5, -10, 0, -5, 5, -10, 5};
    drawTriangles(2, separate);
    int wrong = mismatches([&](int x, int y) {
        bool in = inPixelBox(x, y, px(-10), px(-10), px(-5), px(-5)) ||
                  inPixelBox(x, y, px(0), px(-10), px(5), px(-5)) ||
                  inPixelBox(x, y, px(10), px(-10), px(15), px(-5)) ||
                  inPixelBox(x, y, px(20), px(-10), px(25), px(-5)) ||
                  inPixelBox(x, y, px(-10), px(0), px(-5), px(5));
        return in ? kWhite : kBlack;
    });
    EXPECT_EQ(wrong, 0);
}

TEST_F(GLDrawTest, VertexColoursApplyAndTheDrawColourComesBack) {
    setDrawColor(0, 0, 1, 1);
    double quad[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    float colors[16] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    drawQuads(1, quad, colors);
    EXPECT_EQ(pixelAtWorld(5, 5), kRed);

    double triangle[6] = {10, 10, 20, 10, 10, 20};
    float triangleColors[12] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    drawTrianglesColor(1, triangle, triangleColors);
    EXPECT_EQ(pixelAtWorld(12, 12), (Pixel{0, 255, 0}));

    fillWorld(-10, 20, 0, 30);
    EXPECT_EQ(pixelAtWorld(-5, 25), kBlue);
}

TEST_F(GLDrawTest, ScissorLimitsDrawingToItsWorldRectangle) {
    setDrawColor(1, 1, 1, 1);
    enableScissor(0, 0, 10, 5);
    fillWorld(-10, -10, 30, 30);
    int wrong = mismatches([&](int x, int y) {
        return inPixelBox(x, y, px(0), px(0), px(10), px(5)) ? kWhite : kBlack;
    });
    EXPECT_EQ(wrong, 0);
    disableScissor();
    fillWorld(-10, -10, 30, 30);
    EXPECT_EQ(pixelAtWorld(20, 20), kWhite);
}

TEST_F(GLDrawTest, StencilMarksVisiblePixelsAndLimitsLaterDrawing) {
    // The lower-left pixel's colour fills the bottom half, so only the top
    // half is visible and only that half may mark the stencil.
    std::unique_ptr<Image> image(new Image(4, 4, 3));
    for (int i = 8; i < 16; i++) image->getChannel(0)[i] = 1.0;
    SpriteHandle half = fillSprite(image.get(), true);

    startAddingToStencil(false, true);
    drawSprite(half, {8, 8}, 4.0);  // covers 0..16; visible part y 8..16
    // Nothing reaches the screen while marking.
    EXPECT_EQ(mismatches([](int, int) { return kBlack; }), 0);

    startDrawingThroughStencil(false);
    setDrawColor(0, 0, 1, 1);
    fillWorld(-10, -10, 30, 30);
    int wrong = mismatches([&](int x, int y) {
        return inPixelBox(x, y, px(0), px(8), px(16), px(16)) ? kBlue : kBlack;
    });
    EXPECT_EQ(wrong, 0);

    // Inverted: everything but the marked area.
    glClear(GL_COLOR_BUFFER_BIT);
    startDrawingThroughStencil(true);
    fillWorld(-10, -10, 30, 30);
    wrong = mismatches([&](int x, int y) {
        return inPixelBox(x, y, px(0), px(8), px(16), px(16)) ? kBlack : kBlue;
    });
    EXPECT_EQ(wrong, 0);

    // Removing marks, then drawing colour while marking.
    glClear(GL_COLOR_BUFFER_BIT);
    startAddingToStencil(false, false);
    fillWorld(0, 8, 8, 16);
    startAddingToStencil(true, true);
    setDrawColor(1, 1, 1, 1);
    fillWorld(20, 20, 24, 24);
    EXPECT_EQ(pixelAtWorld(22, 22), kWhite);
    startDrawingThroughStencil(false);
    setDrawColor(1, 0, 0, 1);
    fillWorld(-10, -10, 30, 30);
    EXPECT_EQ(pixelAtWorld(4, 12), kBlack);  // mark removed
    EXPECT_EQ(pixelAtWorld(12, 12), kRed);   // still marked
    EXPECT_EQ(pixelAtWorld(22, 22), kRed);   // newly marked
    EXPECT_EQ(pixelAtWorld(12, 4), kBlack);  // never marked

    // disableStencil keeps the marks; stopStencil clears them.
    disableStencil();
    std::vector<unsigned char> stencil((size_t)kSize * kSize);
    glReadPixels(0, 0, kSize, kSize, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    EXPECT_EQ(stencil[(size_t)px(12) * kSize + px(12)], 1);
    stopStencil();
    glReadPixels(0, 0, kSize, kSize, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    int marked = 0;
    for (unsigned char s : stencil) marked += s != 0;
    EXPECT_EQ(marked, 0);
    freeSprite(half);
}

TEST_F(GLDrawTest, EverySpriteDrawsAsBeforeAfterTheContextChanges) {
    std::unique_ptr<Image> image = redOverBlue();
    SpriteHandle a = fillSprite(image.get(), false);
    unsigned char alpha[4] = {255, 255, 255, 255};
    SpriteHandle b = fillSpriteAlphaOnly(alpha, 2, 2);
    auto scene = [&]() {
        glClear(GL_COLOR_BUFFER_BIT);
        setDrawColor(1, 1, 1, 1);
        drawSprite(a, {10, 10}, 0.5);
        setDrawColor(0, 1, 0, 1);
        drawSpriteAlphaOnly(b, {25, 25}, 2.0);
        return frame();
    };
    std::vector<unsigned char> before = scene();
    EXPECT_EQ(pixelAtWorld(10, 15), kRed);

    // The texture names die with the context.
    GLuint names[2] = {static_cast<SpriteGL *>(a)->getTexture()->getTextureID(),
                       static_cast<SpriteGL *>(b)->getTexture()->getTextureID()};
    glDeleteTextures(2, names);
    std::vector<unsigned char> lost = scene();
    EXPECT_NE(lost, before);

    int live = SingleTextureGL::getNumLoadedTextures();
    testing::internal::CaptureStdout();
    SingleTextureGL::contextChanged();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("Reloading " + std::to_string(live) + " textures due to OpenGL context change"),
        std::string::npos)
        << out;
    EXPECT_EQ(scene(), before);
    freeSprite(a);
    freeSprite(b);
    EXPECT_EQ(SingleTextureGL::getNumLoadedTextures(), live - 2);
}

TEST_F(GLDrawTest, ReplacedTextureDataIsDrawnAndKeptForReload) {
    unsigned char red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    SpriteHandle sprite = fillSprite(red, 2, 2);
    drawSprite(sprite, {0, 0}, 2.0);
    EXPECT_EQ(pixelAtWorld(0.5, 0.5), kRed);
    unsigned char blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    SingleTextureGL *texture = static_cast<SpriteGL *>(sprite)->getTexture();
    texture->replaceTextureData(blue, false, 2, 2);
    drawSprite(sprite, {0, 0}, 2.0);
    EXPECT_EQ(pixelAtWorld(0.5, 0.5), kBlue);
    GLuint name = texture->getTextureID();
    glDeleteTextures(1, &name);
    testing::internal::CaptureStdout();
    SingleTextureGL::contextChanged();
    testing::internal::GetCapturedStdout();
    glClear(GL_COLOR_BUFFER_BIT);
    drawSprite(sprite, {0, 0}, 2.0);
    EXPECT_EQ(pixelAtWorld(0.5, 0.5), kBlue);
    freeSprite(sprite);
}

// A scene of blended layers over the whole window, for the copy tests.
void layeredScene(SpriteHandle inSprite, double inShift) {
    setDrawColor(1, 1, 1, 1);
    double square[8] = {-8, -8, 28, -8, 28, 28, -8, 28};
    drawQuads(1, square);
    drawSprite(inSprite, {10 + inShift, 10}, 0.5);
    setDrawColor(0, 0.5f, 0, 0.5f);
    enableScissor(0, 0, 20, 20);
    double half[8] = {-10, -10, 30, -10, 30, 30, -10, 30};
    drawQuads(1, half);
    disableScissor();
}

// The square the layered scene covers with opaque pixels.
const double kSceneX = -8, kSceneSide = 36;

// What a kept region shows, frame by frame, against the same calls drawn
// straight away: equal on every frame, whatever changes in between.
class KeptRegionTest : public GLDrawTest {
  protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        region = newKeptRegion();
        ASSERT_NE(region, nullptr);
    }
    void TearDown() override {
        freeKeptRegion(region);
        glLoadIdentity();
        GLDrawTest::TearDown();
    }

    // One frame of the scene straight away, and one through the region;
    // the later drawing sets no colour of its own, so it shows the state
    // the scene left.
    template <class F>
    void expectSameFrame(F inScene, const char *inWhat) {
        SCOPED_TRACE(inWhat);
        glClear(GL_COLOR_BUFFER_BIT);
        inScene();
        fillWorld(20, 20, 24, 24);
        disableScissor();
        setDrawColor(1, 1, 1, 1);
        std::vector<unsigned char> straight = frame();
        glClear(GL_COLOR_BUFFER_BIT);
        beginKeptRegion(region, kSceneX, kSceneX, kSceneSide, kSceneSide);
        inScene();
        endKeptRegion();
        fillWorld(20, 20, 24, 24);
        disableScissor();
        setDrawColor(1, 1, 1, 1);
        std::vector<unsigned char> kept = frame();
        int wrong = 0;
        for (int y = 0; y < kSize; y++) {
            for (int x = 0; x < kSize; x++) {
                if (!(pixel(kept, x, y) == pixel(straight, x, y))) wrong++;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // The scene through the region, then straight away.
    template <class F>
    void keptAndStraight(F inScene, std::vector<unsigned char> *outKept,
                         std::vector<unsigned char> *outStraight) {
        glClear(GL_COLOR_BUFFER_BIT);
        beginKeptRegion(region, kSceneX, kSceneX, kSceneSide, kSceneSide);
        inScene();
        endKeptRegion();
        *outKept = frame();
        glClear(GL_COLOR_BUFFER_BIT);
        inScene();
        *outStraight = frame();
    }

    Pixel pixelIn(const std::vector<unsigned char> &inFrame, double inX, double inY) {
        return pixel(inFrame, (int)((inX - kWorldMin) * kPixelsPerUnit),
                     (int)((inY - kWorldMin) * kPixelsPerUnit));
    }

    // Pixels of a world rectangle that differ between two frames.
    int differingPixels(const std::vector<unsigned char> &inA,
                        const std::vector<unsigned char> &inB, double inX0, double inY0,
                        double inX1, double inY1) {
        int wrong = 0;
        for (int y = (int)((inY0 - kWorldMin) * kPixelsPerUnit);
             y < (int)((inY1 - kWorldMin) * kPixelsPerUnit); y++) {
            for (int x = (int)((inX0 - kWorldMin) * kPixelsPerUnit);
                 x < (int)((inX1 - kWorldMin) * kPixelsPerUnit); x++) {
                if (!(pixel(inA, x, y) == pixel(inB, x, y))) wrong++;
            }
        }
        return wrong;
    }

    KeptRegionHandle region = nullptr;
};

TEST_F(KeptRegionTest, ShowsWhatItsCallsDrawThroughEveryChange) {
    std::unique_ptr<Image> image = redOverBlue();
    std::unique_ptr<Image> otherImage = redOverBlue();
    for (int i = 0; i < 64 * 32; i++) otherImage->getChannel(1)[i] = 1.0;
    SpriteHandle sprite = fillSprite(image.get(), false);
    double shift = 0;
    float green = 0.5f;
    bool linear = false;
    // Ends with the scissor on and a colour set, for the drawing after it.
    auto scene = [&]() {
        layeredScene(sprite, shift);
        toggleLinearMagFilter(linear);
        setDrawColor(1, 1, 1, 1);
        drawSprite(sprite, {0, 0}, 0.125);
        toggleLinearMagFilter(false);
        enableScissor(-8, -8, 30, 30);
        setDrawColor(0, green, 1, 0.5f);
    };
    struct Change {
        const char *what;
        std::function<void()> apply;
    } changes[] = {
        {"unchanged", [] {}},
        {"a sprite moves", [&] { shift = 0.25; }},
        {"a colour changes", [&] { green = 0.75f; }},
        {"the filter changes", [&] { linear = true; }},
        {"a new sprite at a freed one's address",
         [&] {
             // Other pixels, so only the sprite's identity tells them apart;
             // made in the freed one's memory, as an allocator may.
             SpriteGL *place = static_cast<SpriteGL *>(sprite);
             place->~SpriteGL();
             new (place) SpriteGL(otherImage.get());
         }},
        {"the view moves",
         [&] {
             glTranslated(0.5, 0.25, 0);
             drawingViewChanged();
         }},
        {"the viewport moves",
         [&] {
             glViewport(3, 2, kSize, kSize);
             drawingViewChanged();
         }},
        {"back where it was",
         [&] {
             shift = 0;
             green = 0.5f;
             linear = false;
             glLoadIdentity();
             glViewport(0, 0, kSize, kSize);
             drawingViewChanged();
         }},
    };
    for (const Change &change : changes) {
        change.apply();
        // Drawn (in parts once a copy is kept), then put back from the copy.
        for (int i = 0; i < 3; i++) {
            expectSameFrame(scene, change.what);
        }
    }
    freeSprite(sprite);
}

TEST_F(KeptRegionTest, PutsBackItsCopyWhileTheCallsStayTheSame) {
    unsigned char red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    unsigned char blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    SpriteHandle sprite = fillSprite(red, 2, 2);
    double x = 0;
    auto drawKept = [&]() {
        glClear(GL_COLOR_BUFFER_BIT);
        beginKeptRegion(region, -4, -4, 8, 8);
        setDrawColor(1, 1, 1, 1);
        fillWorld(-4, -4, 4, 4);
        drawSprite(sprite, {x, 0}, 2.0);
        endKeptRegion();
    };
    drawKept();
    drawKept();
    // Pixels changed behind the calls' back do not show while the copy is
    // put back: proof that it is.
    static_cast<SpriteGL *>(sprite)->getTexture()->replaceTextureData(blue, false, 2, 2);
    drawKept();
    EXPECT_EQ(pixelAtWorld(0.5, 0.5), kRed);
    // A copy kept through a context change, which takes every texture name.
    std::vector<GLuint> names(4096);
    for (size_t i = 0; i < names.size(); i++) names[i] = (GLuint)(i + 1);
    glDeleteTextures((GLsizei)names.size(), names.data());
    testing::internal::CaptureStdout();
    SingleTextureGL::contextChanged();
    testing::internal::GetCapturedStdout();
    drawKept();
    EXPECT_EQ(pixelAtWorld(0.5, 0.5), kRed);
    EXPECT_EQ(pixelAtWorld(3.5, 3.5), kWhite);
    EXPECT_EQ(pixelAtWorld(4.5, 4.5), kBlack);
    // Other calls draw again.
    x = 0.25;
    drawKept();
    EXPECT_EQ(pixelAtWorld(0.5, 0.5), kBlue);
    freeSprite(sprite);
}

TEST_F(KeptRegionTest, AnInnerRegionKeepsItsCopyWhileTheOuterOneChanges) {
    unsigned char red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    unsigned char blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    SpriteHandle sprite = fillSprite(red, 2, 2);
    KeptRegionHandle inner = newKeptRegion();
    double dot = 10;
    auto drawKept = [&]() {
        glClear(GL_COLOR_BUFFER_BIT);
        beginKeptRegion(region, kSceneX, kSceneX, kSceneSide, kSceneSide);
        setDrawColor(0, 0, 1, 1);
        fillWorld(kSceneX, kSceneX, kSceneX + kSceneSide, kSceneX + kSceneSide);
        // The inner region sits one unit right of the outer one's origin.
        glTranslated(1, 0, 0);
        drawingViewChanged();
        beginKeptRegion(inner, -4, -4, 8, 8);
        setDrawColor(1, 1, 1, 1);
        fillWorld(-4, -4, 4, 4);
        drawSprite(sprite, {0, 0}, 2.0);
        endKeptRegion();
        glLoadIdentity();
        drawingViewChanged();
        setDrawColor(0, 1, 0, 1);
        fillWorld(dot, dot, dot + 1, dot + 1);
        endKeptRegion();
    };
    drawKept();
    drawKept();
    static_cast<SpriteGL *>(sprite)->getTexture()->replaceTextureData(blue, false, 2, 2);
    for (int i = 0; i < 3; i++) {
        dot += 2;
        drawKept();
        SCOPED_TRACE(i);
        // The outer region is drawn, with the inner one put back from its
        // copy where the calls placed it.
        EXPECT_EQ(pixelAtWorld(dot + 0.5, dot + 0.5), (Pixel{0, 255, 0}));
        EXPECT_EQ(pixelAtWorld(dot - 1.5, dot - 1.5), kBlue);
        EXPECT_EQ(pixelAtWorld(1.5, 0.5), kRed);
        EXPECT_EQ(pixelAtWorld(4.5, 3.5), kWhite);
        EXPECT_EQ(pixelAtWorld(-3.5, 0.5), kBlue);
    }
    freeKeptRegion(inner);
    freeSprite(sprite);
}

// A changed call is drawn again only around itself: a sprite whose pixels
// were changed behind the calls' back shows its old pixels from the copy
// away from the change, while every frame still equals the calls drawn
// straight away where nothing was changed behind their back.
TEST_F(KeptRegionTest, DrawsAgainOnlyWhereItsCallsChanged) {
    unsigned char red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    unsigned char blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::unique_ptr<Image> image = redOverBlue();
    SpriteHandle far = fillSprite(red, 2, 2);
    SpriteHandle mover = fillSprite(image.get(), false);
    double moverX = -4;
    float fade = 0.5f;
    auto scene = [&]() {
        layeredScene(mover, 0);
        setDrawColor(1, 1, 1, 1);
        drawSprite(far, {24, 24}, 2.0);
        setDrawColor(1, 1, 1, fade);
        drawSprite(mover, {moverX, -4}, 0.125);
        setDrawColor(1, 1, 1, 1);
    };
    struct Change {
        const char *what;
        std::function<void()> apply;
    } changes[] = {
        {"a sprite moves", [&] { moverX = -3.5; }},
        {"its fade changes", [&] { fade = 0.75f; }},
        {"it moves across the scene", [&] { moverX = 12; }},
    };
    expectSameFrame(scene, "first");
    for (const Change &change : changes) {
        change.apply();
        expectSameFrame(scene, change.what);
    }
    static_cast<SpriteGL *>(far)->getTexture()->replaceTextureData(blue, false, 2, 2);
    moverX = 0;
    std::vector<unsigned char> kept, straight;
    keptAndStraight(scene, &kept, &straight);
    EXPECT_EQ(pixelIn(kept, 24.5, 24.5), kRed);
    EXPECT_EQ(pixelIn(straight, 24.5, 24.5), kBlue);
    // Where the mover was and is, drawn again.
    EXPECT_EQ(differingPixels(kept, straight, -10, -10, 20, 4), 0);
    freeSprite(mover);
    freeSprite(far);
}

// A sprite refilled in place of another redraws only where its changed
// texels reach, linear filtering included; an untouched corner of it keeps
// the copy's pixels even where another sprite was changed behind the back.
TEST_F(KeptRegionTest, ARefilledSpriteDrawsAgainWhereItsTexelsChanged) {
    const unsigned int side = 32;
    std::vector<unsigned char> alpha(side * side, 0);
    for (unsigned int i = 0; i < side * side; i++) alpha[i] = (unsigned char)(i * 7 % 251);
    unsigned char red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    unsigned char blue[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    SpriteHandle under = fillSprite(red, 2, 2);
    SpriteHandle shade = fillSpriteAlphaOnly(alpha.data(), side, side);
    auto scene = [&]() {
        setDrawColor(1, 1, 1, 1);
        fillWorld(kSceneX, kSceneX, kSceneX + kSceneSide, kSceneX + kSceneSide);
        drawSprite(under, {-4, -4}, 2.0);
        // 32 texels over 32 world units, linear: each texel spreads.
        toggleLinearMagFilter(true);
        setDrawColor(0, 0, 0.5f, 1);
        drawSpriteAlphaOnly(shade, {10, 10}, 1.0);
        toggleLinearMagFilter(false);
        setDrawColor(1, 1, 1, 1);
    };
    expectSameFrame(scene, "first");
    // Rows are top first: texel (x, y) lies at world (x - 5.5, 25.5 - y).
    struct Change {
        const char *what;
        std::vector<int> texels;
    } changes[] = {
        {"one texel", {20 + 20 * 32}},
        {"two far apart", {2 + 3 * 32, 29 + 28 * 32}},
        {"an edge texel", {31 + 31 * 32}},
        {"none", {}},
    };
    for (const Change &change : changes) {
        for (int t : change.texels) alpha[t] = (unsigned char)(255 - alpha[t]);
        shade = refillSpriteAlphaOnly(shade, alpha.data(), side, side);
        expectSameFrame(scene, change.what);
    }
    // Far from a changed texel the copy stays: the changed red sprite does
    // not show there.
    static_cast<SpriteGL *>(under)->getTexture()->replaceTextureData(blue, false, 2, 2);
    alpha[25 + 5 * 32] ^= 0x80;
    shade = refillSpriteAlphaOnly(shade, alpha.data(), side, side);
    std::vector<unsigned char> kept, straight;
    keptAndStraight(scene, &kept, &straight);
    EXPECT_FALSE(pixelIn(kept, -4.5, -4.5) == pixelIn(straight, -4.5, -4.5));
    // Around the changed texel (19.5, 20.5), two texels and more each way.
    EXPECT_EQ(differingPixels(kept, straight, 16, 17, 23, 24), 0);
    freeSprite(shade);
    freeSprite(under);
}

TEST_F(KeptRegionTest, ThingsFreedInsideLiveUntilTheRecordIsDrawn) {
    std::unique_ptr<Image> image = redOverBlue();
    int live = SingleTextureGL::getNumLoadedTextures();
    glClear(GL_COLOR_BUFFER_BIT);
    setDrawColor(1, 1, 1, 1);
    fillWorld(-2, -2, 2, 2);
    ScreenCopyHandle copy = copyScreenRegion(-2, -2, 4, 4);
    ASSERT_NE(copy, nullptr);
    glClear(GL_COLOR_BUFFER_BIT);
    beginKeptRegion(region, kSceneX, kSceneX, kSceneSide, kSceneSide);
    // Nothing is drawn yet, so nothing can be copied.
    EXPECT_EQ(copyScreenRegion(-2, -2, 4, 4), nullptr);
    SpriteHandle sprite = fillSprite(image.get(), false);
    drawSprite(sprite, {10, 10}, 0.5);
    freeSprite(sprite);
    drawScreenCopy(copy);
    freeScreenCopy(copy);
    EXPECT_EQ(pixelAtWorld(10, 15), kBlack);
    endKeptRegion();
    EXPECT_EQ(pixelAtWorld(10, 15), kRed);
    EXPECT_EQ(pixelAtWorld(10, 5), kBlue);
    EXPECT_EQ(pixelAtWorld(1.5, 1.5), kWhite);
    // The sprite and the copy are gone; the region keeps its own copy.
    EXPECT_EQ(SingleTextureGL::getNumLoadedTextures(), live + 1);
}

TEST_F(GLDrawTest, ScreenCopyPutsBackExactlyItsPixelsAndSurvivesAContextChange) {
    ASSERT_TRUE(canCopyScreenRegions());
    std::unique_ptr<Image> image = redOverBlue();
    SpriteHandle sprite = fillSprite(image.get(), false);
    layeredScene(sprite, 0);
    std::vector<unsigned char> drawn = frame();
    int live = SingleTextureGL::getNumLoadedTextures();
    ScreenCopyHandle copy = copyScreenRegion(-8, -8, 36, 36);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SingleTextureGL::getNumLoadedTextures(), live + 1);

    // Back over a different background, blending and a scissor box on: only
    // the copied box changes, and it holds exactly the drawn pixels.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    setDrawColor(1, 0, 0, 0.25f);
    enableScissor(0, 0, 4, 4);
    drawScreenCopy(copy);
    // The box still clips what comes after.
    setDrawColor(0, 1, 0, 1);
    fillWorld(-10, -10, 30, 30);
    disableScissor();
    std::vector<unsigned char> back = frame();
    int x0 = px(-8), x1 = px(28);
    int wrong = 0;
    for (int y = 0; y < kSize; y++) {
        for (int x = 0; x < kSize; x++) {
            Pixel want = inPixelBox(x, y, x0, x0, x1, x1) ? pixel(drawn, x, y) : kBlue;
            if (inPixelBox(x, y, px(0), px(0), px(4), px(4))) want = {0, 255, 0};
            if (!(pixel(back, x, y) == want)) wrong++;
        }
    }
    EXPECT_EQ(wrong, 0);
    // Later draws look as before: the draw colour and blending are untouched.
    glClear(GL_COLOR_BUFFER_BIT);
    double dot[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    setDrawColor(1, 1, 1, 0.5f);
    drawQuads(1, dot);
    EXPECT_EQ(pixelAtWorld(0.5, 0.5), (Pixel{128, 128, 128}));

    // The copy comes back with the other textures after a context change,
    // which takes every texture name with it.
    std::vector<GLuint> names(4096);
    for (size_t i = 0; i < names.size(); i++) names[i] = (GLuint)(i + 1);
    glDeleteTextures((GLsizei)names.size(), names.data());
    glClear(GL_COLOR_BUFFER_BIT);
    drawScreenCopy(copy);
    EXPECT_NE(frame(), drawn);
    testing::internal::CaptureStdout();
    SingleTextureGL::contextChanged();
    testing::internal::GetCapturedStdout();
    glClear(GL_COLOR_BUFFER_BIT);
    drawScreenCopy(copy);
    back = frame();
    wrong = 0;
    for (int y = x0; y < x1; y++) {
        for (int x = x0; x < x1; x++) {
            if (!(pixel(back, x, y) == pixel(drawn, x, y))) wrong++;
        }
    }
    EXPECT_EQ(wrong, 0);
    freeScreenCopy(copy);
    freeScreenCopy(nullptr);
    EXPECT_EQ(SingleTextureGL::getNumLoadedTextures(), live);
    freeSprite(sprite);
}

// A copy holds exactly the pixels a quad of its rectangle fills, also where
// the rectangle's edges fall on pixel centres and float noise lies on either
// side of them (an edge rounded to the nearest pixel edge there lost the
// left column and the bottom row of a copied grid).
TEST_F(GLDrawTest, ScreenCopyCoversExactlyThePixelsItsRectangleFills) {
    // Half a pixel is 0.125 world units.
    const double noise[3] = {0, 1e-9, -1e-9};
    struct Rect {
        double x0, y0, x1, y1;
    } rects[] = {
        {0.125, 0.125, 10.125, 8.125},   // every edge on pixel centres
        {-3.375, 2.625, 7.875, 12.375},  // the same, odd pixel counts
        {0.1, 0.3, 9.9, 7.2},            // edges between centres
        {2, 2, 12, 9},                   // edges on pixel edges
        {-0.125, 5.125, 0.375, 5.625},   // two pixels on centres
    };
    for (const Rect &r : rects) {
        for (double n : noise) {
            SCOPED_TRACE(testing::Message() << "rect " << r.x0 << "," << r.y0 << " " << r.x1 << ","
                                            << r.y1 << " noise " << n);
            glClear(GL_COLOR_BUFFER_BIT);
            // The noise comes in through the view, as a page's offsets do.
            glLoadIdentity();
            glTranslated(n, n, 0);
            setDrawColor(1, 1, 1, 1);
            fillWorld(r.x0, r.y0, r.x1, r.y1);
            std::vector<unsigned char> drawn = frame();
            ScreenCopyHandle copy = copyScreenRegion(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            ASSERT_NE(copy, nullptr);
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glClearColor(0, 0, 0, 1);
            drawScreenCopy(copy);
            freeScreenCopy(copy);
            std::vector<unsigned char> back = frame();
            int filled = 0, lost = 0, extra = 0;
            for (int y = 0; y < kSize; y++) {
                for (int x = 0; x < kSize; x++) {
                    bool white = pixel(drawn, x, y) == kWhite;
                    filled += white;
                    if (white && !(pixel(back, x, y) == kWhite)) lost++;
                    if (!white && !(pixel(back, x, y) == kBlue)) extra++;
                }
            }
            EXPECT_GT(filled, 0);
            EXPECT_EQ(lost, 0);
            EXPECT_EQ(extra, 0);
        }
    }
    glLoadIdentity();
}

TEST_F(GLDrawTest, NullSpriteDrawsNothing) {
    drawSprite(nullptr, {0, 0}, 10.0);
    drawSpriteAlphaOnly(nullptr, {0, 0}, 10.0);
    freeSprite(nullptr);
    EXPECT_EQ(getSpriteWidth(nullptr), 0);
    EXPECT_EQ(mismatches([](int, int) { return kBlack; }), 0);
}

class GLFontTest : public ScratchDirTest {};

TEST_F(GLFontTest, GlyphsDrawInTheDrawColourWithTheBackgroundClear) {
    // Cells of 16 x 16; glyph 'I' is a 2-pixel-wide bar in columns 7..8.
    Image fontImage(256, 256, 3);
    for (int y = 4 * 16 + 2; y < 4 * 16 + 14; y++) {
        for (int x = 9 * 16 + 7; x <= 9 * 16 + 8; x++) {
            fontImage.getChannel(0)[y * 256 + x] = 1.0;
        }
    }
    ASSERT_TRUE(writeTGAFile("graphics/bar.tga", &fontImage));
    Font font("bar.tga", 1, 4, false, 16.0);  // one glyph pixel = one world unit

    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 30, -10, 30, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    toggleAdditiveBlend(false);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    setDrawColor(1, 1, 0, 1);
    font.drawString("I", {0, 0}, alignLeft);

    std::vector<unsigned char> f((size_t)kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, f.data());
    // Ink starts at x = 0 and is 2 units wide; the line is lifted by a
    // quarter cell (4 units), so the cell spans y -4 .. 12 and the bar,
    // rows 2 .. 13 from the top, y -2 .. 10.
    int wrong = 0;
    for (int y = 0; y < kSize; y++) {
        for (int x = 0; x < kSize; x++) {
            bool in = x >= 40 && x < 48 && y >= (10 - 2) * 4 && y < (10 + 10) * 4;
            const unsigned char *p = &f[((size_t)y * kSize + x) * 4];
            bool yellow = p[0] > 250 && p[1] > 250 && p[2] < 5;
            bool black = p[0] < 5 && p[1] < 5 && p[2] < 5;
            if (in ? !yellow : !black) wrong++;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
