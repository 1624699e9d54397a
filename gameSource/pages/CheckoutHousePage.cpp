#include "pages/CheckoutHousePage.h"

#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/LiveHousePage.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "shell/shellState.h"

namespace {

// The start_edit_house answer: fifteen values, then "OK".
const int checkoutTokens = 16;

}  // namespace

CheckoutHousePage::CheckoutHousePage()
    : mCheckedOut(false), mPaymentCount(0), mYouPaidTotal(0), mWifePaidTotal(0),
      mNumberOfTapes(0), mLootValue(0), mMustSelfTest(false),
      mMusicSeed(0), mMenuButton(mainFont, 4, -4, translate("returnMenu")),
      mReturnToMenu(false) {
    addComponent(&mMenuButton);
    mMenuButton.addActionListener(this);
}

CheckoutHousePage::~CheckoutHousePage() {}

void CheckoutHousePage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mMenuButton) {
        mReturnToMenu = true;
    }
}

void CheckoutHousePage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    mCheckedOut = false;
    for (std::string *s : {&mWifeName, &mSonName, &mDaughterName, &mHouseMap, &mVaultContents,
                           &mBackpackContents, &mGalleryContents, &mPriceList}) {
        s->clear();
    }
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

    mCheckedOut = true;
    mHouseMap = response.getToken(0);
    mVaultContents = response.getToken(1);
    mBackpackContents = response.getToken(2);
    mGalleryContents = response.getToken(3);
    mPriceList = response.getToken(4);
    mLootValue = response.getInt(5);
    mMustSelfTest = response.getInt(6) == 1;
    mMusicSeed = response.getInt(7);
    mWifeName = response.getToken(8);
    mSonName = response.getToken(9);
    mDaughterName = response.getToken(10);
    mPaymentCount = response.getInt(11);
    mYouPaidTotal = response.getInt(12);
    mWifePaidTotal = response.getInt(13);
    mNumberOfTapes = response.getInt(14);

    AppLog::infoF("HouseMap = %s\n", mHouseMap.c_str());
    AppLog::infoF("Vault = %s\n", mVaultContents.c_str());
    AppLog::infoF("Backpack = %s\n", mBackpackContents.c_str());
    AppLog::infoF("Gallery = %s\n", mGalleryContents.c_str());
    AppLog::infoF("PriceList = %s\n", mPriceList.c_str());
    AppLog::infoF("LootValue = %d\n", mLootValue);
    AppLog::infoF("MusicSeed = %d\n", mMusicSeed);
    AppLog::infoF("Wife = %s\n", mWifeName.c_str());
    AppLog::infoF("Son = %s\n", mSonName.c_str());
    AppLog::infoF("Daughter = %s\n", mDaughterName.c_str());

    // A fresh checkout counts as a ping.
    LiveHousePage::setLastPingTime((int)game_time(nullptr));
}
