// Reports a robbery to the server (the move list and the final map,
// enciphered with a fresh key) and shows what was taken from the vault.
#ifndef BRICKLORE_ROB_CHECKIN_HOUSE_PAGE_H
#define BRICKLORE_ROB_CHECKIN_HOUSE_PAGE_H

#include "ostrakit/util/SimpleVector.h"
#include "pages/ButtonFlags.h"
#include "pages/PageRequest.h"
#include "shell/GamePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"
#include "widgets/Gallery.h"
#include "widgets/InventorySlotButton.h"

// Sizes mVaultSlots, so valid slot indexes run from 0 to 47.
const int numRobVaultSlots = 48;

// The forward declaration is enough because takeAnswer takes the answer by reference. Code that
// looks inside the answer must include the full header.
class ServerResponse;

// The inline setters store their value and do nothing else, so calling one neither sends a request
// nor changes what is drawn by itself. Results come back through the getters, which read the
// members at the moment of the call.
class RobCheckinHousePage : public GamePage, public ActionListener {
  public:
    RobCheckinHousePage();
    virtual ~RobCheckinHousePage();

    virtual char getReturnToHome() { return mReturnToHome; }
    virtual char getStartOver() { return mStartOver; }
    // The map's earlier copy is wiped first.  Empty contents and moves go
    // to the server as "#".
    virtual void setHouseMap(const std::string &inHouseMap);
    // An int and not a flag, because RobHousePage reports three outcomes: 0 running or dead, 1
    // reached the vault, 2 left the house.
    virtual void setSuccess(int inSuccess) { mSuccess = inSuccess; }
    virtual void setBackpackContents(const std::string &inContents) {
        mBackpackContents = inContents;
    }
    virtual void setMoveList(const std::string &inMoveList) { mMoveList = inMoveList; }
    virtual void setWifeKilledRobber(char inKilled) { mWifeKilledRobber = inKilled; }
    virtual void setWifeKilled(char inKilled) { mWifeKilled = inKilled; }
    virtual void setWifeRobbed(char inRobbed) { mWifeRobbed = inRobbed; }
    virtual void setFamilyKilledCount(int inCount) { mFamilyKilledCount = inCount; }

    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void step() override;
    virtual void draw(doublePair inViewCenter, double inViewSize) override;
    virtual void makeActive(char inFresh) override;

    // Read by tests.
    TextButton *getHomeButton() { return &mHomeButton; }
    // The pointer leads into this page object, so it must not be deleted and is good only as long
    // as the page lives.
    TextButton *getStartOverButton() { return &mStartOverButton; }
    // The index is used as it is: it must lie from 0 to 47.
    InventorySlotButton *getVaultSlot(int inIndex) { return mVaultSlots[inIndex]; }
    // Counted from the gallery display itself, so there is no separate number to keep in step with
    // the paintings shown.
    int getNumPaintingsTaken() { return mGalleryDisplay.getObjectCount(); }
    GalleryArchive *getGalleryDisplay() { return &mGalleryDisplay; }
    doublePair getGalleryPosition() { return mGalleryDisplay.getPosition(); }
    int getMoneyTaken() { return mMoneyTaken; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }
    char isRequestOpen() { return mRequest.isRunning(); }
    // The key of the result message drawn now, or null.
    const char *getResultMessageKey();

  protected:
    // Takes the answer by const reference, so it can read the response but does not own it.
    void takeAnswer(const ServerResponse &inResponse);
    void failHome(const char *inStatusKey);

    PageRequest mRequest;
    std::string mBackpackContents;
    std::string mMoveList;
    std::string mHouseMap;
    char mWifeKilledRobber;
    char mWifeKilled;
    char mWifeRobbed;
    int mFamilyKilledCount;
    int mSuccess;
    int mMoneyTaken;
    TextButton mHomeButton;
    TextButton mStartOverButton;
    // Holds pointers, not slots, so an entry must be filled in before getVaultSlot can hand it out
    // for use.
    InventorySlotButton *mVaultSlots[numRobVaultSlots];
    GalleryArchive mGalleryDisplay;
    char mReturnToHome;
    char mStartOver;
    ButtonFlags mButtonFlags;
};

#endif
