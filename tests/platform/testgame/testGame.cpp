// A small game that exercises the platform until the real game shell
// exists: text in both fonts, sprites, shapes, a stencilled region, a tone,
// and every key and pointer event echoed to standard output (one line each,
// flushed, so a driving test can follow along).
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/graphics/Image.h"
#include "testScene.h"

static int lastUpdateState = -1;
// Set by the 'r' key: the next frame saves the checker sprite's rectangle.
static bool regionRequested = false;

// The tone: 440 Hz, read by the audio thread.
static double tonePhase = 0;

// The game clock's second as last echoed, and the web request the 'w' key
// starts (to the URL in settings/testWebURL.ini), -1 for none.
static time_t lastClock = -1;
static int webHandle = -1;

static void echo(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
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
char showMouseDuringPlayback() { return true; }
bool getUsesSound() { return true; }
bool isNonIntegerScalingAllowed() { return false; }

// World units are game pixels: the view is 320 units across, centred on 0.
void initDrawString(int inWidth, int inHeight) {
    echo("initDrawString %d %d", inWidth, inHeight);
    setViewCenterPosition(0, 0);
    setViewSize(320);
    initTestSceneFonts();
}

void freeDrawString() {
    echo("freeDrawString");
    freeTestSceneFonts();
}

void drawString(const char *inString, char inForceCenter) {
    // Echoed when the text changes, not every frame.
    static std::string last;
    if (last != inString) {
        echo("drawString %s", inString);
        last = inString;
    }
    setDrawColor(1, 1, 1, 1);
    drawTestSceneText(inString, inForceCenter);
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
    bool loaded = initTestSceneSprites();
    echo("fileSprite %s", loaded ? "loaded" : "missing");
    setSoundPlaying(true);
}

void freeFrameDrawer() {
    echo("freeFrameDrawer");
    freeTestSceneSprites();
}

void drawFrame(char inUpdate) {
    // A line per frame lets the harness count frame rates without saving
    // every frame as a picture (slow enough under the sanitizers to be
    // the rate it measures).
    static const bool echoFrames = getenv("BRICKLORE_ECHO_FRAMES") != nullptr;
    if (echoFrames) {
        echo("frame");
    }
    if (inUpdate != lastUpdateState) {
        echo(inUpdate ? "state running" : "state paused");
        lastUpdateState = inUpdate;
    }
    drawTestScene();

    time_t now = game_time(nullptr);
    if (now != lastClock) {
        echo("clock %ld", (long)now);
        lastClock = now;
    }
    if (webHandle != -1) {
        int state = stepWebRequest(webHandle);
        if (state == 1) {
            char *body = getWebResult(webHandle);
            echo("web [%s]", body != nullptr ? body : "");
            delete[] body;
            clearWebRequest(webHandle);
            webHandle = -1;
        } else if (state == -1) {
            echo("web failed");
            clearWebRequest(webHandle);
            webHandle = -1;
        }
    }

    if (regionRequested) {
        regionRequested = false;
        // The checker sprite: 32 world units square around (-120, 40).
        Image *region = getScreenRegion(-136, 24, 32, 32);
        if (region != nullptr) {
            bool ok = writeTGAFile("region.tga", region);
            echo("region %d %d %s", region->getWidth(), region->getHeight(),
                 ok ? "written" : "not written");
            delete region;
        } else {
            echo("region none");
        }
    }
}

void pointerMove(float inX, float inY) { echo("pointerMove %.2f %.2f", inX, inY); }
void pointerDown(float inX, float inY) { echo("pointerDown %.2f %.2f", inX, inY); }
void pointerDrag(float inX, float inY) { echo("pointerDrag %.2f %.2f", inX, inY); }
void pointerUp(float inX, float inY) { echo("pointerUp %.2f %.2f", inX, inY); }

void keyDown(unsigned char inASCII) {
    echo("keyDown %d paused=%d", inASCII, isPaused());
    if (inASCII == '=') saveScreenShot("screen");
    if (inASCII == 'r') regionRequested = true;
    // 'm' masks what a recording gets of the keys typed next, as a
    // secret field does.
    if (inASCII == 'm') setRecordedKeysMasked(true);
    if (inASCII == 'w' && webHandle == -1) {
        char url[512] = {0};
        FILE *f = fopen("settings/testWebURL.ini", "r");
        if (f != nullptr) {
            if (fgets(url, sizeof(url), f) == nullptr) url[0] = '\0';
            fclose(f);
        }
        url[strcspn(url, "\r\n")] = '\0';
        webHandle = startWebRequest("GET", url, nullptr);
        echo("web started");
    }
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
