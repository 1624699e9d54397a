// The whole robbery page (grid with shroud, backpack, gallery, buttons,
// description and the police warning) over a house that uses every kind of
// shipped object, on the real platform, for timing one drawn frame and one
// robbery step.  The robber walks back and forth behind the door, so the
// shroud changes as in play.
//
// Environment:
//   ROB_PAGE_FRAMES  frames to time (default 600).
//   ROB_PAGE_EMPTY   set: a house of bare floor instead.
//   ROB_PAGE_SHOT    set: save a screenshot on frame 10 and quit.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "elements/galleryObjects.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "pages/RobHousePage.h"
#include "shell/shellState.h"

#include <GL/gl.h>

namespace {

char *newString(const char *inText) {
    char *c = new char[strlen(inText) + 1];
    strcpy(c, inText);
    return c;
}

// Top row first; "id,mobile" and "id:state" as in map strings.
const char *houseRows[13] = {
    "1 1 1 1 1 1 1 1 1 1 1 1 1",
    "1 31 0 33 2 60 61 61 61 50 0 0 1",
    "1 0 0 0 10 0 0 0 43 0 51 0 1",
    "1 32 0 30 2 0 65 0 44 0 0 52 1",
    "1 2 13 2 2 0 62 64 63 0 0 0 1",
    "1 0 0 0 2 0 0 0 0 0 45 0 1",
    "0 0 0 0 11 0 20 0 41 0 42 999 1",
    "1 0 0 0 2 0 0 0 0 0 0 0 1",
    "1 3 3 12 3 0 22 0 40 0 0,81 0 1",
    "1 0 0 0 3 0 0 0 0 0 14 15 1",
    "1 21:2 0 0 3 0 2:2 0 13:2 0 0 0 1",
    "1 0 0 0 3 0 998 0 0 0 0 0 1",
    "1 1 1 1 1 1 1 1 1 1 1 1 1",
};

std::string houseMap() {
    std::string text;
    for (int y = 0; y < 13; y++) {
        std::string row = houseRows[12 - y];
        size_t start = 0;
        for (int x = 0; x < 13; x++) {
            size_t end = row.find(' ', start);
            if (end == std::string::npos) end = row.size();
            if (x > 0 || y > 0) text += "#";
            text += row.substr(start, end - start);
            start = end + 1;
        }
    }
    return text;
}

RobHousePage *page = nullptr;
int frameCount = 0;
int benchFrames = 600;
double drawCPU = 0;
double stepCPU = 0;
int steps = 0;

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace

const char *getWindowTitle() { return "Bricklore robbery page frame"; }
const char *getAppName() { return "BrickloreRobFrame"; }
const char *getFontTGAFileName() { return "font_8_16.tga"; }
char *getCustomRecordedGameData() { return newString("robPageBench"); }
char *getHashSalt() { return newString("robPageBench"); }
char showMouseDuringPlayback() { return true; }
bool getUsesSound() { return false; }
bool isNonIntegerScalingAllowed() { return false; }

void initDrawString(int, int) {
    setViewCenterPosition(0, 0);
    setViewSize((float)viewWidth);
    initDrawUtils();
}

void freeDrawString() { freeDrawUtils(); }

void drawString(const char *inString, char) {
    if (mainFont != nullptr) {
        setDrawColor(1, 1, 1, 1);
        mainFont->drawString(inString, {0, 0}, alignCenter);
    }
}

void initFrameDrawer(int, int, int inTargetFrameRate, const char *, char) {
    frameRateFactor = frameRateFactorFor(inTargetFrameRate);
    const char *f = getenv("ROB_PAGE_FRAMES");
    if (f != nullptr && atoi(f) > 0) benchFrames = atoi(f);

    setViewCenterPosition(0, 0);
    setViewSize((float)viewWidth);
    setMouseReportingMode(true);
    mainFont = new Font("font_8_16.tga", 1, 4, false, 1.0, 0);
    mainFontFixed = new Font("font_8_16.tga", 1, 4, true, 1.0, 0);
    numbersFontFixed = new Font("font_8_16.tga", 1, 4, true, 1.0, 5);
    tinyFont = new Font("font_4_8.tga", 1, 2, false, 1.0, 0);
    initHouseObjects();
    initTools();
    initGalleryObjects();
    initHouseTransitions();

    std::string map = houseMap();
    if (getenv("ROB_PAGE_EMPTY") != nullptr) {
        map.clear();
        for (int i = 0; i < 169; i++) {
            int x = i % 13, y = i / 13;
            bool wall = (x == 0 || y == 0 || x == 12 || y == 12) && i != 78;
            map += (i > 0 ? "#" : "") + std::string(i == 89 ? "999" : wall ? "1" : "0");
        }
    }
    std::string gallery;
    int numPaintings = 0;
    int *paintings = getFullGalleryObjectIDList(&numPaintings);
    for (int i = 0; i < numPaintings && i < 5; i++) {
        gallery += (i > 0 ? "#" : "") + std::to_string(paintings[i]);
    }
    delete[] paintings;

    page = new RobHousePage();
    page->setWifeName("Agnes");
    page->setSonName("Tom");
    page->setDaughterName("Ruth");
    page->setHouseMap(map.c_str());
    page->setBackpackContents("300:2#301:1#302:3#303:1#305:2");
    page->setGalleryContents(gallery.empty() ? "#" : gallery.c_str());
    page->setWifeMoney(500);
    page->setMusicSeed(0);
    // Under a minute left: the police warning draws too.
    page->setMaxSeconds(45);
    page->setDescription("Robbing Agnes' house##Reach the vault, or leave by the door");
    page->base_makeActive(true);
}

void freeFrameDrawer() {
    delete page;
    page = nullptr;
    freeHouseTransitions();
    freeGalleryObjects();
    freeTools();
    freeHouseObjects();
    delete mainFont;
    delete mainFontFixed;
    delete numbersFontFixed;
    delete tinyFont;
    mainFont = mainFontFixed = numbersFontFixed = tinyFont = nullptr;
}

void drawFrame(char inUpdate) {
    if (page == nullptr) return;
    frameCount++;
    if (inUpdate) page->base_step();
    // Every 8th frame one robbery step: in and out of the first tile.
    if (frameCount % 8 == 0 && !page->getDone()) {
        int key = (frameCount / 8) % 2 == 1 ? 102 : 100;
        double start = cpuSeconds();
        page->base_specialKeyDown(key);
        page->base_specialKeyUp(key);
        stepCPU += cpuSeconds() - start;
        steps++;
    }

    // Rendering is asynchronous: wait for it, so its CPU is counted.
    glFinish();
    double start = cpuSeconds();
    page->base_draw(getViewCenterPosition(), (double)viewWidth);
    glFinish();
    drawCPU += cpuSeconds() - start;
    if (getenv("ROB_PAGE_SHOT") != nullptr) {
        if (frameCount == 10) saveScreenShot("robPage");
        if (frameCount == 12) exit(0);
        return;
    }
    if (frameCount == benchFrames) {
        printf("robbery page draw CPU per frame: %.3f ms over %d frames\n",
               1000 * drawCPU / benchFrames, benchFrames);
        printf("robbery step CPU per step: %.1f us over %d steps\n",
               steps > 0 ? 1e6 * stepCPU / steps : 0.0, steps);
        fflush(stdout);
        exit(0);
    }
}

void pointerMove(float inX, float inY) { if (page) page->base_pointerMove(inX, inY); }
void pointerDown(float inX, float inY) { if (page) page->base_pointerDown(inX, inY); }
void pointerDrag(float inX, float inY) { if (page) page->base_pointerDrag(inX, inY); }
void pointerUp(float inX, float inY) { if (page) page->base_pointerUp(inX, inY); }
void keyDown(unsigned char inASCII) {
    if (page == nullptr) return;
    if (inASCII == 'q') exit(0);
    page->base_keyDown(inASCII);
}
void keyUp(unsigned char inASCII) { if (page) page->base_keyUp(inASCII); }
void specialKeyDown(int inKey) { if (page) page->base_specialKeyDown(inKey); }
void specialKeyUp(int inKey) { if (page) page->base_specialKeyUp(inKey); }

void getSoundSamples(unsigned char *inBuffer, int inLength) { memset(inBuffer, 0, inLength); }
