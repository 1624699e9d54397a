// Sends the edited house back to the game server, after any live-house
// request still pending (a ping or self-test notice) has gone first.
#ifndef BRICKLORE_CHECKIN_HOUSE_PAGE_H
#define BRICKLORE_CHECKIN_HOUSE_PAGE_H

#include <string>

#include "pages/ButtonFlags.h"
#include "pages/LiveHousePage.h"
#include "pages/PageRequest.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

// The state to send is held as nine strings and the mDied code, each with its own setter. The
// outcome is read back through getters: the two flags for the menu and for starting over, and the
// status key with its error flag.
class CheckinHousePage : public LiveHousePage, public ActionListener {
  public:
    CheckinHousePage();
    virtual ~CheckinHousePage();

    virtual char getReturnToMenu() { return mReturnToMenu; }
    virtual char getStartOver() { return mStartOver; }
    virtual void setHouseMap(const std::string &inHouseMap);
    virtual void setVaultContents(const std::string &inVaultContents);
    virtual void setBackpackContents(const std::string &inBackpackContents);
    virtual void setGalleryContents(const std::string &inGalleryContents);
    virtual void setFamilyExitPaths(const std::string &inFamilyExitPaths);
    virtual void setPurchaseList(const std::string &inPurchaseList);
    virtual void setSellList(const std::string &inSellList);
    virtual void setPriceList(const std::string &inPriceList);
    virtual void setMoveList(const std::string &inMoveList);
    // 0 self test passed, 1 the player died, 2 no self test.
    virtual void setDied(int inDied) { mDied = inDied; }
    virtual void actionPerformed(GUIComponent *inTarget) override;

    virtual void step() override;
    virtual void makeActive(char inFresh) override;

    // For tests.
    TextButton *getMenuButton() { return &mMenuButton; }
    // Points at a member, so it is valid just as long as the page is and must not be deleted.
    TextButton *getStartOverButton() { return &mStartOverButton; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }
    // Counts as open from before the request is started until it stops running. False therefore
    // means started and no longer running, which does not say whether it succeeded.
    char isRequestOpen() { return !mRequestStarted || mRequest.isRunning(); }

  protected:
    void finish(const char *inStatusKey, char inError);

    // Needed beside mRequest.isRunning(), which alone could not tell a request not yet started
    // from one that has ended.
    char mRequestStarted;
    PageRequest mRequest;
    std::string mHouseMap;
    std::string mVaultContents;
    std::string mBackpackContents;
    std::string mGalleryContents;
    std::string mFamilyExitPaths;
    std::string mPurchaseList;
    std::string mSellList;
    std::string mPriceList;
    std::string mMoveList;
    // Compare with a number rather than testing it as a flag: 1 and 2 are both non-zero yet mean
    // different things.
    int mDied;
    TextButton mMenuButton;
    TextButton mStartOverButton;
    char mReturnToMenu;
    char mStartOver;
    ButtonFlags mButtonFlags;
};

#endif
