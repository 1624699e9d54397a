/*
 * Lets the player choose a house and turns button presses into flags that are read through the
 * getters. The constructor ties each button to its flag in mButtonFlags, and a selection in the
 * pick list decides which of the buttons for a chosen house are shown.
 */
#include "pages/MenuPage.h"

#include "ostrakit/game/game.h"
#include "protocol/loginState.h"
#include "shell/shellState.h"

MenuPage::MenuPage()
    : mPickList(0, 0, false, this),
      mEditHouseButton(mainFont, 4, -6, translate("returnHome")),
      mRobHouseButton(mainFont, -4, -4, translate("startRobHouse")),
      mShowReplayListButton(mainFont, -4, -6, translate("listRobberyReplays")),
      mProofReplayButton(mainFont, 4, 6, translate("startProofReplay")),
      mStartEditHouse(false),
      mStartRobHouse(false),
      mShowReplayList(false),
      mStartSelfTestReplay(false) {
    addComponent(&mPickList);
    mPickList.addActionListener(this);
    mButtonFlags.addButton(this, &mEditHouseButton, &mStartEditHouse);
    mButtonFlags.addButton(this, &mRobHouseButton, &mStartRobHouse);
    mButtonFlags.addButton(this, &mShowReplayListButton, &mShowReplayList);
    mButtonFlags.addButton(this, &mProofReplayButton, &mStartSelfTestReplay);

    mEditHouseButton.setMouseOverTip(translate("returnHomeTip"));
    mRobHouseButton.setMouseOverTip(translate("startRobHouseTip"));
    mShowReplayListButton.setMouseOverTip(translate("listRobberyReplaysTip"));
    mProofReplayButton.setMouseOverTip(translate("startProofReplayTip"));

    // Both act on a selected house, so they stay hidden until the list reports a selection.
    mRobHouseButton.setVisible(false);
    mProofReplayButton.setVisible(false);
}

MenuPage::~MenuPage() {}

void MenuPage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mPickList) {
        bool selected = mPickList.getSelectedHouse() != nullptr;
        mRobHouseButton.setVisible(selected);
        // A null selection hides both buttons again; the self test replay also needs an
        // administrator.
        mProofReplayButton.setVisible(selected && playerIsAdmin);
    } else {
        mButtonFlags.raise(inTarget);
    }
}

void MenuPage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    // A press from the last visit would otherwise still read as a choice.
    mButtonFlags.lowerAll();
    setStatus(nullptr, false);
    mPickList.refreshList(true, true);
}
