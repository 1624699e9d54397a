#include "pages/CheckoutHousePage.h"

#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/LiveHousePage.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "shell/shellState.h"

namespace {

char *copyOrNull(const char *inString) {
    return inString != nullptr ? stringDuplicate(inString) : nullptr;
}

// The start_edit_house answer: fifteen values, then "OK".
const int checkoutTokens = 16;

}  // namespace

CheckoutHousePage::CheckoutHousePage()
    : mWifeName(nullptr), mSonName(nullptr), mDaughterName(nullptr),
      mPaymentCount(0), mYouPaidTotal(0), mWifePaidTotal(0), mNumberOfTapes(0),
      mHouseMap(nullptr), mVaultContents(nullptr), mBackpackContents(nullptr),
      mGalleryContents(nullptr), mPriceList(nullptr), mLootValue(0), mMustSelfTest(false),
      mMusicSeed(0), mMenuButton(mainFont, 4, -4, translate("returnMenu")),
      mReturnToMenu(false) {
    addComponent(&mMenuButton);
    mMenuButton.addActionListener(this);
}

CheckoutHousePage::~CheckoutHousePage() {
    freeStrings();
}

void CheckoutHousePage::freeStrings() {
    char **strings[] = {&mWifeName,      &mSonName,          &mDaughterName,
                        &mHouseMap,      &mVaultContents,    &mBackpackContents,
                        &mGalleryContents, &mPriceList};
    for (char **s : strings) {
        delete[] *s;
        *s = nullptr;
    }
}

char *CheckoutHousePage::getWifeName() { return copyOrNull(mWifeName); }
char *CheckoutHousePage::getSonName() { return copyOrNull(mSonName); }
char *CheckoutHousePage::getDaughterName() { return copyOrNull(mDaughterName); }
char *CheckoutHousePage::getHouseMap() { return copyOrNull(mHouseMap); }
char *CheckoutHousePage::getVaultContents() { return copyOrNull(mVaultContents); }
char *CheckoutHousePage::getBackpackContents() { return copyOrNull(mBackpackContents); }
char *CheckoutHousePage::getGalleryContents() { return copyOrNull(mGalleryContents); }
char *CheckoutHousePage::getPriceList() { return copyOrNull(mPriceList); }

void CheckoutHousePage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mMenuButton) {
        mReturnToMenu = true;
    }
}

void CheckoutHousePage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    freeStrings();
    mPaymentCount = mYouPaidTotal = mWifePaidTotal = mNumberOfTapes = 0;
    mLootValue = mMusicSeed = 0;
    mMustSelfTest = false;

    mRequest.get("start_edit_house", fieldText("&user_id=%d", userID));

    mMenuButton.setVisible(false);
    setStatus(nullptr, false);
    mReturnToMenu = false;
    setWaiting(true);
}

void CheckoutHousePage::fail(const char *inStatusKey) {
    setStatus(inStatusKey, true);
    mMenuButton.setVisible(true);
}

void CheckoutHousePage::step() {
    std::string body;
    int result = mRequest.take(&body);
    if (result == 0) {
        return;
    }
    setWaiting(false);
    if (result == -1) {
        fail("err_webRequest");
        return;
    }
    ServerResponse response(body.c_str());

    if (response.isDenied()) {
        fail("houseBeingRobbed");
        return;
    }
    if (!response.isWellFormed(checkoutTokens)) {
        fail("err_badServerResponse");
        return;
    }

    mHouseMap = stringDuplicate(response.getToken(0));
    mVaultContents = stringDuplicate(response.getToken(1));
    mBackpackContents = stringDuplicate(response.getToken(2));
    mGalleryContents = stringDuplicate(response.getToken(3));
    mPriceList = stringDuplicate(response.getToken(4));
    mLootValue = response.getInt(5);
    mMustSelfTest = response.getInt(6) == 1;
    mMusicSeed = response.getInt(7);
    mWifeName = stringDuplicate(response.getToken(8));
    mSonName = stringDuplicate(response.getToken(9));
    mDaughterName = stringDuplicate(response.getToken(10));
    mPaymentCount = response.getInt(11);
    mYouPaidTotal = response.getInt(12);
    mWifePaidTotal = response.getInt(13);
    mNumberOfTapes = response.getInt(14);

    AppLog::infoF("HouseMap = %s\n", mHouseMap);
    AppLog::infoF("Vault = %s\n", mVaultContents);
    AppLog::infoF("Backpack = %s\n", mBackpackContents);
    AppLog::infoF("Gallery = %s\n", mGalleryContents);
    AppLog::infoF("PriceList = %s\n", mPriceList);
    AppLog::infoF("LootValue = %d\n", mLootValue);
    AppLog::infoF("MusicSeed = %d\n", mMusicSeed);
    AppLog::infoF("Wife = %s\n", mWifeName);
    AppLog::infoF("Son = %s\n", mSonName);
    AppLog::infoF("Daughter = %s\n", mDaughterName);

    // A fresh checkout counts as a ping.
    LiveHousePage::setLastPingTime((int)game_time(nullptr));
}
