// A page holding only a robbery grid, for screenshots under Xvfb: the robber
// walks in, the shroud settles, then he steps onto the vault.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "grid/RobHouseGridDisplay.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "shell/GamePage.h"
#include "shell/shellState.h"
#include "testGame.h"
#include "testPage.h"

#include <GL/gl.h>

namespace {

// 13 x 13: exterior walls, a brick wall down column 6, the vault at (4, 6).
std::string houseMap() {
    std::string text;
    for (int i = 0; i < 169; i++) {
        int x = i % 13, y = i / 13;
        // Later tests override earlier ones. Cell 78 has x 0 and y 6, so the border test sets "1"
        // and the i == 78 line puts "0" back, leaving a gap in the left wall. Column 6 is "2" in
        // rows 0 and 12 as well.
        const char *cell = "0";
        if (x == 0 || y == 0 || x == 12 || y == 12) cell = "1";
        if (x == 6) cell = "2";
        if (i == 78) cell = "0";
        if (x == 4 && y == 6) cell = "999";
        // Every cell but the first gets a leading "#", so 169 cells have 168 separators and none
        // trails.
        text += (i > 0 ? "#" : "") + std::string(cell);
    }
    return text;
}

class RobTestPage : public GamePage {
  public:
    RobTestPage() : mGrid(new RobHouseGridDisplay(0, 0)) {
        addComponent(mGrid);
        mGrid->setHouseMap(houseMap().c_str());
    }
    ~RobTestPage() { delete mGrid; }
    RobHouseGridDisplay *mGrid;
};

RobTestPage *page = nullptr;
int frameCount = 0;

// One full key press: the release follows at once, so no key stays held between calls. The page
// must already exist.
void walkRight() {
    page->base_specialKeyDown(102);
    page->base_specialKeyUp(102);
}

}  // namespace

const TestGameNames testGameNames = {"Bricklore robbery test page", "BrickloreRobTest",
                                     "robTestPage", "robTestPage", false};

void initFrameDrawer(int, int, int inTargetFrameRate, const char *, char) {
    startPageView(inTargetFrameRate);
    mainFont = new Font("font_8_16.tga", 1, 4, false, 1.0, 0);
    loadPageElements();
    page = new RobTestPage();
    page->base_makeActive(true);
}

void freeFrameDrawer() {
    // Torn down in reverse order of initFrameDrawer. The null page makes a later drawFrame return
    // early.
    delete page;
    page = nullptr;
    freePageElements();
    delete mainFont;
    mainFont = nullptr;
}

void drawFrame(char inUpdate) {
    if (page == nullptr) return;
    frameCount++;
    if (inUpdate) page->base_step();
    glMatrixMode(GL_MODELVIEW);
    page->base_draw(getViewCenterPosition(), (double)viewWidth);
    page->mGrid->draw();
    // The gap at x 0 and the vault at x 4 are four cells apart in row 6: two presses here, two
    // more at frame 62.
    if (frameCount == 3) {
        walkRight();
        walkRight();
    }
    if (frameCount == 60) saveScreenShot("rob");
    if (frameCount == 62) {
        walkRight();
        walkRight();
        printf("success %d\n", page->mGrid->getSuccess());
        fflush(stdout);
    }
    if (frameCount == 70) saveScreenShot("rob");
    if (frameCount == 72) exit(0);
}

// Zero bytes throughout, so the page is silent.
void getSoundSamples(unsigned char *inBuffer, int inLength) { memset(inBuffer, 0, inLength); }
