/*
 * Lets the player pick a recorded robbery and leave by one of three buttons. Events from the list
 * only show or hide the replay button; other events go to mButtonFlags, which holds each button
 * with its flag. The page switches nothing itself: the getters report those flags and getLogID
 * names the tape.
 */
#include "pages/RobberyReplayMenuPage.h"

#include "ostrakit/game/game.h"
#include "shell/shellState.h"

RobberyReplayMenuPage::RobberyReplayMenuPage()
    : mPickList(0, 0, true, this),
      mMenuButton(mainFont, 4, -4, translate("returnMenu")),
      mReplayButton(mainFont, -4, -4, translate("startReplay")),
      mEditHouseButton(mainFont, 4, -4, translate("returnHome")),
      mReturnToMenu(false),
      mStartReplay(false),
      mStartEditHouse(false) {
    addComponent(&mPickList);
    mPickList.addActionListener(this);
    mButtonFlags.addButton(this, &mMenuButton, &mReturnToMenu);
    mButtonFlags.addButton(this, &mReplayButton, &mStartReplay);
    mButtonFlags.addButton(this, &mEditHouseButton, &mStartEditHouse);

    mMenuButton.setMouseOverTip(translate("returnMenuTip"));
    mReplayButton.setMouseOverTip(translate("startReplayTip"));
    mEditHouseButton.setMouseOverTip(translate("returnHomeTip"));

    // No row is selected yet, so there is nothing to replay. The way home stays hidden until
    // setEditHouseOnDone(true) swaps it with the menu button.
    mReplayButton.setVisible(false);
    mEditHouseButton.setVisible(false);
}

RobberyReplayMenuPage::~RobberyReplayMenuPage() {}

void RobberyReplayMenuPage::setEditHouseOnDone(char inEditHouse) {
    // Both share one place; only one of them is ever shown.
    mEditHouseButton.setVisible(inEditHouse);
    mMenuButton.setVisible(!inEditHouse);
}

int RobberyReplayMenuPage::getLogID() {
    HouseRecord *selected = mPickList.getSelectedHouse();
    // The list runs in robbery-log mode, so this id is a log id, not a house id.
    return selected != nullptr ? selected->uniqueID : -1;
}

void RobberyReplayMenuPage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mPickList) {
        mReplayButton.setVisible(mPickList.getSelectedHouse() != nullptr);
    } else {
        mButtonFlags.raise(inTarget);
    }
}

void RobberyReplayMenuPage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    // A choice left from the last visit would otherwise be reported again.
    mButtonFlags.lowerAll();
    setStatus(nullptr, false);
    // The refresh clears the selection and fires, which hides the replay
    // button.
    mPickList.refreshList(true, true);
}
