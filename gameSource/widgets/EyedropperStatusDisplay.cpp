/*
 * Draws one of two images depending on whether the command key is down, shows a tip while the
 * pointer is over it, and separately prints a balance with an optional cost. The key is asked for
 * on each draw, so no key events have to be tracked. The other pointer events are passed to
 * pointerMove, which keeps mHover up to date.
 */
#include "widgets/EyedropperStatusDisplay.h"

#include <math.h>
#include <stdio.h>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/util/log/AppLog.h"
#include "shell/shellState.h"

EyedropperStatusDisplay::EyedropperStatusDisplay(double inX, double inY, double inDrawScale)
    : PageComponent(inX, inY),
      mHover(false),
      mWide(0),
      mHigh(0),
      mOnSprite(nullptr),
      mOffSprite(nullptr),
      mDrawScale(inDrawScale) {
    Image *on = readTGAFile("eyedropperOn.tga");
    if (on == nullptr) {
        AppLog::errorF("Failed to read ON sprite for Eyedropper display: %s", "eyedropperOn.tga");
    } else {
        // The hover area comes from the ON image alone. If that file cannot be read, both sizes
        // stay 0 and the strict comparison in pointerMove never succeeds, so no tip appears.
        mWide = on->getWidth() * inDrawScale;
        mHigh = on->getHeight() * inDrawScale;
        mOnSprite = fillSprite(on, true);
        delete on;
    }
    Image *off = readTGAFile("eyedropperOff.tga");
    if (off == nullptr) {
        AppLog::errorF("Failed to read OFF sprite for Eyedropper display: %s", "eyedropperOff.tga");
    } else {
        mOffSprite = fillSprite(off, true);
        delete off;
    }
}

EyedropperStatusDisplay::~EyedropperStatusDisplay() {
    freeSprite(mOnSprite);
    freeSprite(mOffSprite);
}

void EyedropperStatusDisplay::draw() {
    setDrawColor(1, 1, 1, 1);
    drawSprite(isCommandKeyDown() ? mOnSprite : mOffSprite, {0, 0}, mDrawScale);
}

void EyedropperStatusDisplay::pointerMove(float inX, float inY) {
    if (fabs(inX) < mWide / 2 && fabs(inY) < mHigh / 2) {
        setToolTip(translate("eyedropperTip"));
        // Remembered so that the tip is cleared once, on leaving; clearing it on every move
        // outside would wipe tips set by other components.
        mHover = true;
    } else if (mHover) {
        setToolTip(nullptr);
        mHover = false;
    }
}

void drawBalance(int inBalance, int inCost) {
    setDrawColor(1, 1, 1, 1);
    if (mainFont != nullptr) {
        mainFont->drawString(translate("editBalance"), {9, 2}, alignRight);
    }
    // The label and the amounts use different fonts, so the label can appear even when the amounts
    // cannot.
    if (numbersFontFixed == nullptr) {
        return;
    }
    char text[32];
    snprintf(text, sizeof(text), "$%d", inBalance);
    numbersFontFixed->drawString(text, {8.875, 1.25}, alignRight);
    if (inCost > 0) {
        // A cost equal to the balance is still affordable: 80 against 80 is green, 80 against 50
        // is red.
        if (inBalance < inCost) {
            setDrawColor(1, 0, 0, 1);
        } else {
            setDrawColor(0.0667f, 0.686f, 0.455f, 1);
        }
        snprintf(text, sizeof(text), "-$%d", inCost);
        numbersFontFixed->drawString(text, {8.875, 0.5}, alignRight);
    }
}
