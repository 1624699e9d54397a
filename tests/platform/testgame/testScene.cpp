// The test game's picture: text in both fonts, sprites (generated, alpha-only,
// from a file), flat shapes, a stencilled region and additive blending.  In a
// file of its own so that a benchmark can draw the same scene.
#include "testScene.h"

#include <stdio.h>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/gameGraphics.h"

static Font *mainFont = nullptr;
static Font *tinyFont = nullptr;
static SpriteHandle checkerSprite = nullptr;
static SpriteHandle alphaSprite = nullptr;
// Read from graphics/testSprite.tga when present; a missing file leaves null.
static SpriteHandle fileSprite = nullptr;

void initTestSceneFonts() {
    // One glyph pixel per game pixel.
    mainFont = new Font("font_8_16.tga", 1, 4, false, 16.0);
    tinyFont = new Font("font_4_8.tga", 1, 2, false, 16.0);
    initDrawUtils();
}

void freeTestSceneFonts() {
    delete mainFont;
    delete tinyFont;
    mainFont = tinyFont = nullptr;
    freeDrawUtils();
}

void drawTestSceneText(const char *inText, char inCenter) {
    doublePair pos = {inCenter ? 0.0 : -150.0, 0};
    mainFont->drawString(inText, pos, inCenter ? alignCenter : alignLeft);
}

bool initTestSceneSprites() {
    unsigned char rgba[16 * 16 * 4];
    unsigned char alpha[16 * 16];
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            unsigned char *p = &rgba[(y * 16 + x) * 4];
            bool on = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = on ? 255 : 0;
            p[1] = on ? 200 : 60;
            p[2] = on ? 0 : 255;
            p[3] = 255;
            int dx = x - 8, dy = y - 8;
            alpha[y * 16 + x] = (dx * dx + dy * dy < 49) ? 255 : 0;
        }
    }
    checkerSprite = fillSprite(rgba, 16, 16);
    alphaSprite = fillSpriteAlphaOnly(alpha, 16, 16);
    fileSprite = loadSprite("testSprite.tga", true);
    return fileSprite != nullptr;
}

void freeTestSceneSprites() {
    freeSprite(checkerSprite);
    freeSprite(alphaSprite);
    freeSprite(fileSprite);
    checkerSprite = alphaSprite = fileSprite = nullptr;
}

void drawTestScene() {
    // Text in both fonts.
    setDrawColor(1, 1, 1, 1);
    mainFont->drawString("Bricklore 123", {-150, 95}, alignLeft);
    setDrawColor(1, 1, 0, 1);
    tinyFont->drawString("tiny font ok", {150, 95}, alignRight);

    // Sprites: generated, alpha-only, from a file.
    setDrawColor(1, 1, 1, 1);
    drawSprite(checkerSprite, {-120, 40}, 2.0);
    setDrawColor(0, 1, 0.5f, 1);
    drawSpriteAlphaOnly(alphaSprite, {-80, 40}, 2.0);
    setDrawColor(1, 1, 1, 1);
    drawSprite(fileSprite, {-40, 40}, 1.0);

    // Shapes.
    double quad[8] = {0, 20, 40, 20, 40, 60, 0, 60};
    float quadColors[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    drawQuads(1, quad, quadColors);
    setDrawColor(1, 0.5f, 0, 1);
    double tri[6] = {60, 20, 100, 20, 80, 60};
    drawTriangles(1, tri);
    setDrawColor(0.3f, 0.6f, 1, 1);
    drawCircle({130, 40}, 18);

    // A stencilled region: stripes seen only through a circle.
    startAddingToStencil(false, true);
    setDrawColor(1, 1, 1, 1);
    drawCircle({-60, -50}, 40);
    startDrawingThroughStencil(false);
    for (int i = 0; i < 10; i++) {
        setDrawColor(i % 2 ? 1.0f : 0.2f, 0.2f, i % 2 ? 0.2f : 1.0f, 1);
        drawRect(-100 + i * 8, -90, -92 + i * 8, -10);
    }
    stopStencil();

    // Additive blend over a fade.
    toggleAdditiveBlend(true);
    setDrawColor(0.5f, 0, 0, 1);
    drawRect(40, -90, 120, -10);
    setDrawColor(0, 0.5f, 0, 1);
    setDrawFade(0.5f);
    drawRect(80, -90, 150, -30);
    toggleAdditiveBlend(false);
}
