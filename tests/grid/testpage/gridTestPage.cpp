// A page holding the house grid and an object picker over a house that uses
// every kind of shipped house object, run on the real platform.  Used by the
// screenshot test and the drawing benchmark; can also be played by hand.
//
// Environment:
//   GRID_PAGE_SCRIPT  "shot" (default): hover a cell, take screenshots,
//                     quit; "bench": time N drawn frames of the grid and
//                     print the CPU per frame; "play": stay open.
//   GRID_PAGE_FRAMES  frames for the benchmark (default 600).
//   GRID_PAGE_EMPTY   set: a house of bare floor instead.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/tools.h"
#include "grid/HouseGridDisplay.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "shell/GamePage.h"
#include "shell/shellState.h"
#include "testGame.h"
#include "testHouses.h"
#include "testPage.h"
#include "widgets/HouseObjectPicker.h"
#include "widgets/elementSprites.h"

#include <GL/gl.h>

namespace {

// The platform applies the view centre to the projection once per frame, so
// the component framework's per-child shift of the view centre does not move
// what a child draws.  Until that is fixed, the page's components draw
// themselves and their children under a translated model-view matrix
// (scissor boxes and screen grabs follow that matrix; the drawing layer is
// told of every change, as the platform tells it of its own).
//
// Reaches the children of any component (a pointer to the protected member,
// formed through a derived class, needs no downcast).
struct TreeAccess : public PageComponent {
    TreeAccess() : PageComponent(0, 0) {}
    static SimpleVector<PageComponent *> &children(PageComponent *inComponent) {
        return inComponent->*(&TreeAccess::mComponents);
    }
};

void drawPlaced(PageComponent *inComponent) {
    doublePair position = inComponent->getPosition();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(position.x, position.y, 0);
    // Like the platform's view changes: recorded calls land where made.
    drawingViewChanged();
    SimpleVector<PageComponent *> &children = TreeAccess::children(inComponent);
    for (int i = 0; i < children.size(); i++) {
        PageComponent *child = *children.getElement(i);
        if (child->isVisible()) {
            drawPlaced(child);
        }
    }
    inComponent->draw();
    glPopMatrix();
    drawingViewChanged();
}

template <class T>
class Placed : public T {
  public:
    template <class... A>
    Placed(A... inArgs) : T(inArgs...) {}
    void base_draw(doublePair, double) override { drawPlaced(this); }
};

class GridTestPage : public GamePage, public ActionListener {
  public:
    GridTestPage() : mGrid(nullptr), mPicker(nullptr) {
        mPicker = new Placed<HouseObjectPicker>(8.0, 4.0, (char)false);
        mPicker->setPriceList(
            "p:2@10#3@25#10@8#11@30#12@40#13@12#14@6#15@9#30@5#31@7#32@6#33@3#40@15#41@11#"
            "42@20#43@35#44@45#45@50#50@40#51@4#52@13#60@30#61@2#62@2#63@2#64@3#65@5#80@60#"
            "81@20#0@1:s");
        mGrid = new Placed<HouseGridDisplay>(-2.5, 0.0, mPicker);
        addComponent(mGrid);
        addComponent(mPicker);
        mGrid->setWifeName("Agnes");
        mGrid->setSonName("Tom");
        mGrid->setDaughterName("Ruth");
        mGrid->setWifeMoney(120);
        mPicker->setWifeName("Agnes");
        if (getenv("GRID_PAGE_EMPTY") != nullptr) {
            mGrid->setHouseMap(bareFloorHouse().c_str());
        } else {
            mGrid->setHouseMap(everyObjectHouse().c_str());
        }
        mGrid->addActionListener(this);
    }

    ~GridTestPage() {
        delete mGrid;
        delete mPicker;
    }

    void actionPerformed(GUIComponent *) override {
        printf("grid action: placed %d diff %d motion %d\n", mGrid->getLastPlacedObject(),
               mGrid->didLastActionChangeDiff(), mGrid->wasLastActionPlayerMotion());
        fflush(stdout);
    }

    HouseGridDisplay *mGrid;
    HouseObjectPicker *mPicker;
};

GridTestPage *page = nullptr;
int frameCount = 0;
std::string script = "shot";
int benchFrames = 600;
double benchCPU = 0;

}  // namespace

const TestGameNames testGameNames = {"Bricklore grid test page", "BrickloreGridTest",
                                     "gridTestPage", "gridTestPage", false};

void initFrameDrawer(int, int, int inTargetFrameRate, const char *, char) {
    startPageView(inTargetFrameRate);
    const char *s = getenv("GRID_PAGE_SCRIPT");
    if (s != nullptr) script = s;
    benchFrames = countFromEnv("GRID_PAGE_FRAMES", benchFrames);
    setMouseReportingMode(true);
    mainFont = new Font("font_8_16.tga", 1, 4, false, 1.0, 0);
    numbersFontFixed = new Font("font_8_16.tga", 1, 4, true, 1.0, 0);
    attachElementSprites();
    initHouseObjects();
    initTools();
    initGalleryObjects();
    page = new GridTestPage();
    page->base_makeActive(true);

    // The house must show every shipped object (the robber and the start
    // marker are drawn by the grid itself).
    int numIDs = 0;
    int *ids = getFullObjectIDList(&numIDs);
    std::string missing;
    HouseGridDisplay *grid = page->mGrid;
    int cells = grid->getFullMapD() * grid->getFullMapD();
    for (int i = 0; i < numIDs; i++) {
        if (ids[i] == robberObjectID || ids[i] == startObjectID) continue;
        bool found = false;
        for (int c = 0; c < cells && !found; c++) {
            found = grid->getCellID(c) == ids[i] || grid->getCellMobileID(c) == ids[i];
        }
        if (!found) missing += " " + std::to_string(ids[i]);
    }
    delete[] ids;
    printf("objects missing from the house:%s\n", missing.empty() ? " none" : missing.c_str());
    fflush(stdout);
}

void freeFrameDrawer() {
    delete page;
    page = nullptr;
    freeGalleryObjects();
    freeTools();
    freeHouseObjects();
    detachElementSprites();
    delete mainFont;
    delete numbersFontFixed;
    mainFont = numbersFontFixed = nullptr;
}

void drawFrame(char inUpdate) {
    if (page == nullptr) return;
    frameCount++;
    if (inUpdate) page->base_step();

    if (script == "bench") {
        // The page's background and tip, then the grid alone, timed.
        doublePair center = getViewCenterPosition();
        glFinish();
        double start = cpuSeconds();
        glPushMatrix();
        glTranslated(page->mGrid->getPosition().x, page->mGrid->getPosition().y, 0);
        page->mGrid->draw();
        glPopMatrix();
        // Rendering is asynchronous: wait for it, so its CPU is counted
        // (GRID_PAGE_NO_FINISH measures the submission alone).
        if (getenv("GRID_PAGE_NO_FINISH") == nullptr) glFinish();
        setViewCenterPosition((float)center.x, (float)center.y);
        benchCPU += cpuSeconds() - start;
        if (frameCount == benchFrames) {
            printf("grid draw CPU per frame: %.3f ms over %d frames\n",
                   1000 * benchCPU / benchFrames, benchFrames);
            fflush(stdout);
            exit(0);
        }
        return;
    }

    page->base_draw(getViewCenterPosition(), (double)viewWidth);

    if (script == "shot") {
        // The grid sits at (-2.5, 0): hover window cell (7, 1), a free cell,
        // so the wall preview shows, then the robber walks one step.
        if (frameCount == 5) {
            page->mPicker->setSelectedObject(2);
            page->base_pointerMove((float)(-2.5 + 0.875 * 7 - 5.25), (float)(0.875 * 1 - 5.25));
        }
        if (frameCount == 10) saveScreenShot("grid");
        if (frameCount == 12) {
            page->base_pointerMove(8, 4);  // opens the picker's drop-down
            page->base_specialKeyDown(102);
            page->base_specialKeyUp(102);
        }
        if (frameCount == 16) saveScreenShot("grid");
        if (frameCount == 18) {
            printf("map snapshot %s\n", page->mGrid->saveWholeMapImage() ? "written" : "failed");
            fflush(stdout);
        }
        if (frameCount == 20) exit(0);
    }
}

// Input can arrive before the page exists (it is built on the second frame).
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
    if (inASCII == '=') saveScreenShot("grid");
    if (inASCII == 'm') page->mGrid->saveWholeMapImage();
    if (inASCII == 'p') {
        printf("house map: %s\n", page->mGrid->getHouseMap().c_str());
        fflush(stdout);
    }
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
