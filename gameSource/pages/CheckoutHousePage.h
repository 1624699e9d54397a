// Checks the player's own house out of the game server: the map, the
// vault, backpack and gallery, the price list, money, the family's names
// and the payments since the last visit.  The shell reads the results.
#ifndef BRICKLORE_CHECKOUT_HOUSE_PAGE_H
#define BRICKLORE_CHECKOUT_HOUSE_PAGE_H

#include <string>

#include "pages/MenuRequestPage.h"

class CheckoutHousePage : public MenuRequestPage {
  public:
    CheckoutHousePage();
    virtual ~CheckoutHousePage();

    // The strings are empty until a check-out has come in.
    bool isCheckedOut() const { return mCheckedOut; }
    const std::string &getWifeName() const { return mWifeName; }
    const std::string &getSonName() const { return mSonName; }
    const std::string &getDaughterName() const { return mDaughterName; }
    virtual int getPaymentCount() { return mPaymentCount; }
    virtual int getYouPaidTotal() { return mYouPaidTotal; }
    virtual int getWifePaidTotal() { return mWifePaidTotal; }
    virtual int getNumberOfTapes() { return mNumberOfTapes; }
    const std::string &getHouseMap() const { return mHouseMap; }
    const std::string &getVaultContents() const { return mVaultContents; }
    const std::string &getBackpackContents() const { return mBackpackContents; }
    const std::string &getGalleryContents() const { return mGalleryContents; }
    const std::string &getPriceList() const { return mPriceList; }
    virtual int getLootValue() { return mLootValue; }
    virtual char getMustSelfTest() { return mMustSelfTest; }
    virtual int getMusicSeed() { return mMusicSeed; }

    virtual void step() override;
    virtual void makeActive(char inFresh) override;

  protected:
    bool mCheckedOut;
    std::string mWifeName;
    std::string mSonName;
    std::string mDaughterName;
    int mPaymentCount;
    int mYouPaidTotal;
    int mWifePaidTotal;
    int mNumberOfTapes;
    std::string mHouseMap;
    std::string mVaultContents;
    std::string mBackpackContents;
    std::string mGalleryContents;
    std::string mPriceList;
    int mLootValue;
    char mMustSelfTest;
    int mMusicSeed;
};

#endif
