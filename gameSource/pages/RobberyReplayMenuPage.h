// The tapes of the player's own house: the recorded robberies in the pick
// list's robbery-log mode, a button that plays the selected one, and the
// way back to the menu or, when the player came from editing, home.
#ifndef BRICKLORE_ROBBERY_REPLAY_MENU_PAGE_H
#define BRICKLORE_ROBBERY_REPLAY_MENU_PAGE_H

#include "pages/ButtonFlags.h"
#include "pages/RobPickList.h"
#include "shell/GamePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class RobberyReplayMenuPage : public GamePage, public ActionListener {
  public:
    RobberyReplayMenuPage();
    virtual ~RobberyReplayMenuPage();

    // True: "returnHome" leads back to the own house instead of the menu.
    virtual void setEditHouseOnDone(char inEditHouse);
    virtual char getReturnToMenu() { return mReturnToMenu; }
    virtual char getStartReplay() { return mStartReplay; }
    virtual char getStartEditHouse() { return mStartEditHouse; }
    // The selected tape's log id, or -1.
    virtual int getLogID();
    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void makeActive(char inFresh) override;

    // Read by tests.
    RobPickList *getPickList() { return &mPickList; }
    TextButton *getMenuButton() { return &mMenuButton; }
    TextButton *getReplayButton() { return &mReplayButton; }
    TextButton *getEditHouseButton() { return &mEditHouseButton; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }

  protected:
    RobPickList mPickList;
    TextButton mMenuButton;
    TextButton mReplayButton;
    TextButton mEditHouseButton;
    char mReturnToMenu;
    char mStartReplay;
    char mStartEditHouse;
    ButtonFlags mButtonFlags;
};

#endif
