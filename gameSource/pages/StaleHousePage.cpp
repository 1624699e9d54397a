/*
 * Shows one error message and a button that raises the done flag. setOutOfTime has to come before
 * a fresh makeActive, which picks the message; the button's text is fixed at construction.
 */
#include "pages/StaleHousePage.h"

#include "ostrakit/game/game.h"
#include "shell/shellState.h"

StaleHousePage::StaleHousePage(char inDead)
    : mDoneButton(mainFont, 4, -4, translate(inDead ? "startOver" : "doneStale")),
      mDone(false),
      mDead(inDead),
      mOutOfTime(false) {
    addComponent(&mDoneButton);
    mDoneButton.addActionListener(this);
}

void StaleHousePage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mDoneButton) {
        mDone = true;
    }
}

void StaleHousePage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    mDone = false;
    if (!mDead) {
        setStatus("houseStale", true);
    } else {
        setStatus(mOutOfTime ? "houseStaleOutOfTime" : "houseStaleDead", true);
    }
}
