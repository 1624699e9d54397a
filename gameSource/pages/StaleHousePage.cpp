/*
 * Shows one message about the lost checkout and a single button. The constructor fixes the
 * button's label; the message is chosen on each fresh activation.
 */
#include "pages/StaleHousePage.h"

#include "ostrakit/game/game.h"
#include "shell/shellState.h"

StaleHousePage::StaleHousePage(char inDead)
    : mDoneButton(mainFont, 4, -4, translate(inDead ? "startOver" : "doneStale")),
      mDone(false),
      mDead(inDead),
      mOutOfTime(false) {
    mButtonFlags.addButton(this, &mDoneButton, &mDone);
}

void StaleHousePage::actionPerformed(GUIComponent *inTarget) { mButtonFlags.raise(inTarget); }

void StaleHousePage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    mButtonFlags.lowerAll();
    if (!mDead) {
        setStatus("houseStale", true);
    } else {
        // Call setOutOfTime before makeActive(true), since a later change does not alter the text
        // shown.
        setStatus(mOutOfTime ? "houseStaleOutOfTime" : "houseStaleDead", true);
    }
}
