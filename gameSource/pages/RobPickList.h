// The list of houses to rob (menu page) or of recorded robberies (replay
// menu): one server page of eight rows at a time, name search, paging, and
// the ignore list.  Its status and tips go through the parent page; it
// fires to its listeners on every selection and every refresh.
#ifndef BRICKLORE_ROB_PICK_LIST_H
#define BRICKLORE_ROB_PICK_LIST_H

#include <string>
#include <vector>

#include "ostrakit/game/doublePair.h"
#include "ostrakit/game/gameGraphics.h"
#include "pages/PageRequest.h"
#include "shell/PageComponent.h"
#include "widgets/ActionListener.h"
#include "widgets/ActionListenerList.h"
#include "widgets/Button.h"
#include "widgets/TextField.h"

class GamePage;

struct HouseRecord {
    // House id (house mode) or log id (robbery-log mode).
    int uniqueID;
    // As sent: words joined by "_".
    std::string rawCharacterName;
    // Readable and shortened to fit its column.
    std::string characterName;
    std::string lastRobberName;
    int bountyFlag;
    int lootValue;
    // robAttempts in house mode, numSteps in robbery-log mode.
    int stat;
    int robberDeaths;
    int flag;
    char selected;
    doublePair position;
    char draw;
};

// The readable form of a name: "_" becomes a blank, "You" the translated
// "nameYou"; when wider than inWidth in the main font, the second word and
// then the first are cut to their initial and ".".  Names of fewer than two
// words, and empty words, stay as they are.
std::string trimName(const char *inRawName, double inWidth);

class RobPickList : public PageComponent, public ActionListener, public ActionListenerList {
  public:
    RobPickList(double inX, double inY, char inRobberyLog, GamePage *inParentPage);
    virtual ~RobPickList();

    // A new request for the rows; keeps the search words and the page
    // when asked.
    virtual void refreshList(char inPreserveSearch, char inPreservePosition);
    // The selected row (owned by the list), or null.
    virtual HouseRecord *getSelectedHouse();

    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void step() override;
    virtual void draw() override;
    // The list's title at the top of the page, and its column headers.
    void drawTitleAndHeaders();
    virtual void pointerMove(float inX, float inY) override;
    virtual void pointerDown(float inX, float inY) override;
    virtual void pointerDrag(float inX, float inY) override;
    virtual void pointerUp(float inX, float inY) override;

    // Read by tests.
    int getNumRows() { return (int)mHouseList.size(); }
    HouseRecord *getRow(int inIndex) { return &mHouseList[inIndex]; }
    int getCurrentSkip() { return mCurrentSkip; }
    char isRequestOpen() { return mRequest.isRunning(); }
    SpriteButton *getUpButton() { return &mUpButton; }
    SpriteButton *getDownButton() { return &mDownButton; }
    TextField *getSearchField() { return &mSearchField; }
    TextButton *getFilterButton() { return &mFilterButton; }
    TextButton *getIgnoreButton() { return &mIgnoreButton; }
    TextButton *getClearIgnoreListButton() { return &mClearIgnoreListButton; }

  protected:
    void clearHouseList();
    void selectAt(float inX, float inY);
    int rowAt(float inX, float inY);
    void setTip(HouseRecord *inRecord);
    void clearRowTip();
    void takeAnswer(const char *inBody);
    void pageUp();

    GamePage *mParentPage;
    int mArePagesLeft;
    int mCurrentSkip;
    PageRequest mRequest;
    double mProgressiveDrawSteps;
    char mRobberyLog;
    std::vector<HouseRecord> mHouseList;
    SpriteHandle mSkullSprite;
    char mHover;
    SpriteButton mUpButton;
    SpriteButton mDownButton;
    TextField mSearchField;
    TextButton mFilterButton;
    TextButton mIgnoreButton;
    TextButton mClearIgnoreListButton;
    char *mAppliedSearchWords;
    char mIgnoreSet;
    char *mIgnoreTarget;
    char mAnyPossiblyIgnored;
    char mClearIgnoreListSet;
    // The tip the list set last, so it clears only its own.
    char *mShownTip;
};

#endif
