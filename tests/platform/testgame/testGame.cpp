// A small game that exercises the platform until the real game shell
// exists: text in both fonts, sprites, shapes, a stencilled region, a tone,
// and every key and pointer event echoed to standard output (one line each,
// flushed, so a driving test can follow along).
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"

static Font *mainFont = nullptr;
static Font *tinyFont = nullptr;
static SpriteHandle checkerSprite = nullptr;
static SpriteHandle alphaSprite = nullptr;
// Read from graphics/testSprite.tga when present; a missing file leaves null.
static SpriteHandle fileSprite = nullptr;
static int lastUpdateState = -1;

// The tone: 440 Hz, read by the audio thread.
static double tonePhase = 0;

static void echo(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
#include <stdarg.h>
static void echo(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    vprintf(inFormat, args);
    va_end(args);
    printf("\n");
    fflush(stdout);
}

static char *newString(const char *inText) {
    char *c = new char[strlen(inText) + 1];
    strcpy(c, inText);
    return c;
}

const char *getWindowTitle() { return "Bricklore platform test"; }
const char *getAppName() { return "BrickloreTest"; }
const char *getFontTGAFileName() { return "font_8_16.tga"; }
char *getCustomRecordedGameData() { return newString("testGame"); }
char *getHashSalt() { return newString("testSalt"); }
bool getUsesSound() { return true; }
bool isNonIntegerScalingAllowed() { return false; }

// World units are game pixels: the view is 320 units across, centred on 0.
void initDrawString(int inWidth, int inHeight) {
    echo("initDrawString %d %d", inWidth, inHeight);
    setViewCenterPosition(0, 0);
    setViewSize(320);
    // One glyph pixel per game pixel.
    mainFont = new Font(getFontTGAFileName(), 1, 4, false, 16.0);
    tinyFont = new Font("font_4_8.tga", 1, 2, false, 16.0);
    initDrawUtils();
}

void freeDrawString() {
    echo("freeDrawString");
    delete mainFont;
    delete tinyFont;
    mainFont = tinyFont = nullptr;
    freeDrawUtils();
}

void drawString(const char *inString, char inForceCenter) {
    echo("drawString %s", inString);
    setDrawColor(1, 1, 1, 1);
    doublePair pos = {inForceCenter ? 0.0 : -150.0, 0};
    mainFont->drawString(inString, pos, inForceCenter ? alignCenter : alignLeft);
}

void initFrameDrawer(int inWidth, int inHeight, int inTargetFrameRate,
                     const char *inCustomRecordedGameData, char inPlayingBack) {
    echo("initFrameDrawer %d %d %d %s %d", inWidth, inHeight, inTargetFrameRate,
         inCustomRecordedGameData, inPlayingBack);
    struct stat st;
    if (stat("failLoading", &st) == 0) {
        loadingFailed("test loading failure");
        return;
    }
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
    echo("fileSprite %s", fileSprite != nullptr ? "loaded" : "missing");
    setSoundPlaying(true);
}

void freeFrameDrawer() {
    echo("freeFrameDrawer");
    freeSprite(checkerSprite);
    freeSprite(alphaSprite);
    freeSprite(fileSprite);
}

void drawFrame(char inUpdate) {
    if (inUpdate != lastUpdateState) {
        echo(inUpdate ? "state running" : "state paused");
        lastUpdateState = inUpdate;
    }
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

void pointerMove(float inX, float inY) { echo("pointerMove %.2f %.2f", inX, inY); }
void pointerDown(float inX, float inY) { echo("pointerDown %.2f %.2f", inX, inY); }
void pointerDrag(float inX, float inY) { echo("pointerDrag %.2f %.2f", inX, inY); }
void pointerUp(float inX, float inY) { echo("pointerUp %.2f %.2f", inX, inY); }

void keyDown(unsigned char inASCII) {
    echo("keyDown %d paused=%d", inASCII, isPaused());
    if (inASCII == '=') saveScreenShot("screen");
    if (inASCII == 'c') {
        char *text = getClipboardText();
        echo("clipboard [%s]", text);
        delete[] text;
    }
}

void keyUp(unsigned char inASCII) { echo("keyUp %d", inASCII); }
void specialKeyDown(int inKey) { echo("specialKeyDown %d", inKey); }
void specialKeyUp(int inKey) { echo("specialKeyUp %d", inKey); }

void getSoundSamples(unsigned char *inBuffer, int inLengthToFillInBytes) {
    int rate = getSampleRate();
    double step = 2 * M_PI * 440.0 / rate;
    for (int i = 0; i + 3 < inLengthToFillInBytes; i += 4) {
        short v = (short)(sin(tonePhase) * 8000);
        tonePhase += step;
        if (tonePhase > 2 * M_PI) tonePhase -= 2 * M_PI;
        inBuffer[i] = (unsigned char)(v & 0xFF);
        inBuffer[i + 1] = (unsigned char)((v >> 8) & 0xFF);
        inBuffer[i + 2] = inBuffer[i];
        inBuffer[i + 3] = inBuffer[i + 1];
    }
}
