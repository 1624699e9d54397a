/*
 * Turns button presses into flags that the owner of the page polls through the getters; the page
 * itself starts nothing. A flag stays up until the next fresh makeActive. The pick list reports
 * here too, and its selection decides which buttons that act on a house can be seen.
 */
#include "pages/MenuPage.h"

#include "ostrakit/game/game.h"
#include "protocol/loginState.h"
#include "shell/shellState.h"

MenuPage::MenuPage()
    : mPickList(0, 0, false, this), mEditHouseButton(mainFont, 4, -6, translate("returnHome")),
      mRobHouseButton(mainFont, -4, -4, translate("startRobHouse")),
      mShowReplayListButton(mainFont, -4, -6, translate("listRobberyReplays")),
      mProofReplayButton(mainFont, 4, 6, translate("startProofReplay")), mStartEditHouse(false),
      mStartRobHouse(false), mShowReplayList(false), mStartSelfTestReplay(false) {
    addComponent(&mPickList);
    addComponent(&mEditHouseButton);
    addComponent(&mRobHouseButton);
    addComponent(&mShowReplayListButton);
    addComponent(&mProofReplayButton);

    mPickList.addActionListener(this);
    mEditHouseButton.addActionListener(this);
    mRobHouseButton.addActionListener(this);
    mShowReplayListButton.addActionListener(this);
    mProofReplayButton.addActionListener(this);

    mRobHouseButton.setVisible(false);
    mProofReplayButton.setVisible(false);
}

MenuPage::~MenuPage() {}

void MenuPage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mEditHouseButton) {
        mStartEditHouse = true;
    } else if (inTarget == &mPickList) {
        // The list also reports when nothing is selected, and both buttons must then vanish
        // because they need a house. playerIsAdmin is read at each report, as login sets it at run
        // time.
        bool selected = mPickList.getSelectedHouse() != nullptr;
        mRobHouseButton.setVisible(selected);
        mProofReplayButton.setVisible(selected && playerIsAdmin);
    } else if (inTarget == &mRobHouseButton) {
        mStartRobHouse = true;
    } else if (inTarget == &mShowReplayListButton) {
        mShowReplayList = true;
    } else if (inTarget == &mProofReplayButton) {
        mStartSelfTestReplay = true;
    }
}

void MenuPage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    // Old presses are cleared first, or a return to the menu would at once look like a new choice.
    mStartEditHouse = false;
    mStartRobHouse = false;
    mShowReplayList = false;
    mStartSelfTestReplay = false;
    setStatus(nullptr, false);
    mPickList.refreshList(true, true);
}
