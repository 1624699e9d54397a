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

#include <string>

#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "pages/RobHousePage.h"
#include "shell/shellState.h"
#include "testGame.h"
#include "testHouses.h"
#include "testPage.h"

#include <GL/gl.h>

namespace {

RobHousePage *page = nullptr;
int frameCount = 0;
int benchFrames = 600;
double drawCPU = 0;
double stepCPU = 0;
int steps = 0;

}  // namespace

const TestGameNames testGameNames = {"Bricklore robbery page frame", "BrickloreRobFrame",
                                     "robPageBench", "robPageBench", false};

void initFrameDrawer(int, int, int inTargetFrameRate, const char *, char) {
    startPageView(inTargetFrameRate);
    benchFrames = countFromEnv("ROB_PAGE_FRAMES", benchFrames);
    setMouseReportingMode(true);
    loadShellFonts();
    loadPageElements();

    std::string map = getenv("ROB_PAGE_EMPTY") != nullptr ? emptyWalledHouse() : robberyHouse();
    std::string gallery = firstPaintingsGallery(5);

    page = new RobHousePage();
    page->setWifeName("Agnes");
    page->setSonName("Tom");
    page->setDaughterName("Ruth");
    page->setHouseMap(map.c_str());
    page->setBackpackContents("300:2#301:1#302:3#303:1#305:2");
    page->setGalleryContents(gallery.c_str());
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
    freePageElements();
    freeShellFonts();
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

void pointerMove(float inX, float inY) {
    if (page) page->base_pointerMove(inX, inY);
}
void pointerDown(float inX, float inY) {
    if (page) page->base_pointerDown(inX, inY);
}
void pointerDrag(float inX, float inY) {
    if (page) page->base_pointerDrag(inX, inY);
}
void pointerUp(float inX, float inY) {
    if (page) page->base_pointerUp(inX, inY);
}
void keyDown(unsigned char inASCII) {
    if (page == nullptr) return;
    if (inASCII == 'q') exit(0);
    page->base_keyDown(inASCII);
}
void keyUp(unsigned char inASCII) {
    if (page) page->base_keyUp(inASCII);
}
void specialKeyDown(int inKey) {
    if (page) page->base_specialKeyDown(inKey);
}
void specialKeyUp(int inKey) {
    if (page) page->base_specialKeyUp(inKey);
}

void getSoundSamples(unsigned char *inBuffer, int inLength) { memset(inBuffer, 0, inLength); }
