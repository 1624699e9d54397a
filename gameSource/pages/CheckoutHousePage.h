// Checks the player's own house out of the game server: the map, the
// vault, backpack and gallery, the price list, money, the family's names
// and the payments since the last visit.  The shell reads the results.
#ifndef BRICKLORE_CHECKOUT_HOUSE_PAGE_H
#define BRICKLORE_CHECKOUT_HOUSE_PAGE_H

#include "shell/GamePage.h"
#include "pages/PageRequest.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class CheckoutHousePage : public GamePage, public ActionListener {
  public:
    CheckoutHousePage();
    virtual ~CheckoutHousePage();

    // String getters return new copies, or null while nothing was checked
    // out; the caller frees them.
    virtual char getReturnToMenu() { return mReturnToMenu; }
    virtual char *getWifeName();
    virtual char *getSonName();
    virtual char *getDaughterName();
    virtual int getPaymentCount() { return mPaymentCount; }
    virtual int getYouPaidTotal() { return mYouPaidTotal; }
    virtual int getWifePaidTotal() { return mWifePaidTotal; }
    virtual int getNumberOfTapes() { return mNumberOfTapes; }
    virtual char *getHouseMap();
    virtual char *getVaultContents();
    virtual char *getBackpackContents();
    virtual char *getGalleryContents();
    virtual char *getPriceList();
    virtual int getLootValue() { return mLootValue; }
    virtual char getMustSelfTest() { return mMustSelfTest; }
    virtual int getMusicSeed() { return mMusicSeed; }

    virtual void actionPerformed(GUIComponent *inTarget) override;

    virtual void step() override;
    virtual void makeActive(char inFresh) override;

    // For tests.
    TextButton *getMenuButton() { return &mMenuButton; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }
    char isRequestOpen() { return mRequest.isRunning(); }

  protected:
    void freeStrings();
    void fail(const char *inStatusKey);

    PageRequest mRequest;
    char *mWifeName;
    char *mSonName;
    char *mDaughterName;
    int mPaymentCount;
    int mYouPaidTotal;
    int mWifePaidTotal;
    int mNumberOfTapes;
    char *mHouseMap;
    char *mVaultContents;
    char *mBackpackContents;
    char *mGalleryContents;
    char *mPriceList;
    int mLootValue;
    char mMustSelfTest;
    int mMusicSeed;
    TextButton mMenuButton;
    char mReturnToMenu;
};

#endif
