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
//   FRAME_PAGE        "edit" (default), "rob", "replay" (a taped robbery
//                     played at full speed, the robber walking round and
//                     round in the busy house), or "empty": no page
//                     drawn, only the platform's clear and swap, the baseline.
//   FRAME_MOVING      set: the house changes as in play.  On the robbery
//                     page the robber walks through the busy house
//                     (walkingHouse) and up and down its hall, a step every
//                     FRAME_STEP_EVERY frames (default 8; the shroud's fades
//                     change the frames between); on the edit page the
//                     pointer moves to another cell every frame.
//   FRAME_SHOTS       set: screenshots ("moving" prefix) of timed frames
//                     200 and 201, to show that the timed frames differ.
//   FRAME_SHOTS_AT    "a,b,...": screenshots ("moving" prefix) on those
//                     frames instead.
//   EDIT_PAGE_FRAMES  frames to time (default 600).
//   EDIT_PAGE_EMPTY   set: a house of bare floor instead.
//   EDIT_PAGE_SHOT    set: save a screenshot on frame 10 (or on the frame
//                     EDIT_PAGE_SHOT_FRAME names) and quit.
//   FRAME_NO_GRID     set: the page without its grid, to split the cost.
//   FRAME_SCRIPT      "stale": a 15 x 15 house; every ten frames one more
//                     thing changes (hover, tip, map, offset, view; on the
//                     robbery page robber moves), and the three frames after
//                     each change are saved as screenshots ("stale" prefix):
//                     drawn again where it changed, then twice put back
//                     from the copies.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "pages/EditHousePage.h"
#include "pages/ReplayRobHousePage.h"
#include "pages/RobHousePage.h"
#include "pages/RobberyLog.h"
#include "shell/shellState.h"
#include "testGame.h"
#include "testHouses.h"
#include "testPage.h"

#include <GL/gl.h>

namespace {

// Whole frames are timed from here on, past start-up and the first uploads.
const int firstTimedFrame = 100;

GamePage *page = nullptr;
RobHousePage *robPage = nullptr;
ReplayRobHousePage *replayPage = nullptr;
const char *pageName = "edit";
bool emptyFrames = false;
bool staleScript = false;
bool moving = false;
int stepEvery = 8;
int robberSteps = 0;
double stepCPU = 0;
int timedSteps = 0;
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

}  // namespace

const TestGameNames testGameNames = {"Bricklore edit page frame", "BrickloreEditFrame",
                                     "editPageBench", "editPageBench", false};

void initFrameDrawer(int, int, int inTargetFrameRate, const char *, char) {
    startPageView(inTargetFrameRate);
    benchFrames = countFromEnv("EDIT_PAGE_FRAMES", benchFrames);
    setMouseReportingMode(true);
    loadShellFonts();
    loadPageElements();

    staleScript = getenv("FRAME_SCRIPT") != nullptr && strcmp(getenv("FRAME_SCRIPT"), "stale") == 0;
    moving = getenv("FRAME_MOVING") != nullptr;
    stepEvery = countFromEnv("FRAME_STEP_EVERY", stepEvery);
    const char *which = getenv("FRAME_PAGE");
    bool robbing = which != nullptr && strcmp(which, "rob") == 0;
    bool replaying = which != nullptr && strcmp(which, "replay") == 0;
    // Beside the door of everyObjectHouse lies the vault: one step ends the
    // robbery.  In the walking house the robber crosses the house.
    std::string map =
        (moving && robbing) || replaying ? walkingHouse() : everyObjectHouse(staleScript ? 15 : 13);
    if (getenv("EDIT_PAGE_EMPTY") != nullptr) map = bareFloorHouse();
    if (getenv("EDIT_PAGE_MAP") != nullptr) map = getenv("EDIT_PAGE_MAP");
    // Three hung paintings and two archived, the arrows showing.
    std::string gallery = firstPaintingsGallery(5);

    if (which != nullptr && strcmp(which, "empty") == 0) {
        pageName = "empty";
        emptyFrames = true;
        return;
    }
    if (replaying) {
        pageName = "replay";
        RobberyLog log;
        log.robberName = "Ned";
        log.victimName = "Agnes";
        log.wifeName = "Agnes";
        log.sonName = "Tom";
        log.daughterName = "Ruth";
        log.houseMap = map;
        log.backpackContents = "300:2#301:1#302:3#305:1";
        // The walk of the robbery page's moving house, longer than any run.
        log.moveList = "m" + std::to_string(walkingHouseCell(1));
        for (int i = 2; i < 2000; i++) log.moveList += "#m" + std::to_string(walkingHouseCell(i));
        log.musicSeed = 7;
        replayPage = new ReplayRobHousePage();
        replayPage->setLog(log);
        page = replayPage;
        page->base_makeActive(true);
        replayPage->getGrid()->playAtFullSpeed();
        return;
    }
    if (robbing) {
        pageName = "robbery";
        robPage = new RobHousePage();
        robPage->setWifeName("Agnes");
        robPage->setSonName("Tom");
        robPage->setDaughterName("Ruth");
        robPage->setHouseMap(map.c_str());
        // A pack of tools, so the backpack row draws.
        robPage->setBackpackContents("300:2#301:1#302:3#305:1");
        robPage->setGalleryContents(gallery.c_str());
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
    editPage->setGalleryContents(gallery.c_str());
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
    freePageElements();
    freeShellFonts();
}

namespace {

// One change every ten frames from frame 20 on (FRAME_SCRIPT=stale).
void stepStaleScript() {
    // A cell's centre in page coordinates (the grid sits at the centre).
    auto cell = [](int inX, int inY) { return doublePair{0.875 * inX - 5.25, 0.875 * inY - 5.25}; };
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

// Whether FRAME_SHOTS or FRAME_SHOTS_AT asks for a screenshot of the frame.
bool shotFrame(int inFrame) {
    const char *at = getenv("FRAME_SHOTS_AT");
    if (at == nullptr) {
        return getenv("FRAME_SHOTS") != nullptr &&
               (inFrame == firstTimedFrame + 200 || inFrame == firstTimedFrame + 201);
    }
    for (const char *p = at; *p != '\0'; p++) {
        if ((p == at || p[-1] == ',') && atoi(p) == inFrame) return true;
    }
    return false;
}

// FRAME_MOVING: the house changes as it does in play.
void moveHouse() {
    if (robPage != nullptr) {
        if (frameCount % stepEvery != 0) return;
        int from = walkingHouseCell(robberSteps), to = walkingHouseCell(robberSteps + 1);
        int key = to == from + 1 ? 102 : to == from - 1 ? 100 : to > from ? 101 : 103;
        robberSteps++;
        // The step through the real page: key, grid, simulation, shroud.
        double start = cpuSeconds();
        page->base_specialKeyDown(key);
        page->base_specialKeyUp(key);
        if (frameCount >= firstTimedFrame) {
            stepCPU += cpuSeconds() - start;
            timedSteps++;
        }
        return;
    }
    if (replayPage != nullptr) {
        if (replayPage->getGrid()->getMoveListExhausted()) {
            fprintf(stderr, "the tape ended before the timed frames did\n");
            exit(1);
        }
        return;
    }
    // The pointer over the cells of the middle row and back, one a frame.
    int along = frameCount % 22;
    int col = along < 11 ? 1 + along : 21 - along;
    page->base_pointerMove((float)(0.875 * col - 5.25), (float)(0.875 * 6 - 5.25));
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
        // A robbery that ended, or a robber who did not walk where he was
        // sent, timed another house.
        if (moving && robPage != nullptr &&
            (robPage->getDone() ||
             robPage->getGrid()->getRobberIndex() != walkingHouseCell(robberSteps))) {
            fprintf(stderr, "the robber did not walk through the timed frames\n");
            exit(1);
        }
        double whole = cpuSeconds() - wholeFramesStart;
        printf("%s page draw CPU per frame: %.3f ms over %d frames\n", pageName,
               1000 * benchCPU / benchFrames, benchFrames);
        printf("%s page whole frame CPU per frame: %.3f ms over %d frames\n", pageName,
               1000 * whole / benchFrames, benchFrames);
        printf("%s page resident memory: %.0f MB\n", pageName, residentMB());
        if (timedSteps > 0) {
            printf("%s page robbery step CPU per step: %.1f us over %d steps\n", pageName,
                   1e6 * stepCPU / timedSteps, timedSteps);
        }
        fflush(stdout);
        exit(0);
    }
    if (emptyFrames || page == nullptr) return;
    if (inUpdate) page->base_step();
    if (moving) moveHouse();
    if (shotFrame(frameCount)) saveScreenShot("moving");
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
