// The whole edit page (grid, picker, gallery, buttons, balance, status and
// tips) or the whole robbery page (grid with shroud, backpack, gallery,
// buttons, tips) over a house that uses every kind of shipped object, on the
// real platform, for timing drawn frames.
//
// Two figures: the CPU of the page's draw call alone, and the CPU of whole
// frames (clear, draw, swap, events) from frame 100 to frame 100 + frames,
// which is what a player's machine pays.
//
// Environment:
//   FRAME_PAGE        "edit" (default), "rob", or "empty": no page drawn,
//                     only the platform's clear and swap, the baseline.
//   EDIT_PAGE_FRAMES  frames to time (default 600).
//   EDIT_PAGE_EMPTY   set: a house of bare floor instead.
//   EDIT_PAGE_SHOT    set: save a screenshot on frame 10 (or on the frame
//                     EDIT_PAGE_SHOT_FRAME names) and quit.
//   FRAME_NO_GRID     set: the page without its grid, to split the cost.
//   FRAME_SCRIPT      "stale": a 15 x 15 house; every ten frames one more
//                     thing changes (hover, tip, map, offset, view; on the
//                     robbery page robber moves), and the three frames after
//                     each change are saved as screenshots ("stale" prefix):
//                     drawn, drawn and copied, put back from the copies.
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
#include "pages/EditHousePage.h"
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
    "1 1 1 1 1 1 1 1 1 1 1 1 1",          "1 31 0 33 2 60 61 61 61 50 0 0 1",
    "1 0 0 0 10 0 0 0 43 0 51 0 1",       "1 32 0 30 2 0 65 0 44 0 0 52 1",
    "1 2 13 2 2 0 62 64 63 0 0 0 1",      "1 0 0 0 2 0 0 0 0 0 45 0 1",
    "0 999 0,80 0 11 0 20 0 41 0 42 0 1", "1 0 0 0 2 0 0 0 0 0 0 0 1",
    "1 3 3 12 3 0 22 0 40 0 0,81 0 1",    "1 0 0 0 3 0 0 0 0 0 14 15 1",
    "1 21:2 0 0 3 0 2:2 0 13:2 0 0 0 1",  "1 0 0 0 3 0 998 0 0 0 0 0 1",
    "1 1 1 1 1 1 1 1 1 1 1 1 1",
};

// The house above, in the lower left of a larger one of walls when inSide
// is more than 13.
std::string houseMap(int inSide = 13) {
    std::string text;
    for (int y = 0; y < inSide; y++) {
        std::string row = y < 13 ? houseRows[12 - y] : "";
        size_t start = 0;
        for (int x = 0; x < inSide; x++) {
            if (x > 0 || y > 0) text += "#";
            if (y >= 13 || x >= 13) {
                text += "1";
                continue;
            }
            size_t end = row.find(' ', start);
            if (end == std::string::npos) end = row.size();
            text += row.substr(start, end - start);
            start = end + 1;
        }
    }
    return text;
}

// Whole frames are timed from here on, past start-up and the first uploads.
const int firstTimedFrame = 100;

GamePage *page = nullptr;
RobHousePage *robPage = nullptr;
const char *pageName = "edit";
bool emptyFrames = false;
bool staleScript = false;
int frameCount = 0;
int benchFrames = 600;
double benchCPU = 0;
double wholeFramesStart = 0;

// Resident memory of this process in MB, from /proc; 0 when unreadable.
double residentMB() {
    FILE *f = fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    double mb = 0;
    while (fgets(line, sizeof(line), f) != nullptr) {
        long kb;
        if (sscanf(line, "VmRSS: %ld", &kb) == 1) mb = kb / 1024.0;
    }
    fclose(f);
    return mb;
}

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace

const char *getWindowTitle() { return "Bricklore edit page frame"; }
const char *getAppName() { return "BrickloreEditFrame"; }
const char *getFontTGAFileName() { return "font_8_16.tga"; }
char *getCustomRecordedGameData() { return newString("editPageBench"); }
char *getHashSalt() { return newString("editPageBench"); }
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
    const char *f = getenv("EDIT_PAGE_FRAMES");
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

    staleScript = getenv("FRAME_SCRIPT") != nullptr && strcmp(getenv("FRAME_SCRIPT"), "stale") == 0;
    std::string map = houseMap(staleScript ? 15 : 13);
    if (getenv("EDIT_PAGE_EMPTY") != nullptr) {
        map.clear();
        for (int i = 0; i < 169; i++)
            map += (i > 0 ? "#" : "") + std::string(i == 79 ? "999" : "0");
    }
    if (getenv("EDIT_PAGE_MAP") != nullptr) map = getenv("EDIT_PAGE_MAP");
    // Three hung paintings and two archived, the arrows showing.
    std::string gallery;
    int numPaintings = 0;
    int *paintings = getFullGalleryObjectIDList(&numPaintings);
    for (int i = 0; i < numPaintings && i < 5; i++) {
        gallery += (i > 0 ? "#" : "") + std::to_string(paintings[i]);
    }
    delete[] paintings;

    const char *which = getenv("FRAME_PAGE");
    if (which != nullptr && strcmp(which, "empty") == 0) {
        pageName = "empty";
        emptyFrames = true;
        return;
    }
    if (which != nullptr && strcmp(which, "rob") == 0) {
        pageName = "robbery";
        robPage = new RobHousePage();
        robPage->setWifeName("Agnes");
        robPage->setSonName("Tom");
        robPage->setDaughterName("Ruth");
        robPage->setHouseMap(map.c_str());
        // A pack of tools, so the backpack row draws.
        robPage->setBackpackContents("300:2#301:1#302:3#305:1");
        robPage->setGalleryContents(gallery.empty() ? "#" : gallery.c_str());
        robPage->setMaxSeconds(3000);
        robPage->setMusicSeed(7);
        page = robPage;
        page->base_makeActive(true);
        if (getenv("FRAME_NO_GRID") != nullptr) robPage->getGrid()->setVisible(false);
        return;
    }
    EditHousePage *editPage = new EditHousePage();
    page = editPage;
    editPage->setWifeName("Agnes");
    editPage->setSonName("Tom");
    editPage->setDaughterName("Ruth");
    editPage->setPurchaseList("#");
    editPage->setSellList("#");
    editPage->setHouseMap(map.c_str());
    editPage->setVaultContents("#");
    editPage->setBackpackContents("#");
    editPage->setGalleryContents(gallery.empty() ? "#" : gallery.c_str());
    editPage->setPriceList(
        "p:2@10#3@25#10@8#11@30#12@40#13@12#14@6#15@9#30@5#31@7#32@6#33@3#40@15#41@11#"
        "42@20#43@35#44@45#45@50#50@40#51@4#52@13#60@30#61@2#62@2#63@2#64@3#65@5#80@60#"
        "81@20#0@1:s");
    editPage->setNumberOfTapes(1);
    editPage->setLootValue(2000);
    editPage->setMustSelfTest(false);
    page->base_makeActive(true);
    if (getenv("FRAME_NO_GRID") != nullptr) editPage->getGrid()->setVisible(false);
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

namespace {

// One change every ten frames from frame 20 on (FRAME_SCRIPT=stale).
void stepStaleScript() {
    // A cell's centre in page coordinates (the grid sits at the centre).
    auto cell = [](int inX, int inY) {
        return doublePair{0.875 * inX - 5.25, 0.875 * inY - 5.25};
    };
    int step = (frameCount - 20) / 10;
    if (frameCount >= 20 && (frameCount - 20) % 10 == 0) {
        if (robPage != nullptr) {
            switch (step) {
                case 0:
                case 1:
                case 3:
                    // The robber walks right: he, the shroud and the fades move.
                    page->base_specialKeyDown(102);
                    page->base_specialKeyUp(102);
                    break;
                case 2:
                    page->setToolTip("A tip of the script");
                    break;
                case 4:
                    setViewCenterPosition(0.5f, -0.25f);
                    break;
                default:
                    exit(0);
            }
        } else {
            doublePair at;
            switch (step) {
                case 0:
                    // Hover on another cell.
                    at = cell(3, 2);
                    page->base_pointerMove((float)at.x, (float)at.y);
                    break;
                case 1:
                    page->setToolTip("A tip of the script");
                    break;
                case 2:
                    // Places the picker's object: the map and the balance change.
                    at = cell(3, 2);
                    page->base_pointerDown((float)at.x, (float)at.y);
                    page->base_pointerUp((float)at.x, (float)at.y);
                    break;
                case 3:
                    static_cast<EditHousePage *>(page)->getGrid()->setVisibleOffset(2, 2);
                    break;
                case 4:
                    setViewCenterPosition(0.5f, -0.25f);
                    break;
                default:
                    exit(0);
            }
        }
    }
    int sinceChange = (frameCount - 20) % 10;
    if (frameCount >= 20 && sinceChange >= 1 && sinceChange <= 3) saveScreenShot("stale");
}

}  // namespace

void drawFrame(char inUpdate) {
    frameCount++;
    // Whole frames: everything the platform and the page did between the
    // start of this frame and the start of the last timed one.
    if (frameCount == firstTimedFrame) {
        glFinish();
        wholeFramesStart = cpuSeconds();
    }
    if (frameCount == firstTimedFrame + benchFrames) {
        glFinish();
        double whole = cpuSeconds() - wholeFramesStart;
        printf("%s page draw CPU per frame: %.3f ms over %d frames\n", pageName,
               1000 * benchCPU / benchFrames, benchFrames);
        printf("%s page whole frame CPU per frame: %.3f ms over %d frames\n", pageName,
               1000 * whole / benchFrames, benchFrames);
        printf("%s page resident memory: %.0f MB\n", pageName, residentMB());
        fflush(stdout);
        exit(0);
    }
    if (emptyFrames || page == nullptr) return;
    if (inUpdate) page->base_step();
    // A pointer over a cell, so the tip and the placement preview draw too.
    if (frameCount == 2)
        page->base_pointerMove((float)(0.875 * 7 - 5.25), (float)(0.875 * 1 - 5.25));

    // Rendering is asynchronous: wait for it, so its CPU is counted.
    bool timed = frameCount >= firstTimedFrame;
    if (timed) glFinish();
    double start = cpuSeconds();
    page->base_draw(getViewCenterPosition(), (double)viewWidth);
    if (timed) {
        glFinish();
        benchCPU += cpuSeconds() - start;
    }
    if (staleScript) stepStaleScript();
    if (getenv("EDIT_PAGE_SHOT") != nullptr) {
        const char *f = getenv("EDIT_PAGE_SHOT_FRAME");
        int shotFrame = f != nullptr && atoi(f) > 0 ? atoi(f) : 10;
        if (frameCount == shotFrame) saveScreenShot(robPage != nullptr ? "robPage" : "editPage");
        if (frameCount == shotFrame + 2) exit(0);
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
    if (inASCII == '=') {
        saveScreenShot("keyed");
        return;
    }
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
