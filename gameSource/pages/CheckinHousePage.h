// Sends the edited house back to the game server, after any live-house
// request still pending (a ping or self-test notice) has gone first.
#ifndef BRICKLORE_CHECKIN_HOUSE_PAGE_H
#define BRICKLORE_CHECKIN_HOUSE_PAGE_H

#include "pages/LiveHousePage.h"
#include "pages/PageRequest.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class CheckinHousePage : public LiveHousePage, public ActionListener {
  public:
    CheckinHousePage();
    virtual ~CheckinHousePage();

    virtual char getReturnToMenu() { return mReturnToMenu; }
    virtual char getStartOver() { return mStartOver; }
    // Each setter stores a copy (null as null).
    virtual void setHouseMap(const char *inHouseMap);
    virtual void setVaultContents(const char *inVaultContents);
    virtual void setBackpackContents(const char *inBackpackContents);
    virtual void setGalleryContents(const char *inGalleryContents);
    virtual void setFamilyExitPaths(const char *inFamilyExitPaths);
    virtual void setPurchaseList(const char *inPurchaseList);
    virtual void setSellList(const char *inSellList);
    virtual void setPriceList(const char *inPriceList);
    virtual void setMoveList(const char *inMoveList);
    // 0 self test passed, 1 the player died, 2 no self test.
    virtual void setDied(int inDied) { mDied = inDied; }
    virtual void actionPerformed(GUIComponent *inTarget) override;

    virtual void step() override;
    virtual void makeActive(char inFresh) override;

    // For tests.
    TextButton *getMenuButton() { return &mMenuButton; }
    TextButton *getStartOverButton() { return &mStartOverButton; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }
    char isRequestOpen() { return !mRequestStarted || mRequest.isRunning(); }

  protected:
    void finish(const char *inStatusKey, char inError);

    char mRequestStarted;
    PageRequest mRequest;
    char *mHouseMap;
    char *mVaultContents;
    char *mBackpackContents;
    char *mGalleryContents;
    char *mFamilyExitPaths;
    char *mPurchaseList;
    char *mSellList;
    char *mPriceList;
    char *mMoveList;
    int mDied;
    TextButton mMenuButton;
    TextButton mStartOverButton;
    char mReturnToMenu;
    char mStartOver;
};

#endif
