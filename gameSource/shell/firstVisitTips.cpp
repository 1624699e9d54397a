/*
 * Shows a tip on certain pages until the player first acts there. noteFirstVisitPage chooses the
 * tip when the current page changes, noteFirstVisitAction records it as seen and hides it, and
 * drawFirstVisitTip draws it. They share the last page and the showing key and setting, which are
 * set and cleared together. A page change has to be noted before drawing, which skips any page
 * other than the last one noted.
 */
#include "shell/firstVisitTips.h"

#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/util/SettingsManager.h"
#include "shell/GamePage.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"

namespace {

struct FirstVisitTip {
    GamePage *page;
    const char *setting;
    const char *key;
};

const GamePage *lastPage = nullptr;
// The tip showing and its setting, or null.
const char *showingKey = nullptr;
const char *showingSetting = nullptr;

// On a miss outTip is left unset, so callers must check the result first.
bool findTip(const GamePage *inPage, FirstVisitTip *outTip) {
    const FirstVisitTip tips[] = {
        {(GamePage *)editHousePage, "editTipSeen", "firstTipEdit"},
        {(GamePage *)selfHouseTestPage, "selfTestTipSeen", "firstTipSelfTest"},
        {(GamePage *)robHousePage, "robTipSeen", "firstTipRob"},
    };
    for (const FirstVisitTip &tip : tips) {
        if (tip.page != nullptr && tip.page == inPage) {
            *outTip = tip;
            return true;
        }
    }
    return false;
}

}  // namespace

const char *firstVisitTipSetting(const GamePage *inPage) {
    FirstVisitTip tip;
    return findTip(inPage, &tip) ? tip.setting : nullptr;
}

void noteFirstVisitPage(GamePage *inCurrent) {
    if (inCurrent == lastPage) {
        return;
    }
    // Leaving without acting drops the tip but not its setting, so the next visit shows it again.
    lastPage = inCurrent;
    showingKey = nullptr;
    showingSetting = nullptr;
    FirstVisitTip tip;
    if (gamePlayingBack || !findTip(inCurrent, &tip)) {
        return;
    }
    if (SettingsManager::getIntSetting(tip.setting, 0) == 0) {
        showingKey = tip.key;
        showingSetting = tip.setting;
    }
}

void noteFirstVisitAction() {
    if (showingKey == nullptr) {
        return;
    }
    // Written before the pointers are cleared, as showingSetting names the entry.
    SettingsManager::setSetting(showingSetting, 1);
    showingKey = nullptr;
    showingSetting = nullptr;
}

void noteFirstVisitSpecialKey(int inKey) {
    const int firstModifier = 112;
    const int lastModifier = 119;
    // Both ends are included: 112 and 119 keep the tip, 111 and 120 dismiss it.
    if (inKey < firstModifier || inKey > lastModifier) {
        noteFirstVisitAction();
    }
}

const char *getFirstVisitTipShowing() { return showingKey; }

void drawFirstVisitTip(GamePage *inCurrent) {
    if (showingKey == nullptr || inCurrent != lastPage || mainFont == nullptr) {
        return;
    }
    // The page's own tip (or the one fading out) has the line.
    const char *tip = inCurrent->getToolTip();
    if ((tip != nullptr && tip[0] != '\0') ||
        (inCurrent->getLastToolTip() != nullptr && inCurrent->getLastTipFade() > 0)) {
        return;
    }
    const char *text = translate(showingKey);
    // Too long a translation for the window falls back to the small font.
    Font *font = mainFont;
    // In a view 20 wide, text over 19 takes the small font.
    if (mainFont->measureString(text) > viewWidth - 1 && tinyFont != nullptr) {
        font = tinyFont;
    }
    setDrawColor(1, 1, 0.5f, 1);
    doublePair pos = {lastScreenViewCenter.x, lastScreenViewCenter.y - 7};
    font->drawString(text, pos, alignCenter);
}

// Stored settings are untouched, so tips already seen stay hidden.
void resetFirstVisitTips() {
    lastPage = nullptr;
    showingKey = nullptr;
    showingSetting = nullptr;
}
