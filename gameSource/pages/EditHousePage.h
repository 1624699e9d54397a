// Where the player changes their own house while it is checked out: the
// grid with the object picker, the gallery, the balance and the running
// cost of the changes, undo, and the ways on to the backpack, auctions,
// tapes and the end of editing.  It never talks to the server itself
// beyond keeping the checkout alive.
#ifndef BRICKLORE_EDIT_HOUSE_PAGE_H
#define BRICKLORE_EDIT_HOUSE_PAGE_H

#include <string>
#include "grid/HouseGridDisplay.h"

#include "pages/LiveHousePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"
#include "widgets/EyedropperStatusDisplay.h"
#include "widgets/Gallery.h"
#include "widgets/HouseObjectPicker.h"

class EditHousePage : public LiveHousePage, public ActionListener {
  public:
    EditHousePage();
    virtual ~EditHousePage();

    EditHousePage(const EditHousePage &) = delete;
    EditHousePage &operator=(const EditHousePage &) = delete;

    // ---- setters for the shell  ----
    void setWifeName(const std::string &inWifeName);
    void setSonName(const std::string &inSonName);
    void setDaughterName(const std::string &inDaughterName);
    void setHouseMap(const std::string &inHouseMap);
    void setVaultContents(const std::string &inVaultContents);
    void setBackpackContents(const std::string &inBackpackContents);
    void setGalleryContents(const std::string &inGalleryContents);
    void setNumberOfTapes(int inNumberOfTapes);
    void setPurchaseList(const std::string &inPurchaseList);
    void setSellList(const std::string &inSellList);
    void setPriceList(const std::string &inPriceList);
    void setLootValue(int inLootValue);
    void setMustSelfTest(char inMustSelfTest);
    void setBackpackOrVaultChanged();

    // ---- getters ----
    std::string getWifeName();
    std::string getSonName();
    std::string getDaughterName();
    std::string getHouseMap();
    std::string getVaultContents();
    std::string getBackpackContents();
    std::string getGalleryContents();
    std::string getEditList();
    std::string getFamilyExitPaths();
    char getWifeLiving();
    std::string getPurchaseList();
    std::string getSellList();
    std::string getPriceList();
    int getLootValue() { return mLootValue; }
    HouseObjectPicker *getObjectPicker() { return &mObjectPicker; }

    char shouldJumpToTapes() { return mJumpToTapes; }
    char getDone() { return mDone; }
    char getDead() { return mDead; }
    char showLoadBackpack() { return mShowLoadBackpack; }
    char showAuctions() { return mShowAuctions; }
    char showGridObjectPicker() { return mShowGridObjectPicker; }
    // A self test is needed: the map was edited, or the server asks.
    char houseMapChanged();

    virtual char makeWaitingIconSmall() override { return true; }

    virtual void actionPerformed(GUIComponent *inTarget) override;
    virtual void step() override;
    virtual void makeActive(char inFresh) override;
    virtual void keyDown(unsigned char inASCII) override;
    virtual void drawUnderComponents(doublePair inViewCenter, double inViewSize) override;
    virtual void draw(doublePair inViewCenter, double inViewSize) override;

    // For tests and the drawing benchmark.
    HouseGridDisplay *getGrid() { return &mGridDisplay; }
    Gallery *getGallery() { return &mGallery; }
    TextButton *getDoneButton() { return &mDoneButton; }
    TextButton *getBackpackButton() { return &mBackpackButton; }
    TextButton *getAuctionButton() { return &mAuctionButton; }
    TextButton *getUndoButton() { return &mUndoButton; }
    TextButton *getJumpToTapesButton() { return &mJumpToTapesButton; }
    TextButton *getSuicideButton() { return &mSuicideButton; }
    CheckboxButton *getSuicideConfirmCheckbox() { return &mSuicideConfirmCheckbox; }
    SpriteToggleButton *getDiffHighlightToggleButton() { return &mDiffHighlightToggleButton; }
    int getChangesCost() { return mChangesCost; }

  protected:
    void checkIfPlacementAllowed();
    void checkIfDoneButtonVisible();
    void checkIfTapesButtonVisible();
    void recomputeChangeCost();
    void blockQuittingWhileRequestsPending();

    // Empty and unset until the shell hands a map over.
    std::string mStartHouseMap;
    bool mHaveStartHouseMap;
    std::string mVaultContents;
    std::string mBackpackContents;
    std::string mPriceList;
    std::string mPurchaseList;
    std::string mSellList;
    int mLootValue;
    int mChangesCost;
    char mMustSelfTest;
    char mMapStartedOutEmpty;
    char mBackpackOrVaultChanged;
    HouseObjectPicker mObjectPicker;
    HouseGridDisplay mGridDisplay;
    TextButton mDoneButton;
    TextButton mBackpackButton;
    TextButton mAuctionButton;
    KeyEquivalentTextButton mUndoButton;
    TextButton mJumpToTapesButton;
    TextButton mSuicideButton;
    CheckboxButton mSuicideConfirmCheckbox;
    SpriteToggleButton mDiffHighlightToggleButton;
    EyedropperStatusDisplay mEyedropperStatus;
    char mBlockSuicideButton;
    Gallery mGallery;
    int mNumberOfTapes;
    char mJumpToTapes;
    char mDone;
    char mDead;
    char mShowLoadBackpack;
    char mShowAuctions;
    char mShowGridObjectPicker;
};

#endif
