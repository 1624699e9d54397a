// The hub between houses: the list of houses to rob and the ways to rob
// the selected one, watch the own house's tapes, or go back to editing.
// An administrator may also replay the selected house's self test.
#ifndef BRICKLORE_MENU_PAGE_H
#define BRICKLORE_MENU_PAGE_H

#include "pages/ButtonFlags.h"
#include "pages/RobPickList.h"
#include "shell/GamePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class MenuPage : public GamePage, public ActionListener {
  public:
    MenuPage();
    virtual ~MenuPage();

    virtual char getStartEditHouse() { return mStartEditHouse; }
    virtual char getStartRobHouse() { return mStartRobHouse; }
    virtual char getShowReplayList() { return mShowReplayList; }
    virtual char getStartSelfTestReplay() { return mStartSelfTestReplay; }
    // The pick list's selected row, or null; owned by the list.
    virtual HouseRecord *getSelectedHouse() { return mPickList.getSelectedHouse(); }

    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void makeActive(char inFresh) override;

    // Read by tests.
    RobPickList *getPickList() { return &mPickList; }
    TextButton *getEditHouseButton() { return &mEditHouseButton; }
    TextButton *getRobHouseButton() { return &mRobHouseButton; }
    TextButton *getShowReplayListButton() { return &mShowReplayListButton; }
    TextButton *getProofReplayButton() { return &mProofReplayButton; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }

  protected:
    RobPickList mPickList;
    TextButton mEditHouseButton;
    TextButton mRobHouseButton;
    TextButton mShowReplayListButton;
    TextButton mProofReplayButton;
    char mStartEditHouse;
    char mStartRobHouse;
    char mShowReplayList;
    char mStartSelfTestReplay;
    ButtonFlags mButtonFlags;
};

#endif
