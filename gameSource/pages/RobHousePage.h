// The robbery itself: the robber walks through the house on a robbery grid
// and uses the tools of his backpack, against the clock, until he reaches
// the vault, leaves, dies or gives up.  A second instance without backpack
// and time limit is the owner's self test of an edited house.
#ifndef BRICKLORE_ROB_HOUSE_PAGE_H
#define BRICKLORE_ROB_HOUSE_PAGE_H

#include <time.h>

#include <string>

#include "grid/RobHouseGridDisplay.h"
#include "pages/LiveHousePage.h"
#include "pages/robberyPageParts.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"
#include "widgets/Gallery.h"
#include "widgets/InventorySlotButton.h"

// Remaining seconds below which the police warning shows.
const int displayTimeMessageBelow = 60;

class RobHousePage : public LiveHousePage, public ActionListener {
  public:
    RobHousePage();
    virtual ~RobHousePage();

    void setWifeName(const std::string &inName);
    void setSonName(const std::string &inName);
    void setDaughterName(const std::string &inName);
    void setHouseMap(const std::string &inHouseMap);
    void setBackpackContents(const std::string &inContents);
    void setGalleryContents(const std::string &inContents);
    void setWifeMoney(int inMoney);
    void setMusicSeed(int inSeed) { mMusicSeed = inSeed; }
    void setMaxSeconds(int inMaxSeconds);
    void setDescription(const std::string &inDescription);
    void showBackpack(char inShow);

    // The map of another player's house: the caller wipes it (wipeString).
    std::string getHouseMap();
    std::string getBackpackContents();
    std::string getMoveList();
    // 0 running or dead, 1 reached the vault, 2 left the house.
    int getSuccess() { return mGridDisplay.getSuccess(); }
    char getWifeKilledRobber() { return mGridDisplay.getWifeKilledRobber(); }
    char getWifeKilled() { return mGridDisplay.getWifeKilled(); }
    char getWifeRobbed() { return mGridDisplay.getWifeRobbed(); }
    int getFamilyKilledCount() { return mGridDisplay.getFamilyKilledCount(); }
    char getDone() { return mDone; }

    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void step() override;
    virtual void draw(doublePair inViewCenter, double inViewSize) override;
    virtual void makeActive(char inFresh) override;
    virtual char canShowWaitingIcon() override;

    // Read by tests.
    RobHouseGridDisplay *getGrid() { return &mGridDisplay; }
    TextButton *getDoneButton() { return &mDoneButton; }
    CheckboxButton *getSuicideConfirmCheckbox() { return &mSuicideConfirmCheckbox; }
    SpriteToggleButton *getMusicToggleButton() { return &mMusicToggleButton; }
    SpriteToggleButton *getSafeMoveToggleButton() { return &mSafeMoveToggleButton; }
    InventorySlotButton *getPackSlot(int inIndex) { return mPackSlots[inIndex]; }
    Gallery *getGallery() { return &mGallery; }
    const char *getDeathMessage() { return mDeathMessage; }
    const char *getDescription() { return mDescription.c_str(); }
    // The warning's remaining seconds (never below 0) and its opacity;
    // -1 remaining when no limit runs.
    int getRemainingSeconds();
    float getTimeMessageFade() { return mTimeMessageFade; }
    char isTimeWarningShowing();

  protected:
    void buildDeathMessage();
    void endRobbery();

    char mShowBackpack;
    RobHouseGridDisplay mGridDisplay;
    TextButton mDoneButton;
    CheckboxButton mSuicideConfirmCheckbox;
    SpriteToggleButton mMusicToggleButton;
    SpriteToggleButton mSafeMoveToggleButton;
    Gallery mGallery;
    int mMusicSeed;
    char mShowTimeAtEnd;
    time_t mEndTime;
    float mTimeMessageFade;
    float mTimeMessageFadeDirection;
    InventorySlotButton *mPackSlots[robberBackpackSlots];
    char mDone;
    std::string mDescription;
    char *mDeathMessage;
};

#endif
