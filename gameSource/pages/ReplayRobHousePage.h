// Watching a tape: the logged robbery (or self test) played back on the
// replay grid, the robber's backpack beside it, with the house's music.
#ifndef BRICKLORE_REPLAY_ROB_HOUSE_PAGE_H
#define BRICKLORE_REPLAY_ROB_HOUSE_PAGE_H

#include "grid/ReplayRobHouseGridDisplay.h"
#include "pages/RobberyLog.h"
#include "pages/robberyPageParts.h"
#include "shell/GamePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"
#include "widgets/InventorySlotButton.h"

class ReplayRobHousePage : public GamePage, public ActionListener {
  public:
    ReplayRobHousePage();
    virtual ~ReplayRobHousePage();

    // Copies what it keeps.
    void setLog(const RobberyLog &inLog);
    char getDone() { return mDone; }

    virtual void makeActive(char inFresh) override;
    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void draw(doublePair inViewCenter, double inViewSize) override;
    virtual void keyDown(unsigned char inASCII) override;

    // Read by tests.
    ReplayRobHouseGridDisplay *getGrid() { return &mGridDisplay; }
    TextButton *getDoneButton() { return &mDoneButton; }
    SpriteToggleButton *getMusicToggleButton() { return &mMusicToggleButton; }
    InventorySlotButton *getPackSlot(int inIndex) { return mPackSlots[inIndex]; }
    const char *getDescription() { return mDescription; }
    int getMusicSeed() { return mMusicSeed; }

  protected:
    int mMusicSeed;
    ReplayRobHouseGridDisplay mGridDisplay;
    TextButton mDoneButton;
    SpriteToggleButton mMusicToggleButton;
    char *mPackSlotsString;
    InventorySlotButton *mPackSlots[robberBackpackSlots];
    char mDone;
    char *mDescription;
};

#endif
