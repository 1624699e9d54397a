/*
 * Supplies the platform's string drawing callbacks and sets up what a page program draws with. The
 * callbacks draw through mainFont, which exists only between loadShellFonts and freeShellFonts.
 * Element banks are loaded and freed as a group, and firstPaintingsGallery needs them loaded
 * because it reads the gallery's ids.
 */
#include "testPage.h"

#include "elements/galleryObjects.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "shell/shellState.h"
#include "widgets/elementSprites.h"

void initDrawString(int, int) {
    setViewCenterPosition(0, 0);
    setViewSize((float)viewWidth);
    initDrawUtils();
}

void freeDrawString() { freeDrawUtils(); }

void drawString(const char *inString, char) {
    // Without a loaded font the string is skipped, so drawing before loading or after freeing does
    // no harm.
    if (mainFont != nullptr) {
        setDrawColor(1, 1, 1, 1);
        mainFont->drawString(inString, {0, 0}, alignCenter);
    }
}

void startPageView(int inTargetFrameRate) {
    frameRateFactor = frameRateFactorFor(inTargetFrameRate);
    setViewCenterPosition(0, 0);
    setViewSize((float)viewWidth);
}

void loadShellFonts() {
    // The old pointers are overwritten, not deleted, so call freeShellFonts before loading again.
    mainFont = new Font("font_8_16.tga", 1, 4, false, 1.0, 0);
    mainFontFixed = new Font("font_8_16.tga", 1, 4, true, 1.0, 0);
    numbersFontFixed = new Font("font_8_16.tga", 1, 4, true, 1.0, 5);
    tinyFont = new Font("font_4_8.tga", 1, 2, false, 1.0, 0);
}

void freeShellFonts() {
    delete mainFont;
    delete mainFontFixed;
    delete numbersFontFixed;
    delete tinyFont;
    // Nulling the pointers keeps drawString off deleted fonts and makes a second free harmless.
    mainFont = mainFontFixed = numbersFontFixed = tinyFont = nullptr;
}

void loadPageElements() {
    attachElementSprites();
    initHouseObjects();
    initTools();
    initGalleryObjects();
    initHouseTransitions();
}

void freePageElements() {
    freeHouseTransitions();
    freeGalleryObjects();
    freeTools();
    freeHouseObjects();
    detachElementSprites();
}

std::string firstPaintingsGallery(int inCount) {
    std::string gallery;
    int numPaintings = 0;
    int *paintings = getFullGalleryObjectIDList(&numPaintings);
    // Stops at whichever runs out first: ids 4, 7, 9 with inCount 2 give "4#7", and a count of 0
    // or less gives "#".
    for (int i = 0; i < numPaintings && i < inCount; i++) {
        gallery += (i > 0 ? "#" : "") + std::to_string(paintings[i]);
    }
    delete[] paintings;
    return gallery.empty() ? "#" : gallery;
}
