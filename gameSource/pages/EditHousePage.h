// Where the player changes their own house while it is checked out: the
// grid with the object picker, the gallery, the balance and the running
// cost of the changes, undo, and the ways on to the backpack, auctions,
// tapes and the end of editing.  It never talks to the server itself
// beyond keeping the checkout alive.
#ifndef BRICKLORE_EDIT_HOUSE_PAGE_H
#define BRICKLORE_EDIT_HOUSE_PAGE_H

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

    // ---- setters for the shell (strings are copied) ----
    void setWifeName(const char *inWifeName);
    void setSonName(const char *inSonName);
    void setDaughterName(const char *inDaughterName);
    void setHouseMap(const char *inHouseMap);
    void setVaultContents(const char *inVaultContents);
    void setBackpackContents(const char *inBackpackContents);
    void setGalleryContents(const char *inGalleryContents);
    void setNumberOfTapes(int inNumberOfTapes);
    void setPurchaseList(const char *inPurchaseList);
    void setSellList(const char *inSellList);
    void setPriceList(const char *inPriceList);
    void setLootValue(int inLootValue);
    void setMustSelfTest(char inMustSelfTest);
    void setBackpackOrVaultChanged();

    // ---- getters; strings are new copies the caller frees ----
    char *getWifeName();
    char *getSonName();
    char *getDaughterName();
    char *getHouseMap();
    char *getVaultContents();
    char *getBackpackContents();
    char *getGalleryContents();
    char *getEditList();
    char *getFamilyExitPaths();
    char getWifeLiving();
    char *getPurchaseList();
    char *getSellList();
    char *getPriceList();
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

    char *mStartHouseMap;
    char *mVaultContents;
    char *mBackpackContents;
    char *mPriceList;
    char *mPurchaseList;
    char *mSellList;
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
