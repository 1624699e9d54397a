/*
 * Gives game pages their common frame: status line, tool tip with fade-out, waiting icon with
 * retry warning, and the shutdown notice. base_step advances the fades and base_draw paints the
 * result through a kept region; subclasses add their own content through draw and
 * drawUnderComponents. Status and tips belong to each page, while the waiting state, its sprites
 * and the notice are static, so the icon carries on smoothly when pages change. The waiting icon
 * takes its colour from the retry status of the serial request on the wire.
 */
#include "shell/GamePage.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "elements/formatText.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/serialWebRequests.h"
#include "shell/message.h"
#include "shell/shellState.h"

int GamePage::sPageCount = 0;
SpriteHandle GamePage::sWaitingSprites[3] = {nullptr, nullptr, nullptr};
SpriteHandle GamePage::sResponseWarningSprite = nullptr;
int GamePage::sCurrentWaitingSprite = 0;
// -1 means no earlier picture to blend out, as at the start of a wait.
int GamePage::sLastWaitingSprite = -1;
int GamePage::sWaitingSpriteDirection = 1;
double GamePage::sCurrentWaitingSpriteFade = 0;
bool GamePage::sResponseWarningShowing = false;
doublePair GamePage::sResponseWarningPosition = {0, 0};
double GamePage::sWaitingFade = 0;
bool GamePage::sWaiting = false;
bool GamePage::sShowWaitingWarningOnly = false;
bool GamePage::sShutdownPendingWarning = false;
KeptRegionHandle GamePage::sWindowRegion = nullptr;

namespace {

const doublePair waitingIconPosition = {9.25, 7.0};

bool requestOnWire() { return currentActiveSerialWebRequest != -1; }

}  // namespace

GamePage::GamePage()
    : PageComponent(0, 0),
      mStatusError(false),
      mStatusMessageKey(nullptr),
      mStatusMessage(nullptr),
      mTip(nullptr),
      mLastTip(nullptr),
      mLastTipFade(1.0),
      mTipAtTopOfScreen(false),
      mResponseWarningTipShowing(false) {
    // The first page loads the shared pictures and region, and the destructor of the last one
    // frees them, so sPageCount must match the number of living pages.
    if (sPageCount == 0) {
        sWindowRegion = newKeptRegion();
        // Missing pictures leave null sprites, which draw nothing.
        sWaitingSprites[0] = loadSprite("loading.tga", true);
        sWaitingSprites[1] = loadSprite("loading2.tga", true);
        sWaitingSprites[2] = loadSprite("loading3.tga", true);
        sResponseWarningSprite = loadSprite("responseWarning.tga", true);
    }
    sPageCount++;
}

GamePage::~GamePage() {
    delete[] mStatusMessage;
    delete[] mTip;
    delete[] mLastTip;
    sPageCount--;
    if (sPageCount == 0) {
        for (int i = 0; i < 3; i++) {
            freeSprite(sWaitingSprites[i]);
            sWaitingSprites[i] = nullptr;
        }
        freeSprite(sResponseWarningSprite);
        sResponseWarningSprite = nullptr;
        freeKeptRegion(sWindowRegion);
        sWindowRegion = nullptr;
    }
}

// Resets the animation and the flags but leaves page count, sprites and region alone, as living
// pages still use them.
void GamePage::resetSharedState() {
    sCurrentWaitingSprite = 0;
    sLastWaitingSprite = -1;
    sWaitingSpriteDirection = 1;
    sCurrentWaitingSpriteFade = 0;
    sResponseWarningShowing = false;
    sResponseWarningPosition = {0, 0};
    sWaitingFade = 0;
    sWaiting = false;
    sShowWaitingWarningOnly = false;
    sShutdownPendingWarning = false;
}

void GamePage::setStatus(const char *inStatusMessageKey, char inError) {
    mStatusMessageKey = inStatusMessageKey;
    mStatusError = inError;
    // A direct text is drawn in preference to a key, so it has to go for the new key to show. A
    // null key therefore clears the status altogether.
    delete[] mStatusMessage;
    mStatusMessage = nullptr;
}

void GamePage::setStatusDirect(const char *inStatusMessage, char inError) {
    delete[] mStatusMessage;
    mStatusMessage = nullptr;
    // Null removes just the direct text; a key set earlier stays and shows again.
    if (inStatusMessage != nullptr) {
        mStatusMessage = stringDuplicate(inStatusMessage);
        mStatusMessageKey = nullptr;
    }
    mStatusError = inError;
}

char GamePage::isStatusShowing() {
    return mStatusMessage != nullptr || mStatusMessageKey != nullptr;
}

void GamePage::setTipPosition(char inTop) { mTipAtTopOfScreen = inTop; }

void GamePage::fadeOutCurrentTip() {
    delete[] mLastTip;
    // Ownership moves from mTip to mLastTip, so the text stays alive while it fades.
    mLastTip = mTip;
    mTip = nullptr;
    mLastTipFade = 1.0;
}

void GamePage::setToolTip(const char *inTip) {
    if (mTip != nullptr) {
        // Taking a tip away starts its fade, while a new text replaces the old one at once. Null
        // with no tip showing leaves a running fade alone.
        if (inTip == nullptr) {
            fadeOutCurrentTip();
        } else {
            delete[] mTip;
            mTip = nullptr;
        }
    }
    mTip = inTip != nullptr ? stringDuplicate(inTip) : nullptr;
    // Cleared for every new tip, so pointerMove has to set the flag after its call, not before.
    mResponseWarningTipShowing = false;
}

void GamePage::clearToolTip(const char *inTipToClear) {
    // Compares texts, so a widget can withdraw its own tip without removing a different one shown
    // since.
    if (mTip != nullptr && inTipToClear != nullptr && strcmp(mTip, inTipToClear) == 0) {
        fadeOutCurrentTip();
    }
}

void GamePage::setWaiting(char inWaiting, char inWarningOnly) {
    sWaiting = inWaiting;
    sShowWaitingWarningOnly = inWarningOnly;
    // The retry explanation belongs to the wait that has just ended, so it goes too. Tips from
    // elsewhere stay.
    if (!inWaiting && mResponseWarningTipShowing) {
        setToolTip(nullptr);
    }
}

void GamePage::showShutdownPendingWarning() {
    sShutdownPendingWarning = true;
    // Events stay ignored until the space bar is pressed, which base_keyDown handles.
    setIgnoreEvents(true);
}

void GamePage::base_step() {
    // Widgets, tips and the waiting icon stand still while the notice is up.
    if (sShutdownPendingWarning) {
        return;
    }
    PageComponent::base_step();

    // At a frameRateFactor of 1 a tip fades out in about 40 steps; the waiting icon below takes
    // about 20 each way.
    mLastTipFade -= 0.025 * frameRateFactor;
    if (mLastTipFade < 0) {
        mLastTipFade = 0;
    }

    // In warning-only mode the icon stays hidden until the request is slow or restarted. With no
    // request on the wire the handle is -1 and the status 0.
    bool wanted =
        sWaiting && canShowWaitingIcon() &&
        (!sShowWaitingWarningOnly || getWebRequestRetryStatus(currentActiveSerialWebRequest) > 0);
    if (wanted) {
        sWaitingFade += 0.05 * frameRateFactor;
        if (sWaitingFade > 1) {
            sWaitingFade = 1;
        }
    } else {
        sWaitingFade -= 0.05 * frameRateFactor;
        if (sWaitingFade < 0) {
            sWaitingFade = 0;
        }
    }

    if (sWaitingFade > 0) {
        sCurrentWaitingSpriteFade += 0.025 * frameRateFactor;
        if (sCurrentWaitingSpriteFade > 1) {
            sCurrentWaitingSpriteFade = 0;
            sLastWaitingSprite = sCurrentWaitingSprite;
            // The pictures run back and forth as 0, 1, 2, 1, 0. From picture 1 the direction
            // decides: 1 + 1 leads to 2, 1 - 1 back to 0.
            if (sCurrentWaitingSprite == 0) {
                sWaitingSpriteDirection = 1;
                sCurrentWaitingSprite = 1;
            } else if (sCurrentWaitingSprite == 1) {
                sCurrentWaitingSprite = 1 + sWaitingSpriteDirection;
            } else {
                sWaitingSpriteDirection = -1;
                sCurrentWaitingSprite = 1;
            }
        }
    } else {
        // Starts over once the icon has faded out completely, so a short gap between two waits
        // does not make the animation jump.
        sCurrentWaitingSprite = 0;
        sLastWaitingSprite = -1;
        sCurrentWaitingSpriteFade = 0;
        sWaitingSpriteDirection = 1;
    }
}

// A page's picture changes only when something on it does, yet redrawing
// its widgets and texts glyph by glyph costs several empty frames on a
// software rasteriser: while the calls stay the same, one copy of the
// window replaces them.  The window is the view's square cut to the
// window's shape; the frame's clear colour lies under the page.
void GamePage::base_draw(doublePair inViewCenter, double inViewSize) {
    double width = inViewSize, height = inViewSize;
    // A view size of 16 with a fraction of 0.5 gives 16 by 8; a fraction of 2 gives 8 by 16.
    if (viewHeightFraction < 1) {
        height *= viewHeightFraction;
    } else if (viewHeightFraction > 1) {
        width /= viewHeightFraction;
    }
    // Where the view really is: the rectangle goes through its transform.
    doublePair center = getViewCenterPosition();
    beginKeptRegion(sWindowRegion, center.x - width / 2, center.y - height / 2, width, height);
    drawWholePage(inViewCenter, inViewSize);
    endKeptRegion();
}

void GamePage::drawWholePage(doublePair inViewCenter, double inViewSize) {
    // The notice replaces the whole page, including the subclass's drawing.
    if (sShutdownPendingWarning) {
        drawMessage("shutdownPendingWarning", {0, 0}, false, 1.0);
        return;
    }

    // Later calls paint over earlier ones: background, widgets, status, tip, waiting icon, and the
    // subclass's draw on top.
    drawUnderComponents(inViewCenter, inViewSize);
    PageComponent::base_draw(inViewCenter, inViewSize);

    if (mStatusMessage != nullptr) {
        drawMessage(mStatusMessage, {0, -5}, mStatusError, 1.0);
    } else if (mStatusMessageKey != nullptr) {
        drawMessage(mStatusMessageKey, {0, -5}, mStatusError, 1.0);
    }

    doublePair tipPos = {0, mTipAtTopOfScreen ? 7.0 : -7.0};
    // A current tip hides one that is still fading, as both use the same place.
    if (mTip != nullptr) {
        drawMessage(mTip, tipPos, false, 1.0);
    } else if (mLastTip != nullptr && mLastTipFade > 0) {
        drawMessage(mLastTip, tipPos, false, mLastTipFade);
    }

    // The warning is only live while it is drawn, so that pointer movement
    // elsewhere leaves other tips alone.
    sResponseWarningShowing = false;
    if (sWaitingFade > 0) {
        float r = 1, g = 1, b = 1;
        bool warning = false;
        if (sWaiting && requestOnWire()) {
            int status = getWebRequestRetryStatus(currentActiveSerialWebRequest);
            // Orange marks a slow first attempt, red a restarted request. Red alone brings the
            // warning and its hover area.
            if (status == 1) {
                r = 1;
                g = 0.4666f;
                b = 0;
            } else if (status >= 2) {
                r = 1;
                g = 0;
                b = 0;
                warning = true;
            }
        }
        // The two pictures cross-fade: at 0.25 the new one has a quarter and the old one three
        // quarters of the icon's opacity.
        setDrawColor(r, g, b, (float)(sCurrentWaitingSpriteFade * sWaitingFade));
        drawSprite(sWaitingSprites[sCurrentWaitingSprite], waitingIconPosition, 1.0 / 16);
        if (sLastWaitingSprite != -1) {
            setDrawColor(r, g, b, (float)(sWaitingFade * (1 - sCurrentWaitingSpriteFade)));
            drawSprite(sWaitingSprites[sLastWaitingSprite], waitingIconPosition, 1.0 / 16);
        }
        if (warning) {
            sResponseWarningPosition = waitingIconPosition;
            // With a small icon the extra sprite is left out and the hover area lies on the icon
            // itself, not half a unit below it.
            if (!makeWaitingIconSmall()) {
                sResponseWarningPosition.y -= 0.5;
                setDrawColor(1, 1, 1, (float)sWaitingFade);
                drawSprite(sResponseWarningSprite, sResponseWarningPosition, 1.0 / 16);
            }
            sResponseWarningShowing = true;
        }
    }

    draw(inViewCenter, inViewSize);
}

void GamePage::pointerMove(float inX, float inY) {
    if (!sResponseWarningShowing || !requestOnWire()) {
        return;
    }
    // The hover area is a square reaching 0.375 to each side, so around x = 9.25 it runs from
    // 8.875 to 9.625, edges excluded.
    if (fabs(inX - sResponseWarningPosition.x) < 0.375 &&
        fabs(inY - sResponseWarningPosition.y) < 0.375) {
        int status = getWebRequestRetryStatus(currentActiveSerialWebRequest);
        if (status >= 2) {
            const char *text = translate("responseWarning");
            // A language text, so never a printf format.
            char *tip = formatText(text, {status - 1});
            setToolTip(tip);
            delete[] tip;
            mResponseWarningTipShowing = true;
        }
    } else if (mResponseWarningTipShowing) {
        // Only the warning's own explanation is taken away; a widget's tip
        // shown meanwhile stays.
        setToolTip(nullptr);
        mResponseWarningTipShowing = false;
    }
}

// A held button must not keep the explanation from appearing or going away.
void GamePage::pointerDrag(float inX, float inY) { pointerMove(inX, inY); }

void GamePage::base_keyDown(unsigned char inASCII) {
    PageComponent::base_keyDown(inASCII);
    // Undoes both halves of showShutdownPendingWarning, so stepping and events resume together.
    if (sShutdownPendingWarning && inASCII == ' ') {
        sShutdownPendingWarning = false;
        setIgnoreEvents(false);
    }
}

void GamePage::base_makeActive(char inFresh) {
    if (inFresh) {
        for (int i = 0; i < mComponents.size(); i++) {
            (*mComponents.getElement(i))->base_clearState();
        }
        // Hides an old fading tip at once; its text is freed at the next fade-out or in the
        // destructor.
        mLastTipFade = 0;
        delete[] mTip;
        mTip = nullptr;
    }
    // Runs after the clean-up, so a tip or widget state set by the subclass here is kept.
    makeActive(inFresh);
}

void GamePage::base_makeNotActive() {
    // Widgets drop their passing state whenever the page is left, before the subclass's own
    // handler runs.
    for (int i = 0; i < mComponents.size(); i++) {
        (*mComponents.getElement(i))->base_clearState();
    }
    makeNotActive();
}
