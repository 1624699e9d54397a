/*
 * Fetches the house with one request and keeps the answer in members for the getters. A fresh
 * makeActive() wipes the old results and sends the request; step() then waits for the answer,
 * checks its shape and copies it out by token position. mCheckedOut turns true just for a
 * well-formed answer, so look at it before using the values.
 */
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
    : mCheckedOut(false),
      mPaymentCount(0),
      mYouPaidTotal(0),
      mWifePaidTotal(0),
      mNumberOfTapes(0),
      mLootValue(0),
      mMustSelfTest(false),
      mMusicSeed(0) {}

CheckoutHousePage::~CheckoutHousePage() {}

void CheckoutHousePage::makeActive(char inFresh) {
    // Coming back without a fresh start keeps the results and sends nothing.
    if (!inFresh) {
        return;
    }
    mCheckedOut = false;
    // The old house must go before the new request, or a failed one would leave stale values
    // behind the getters.
    for (std::string *s : {&mWifeName, &mSonName, &mDaughterName, &mHouseMap, &mVaultContents,
                           &mBackpackContents, &mGalleryContents, &mPriceList}) {
        s->clear();
    }
    mPaymentCount = mYouPaidTotal = mWifePaidTotal = mNumberOfTapes = 0;
    mLootValue = mMusicSeed = 0;
    mMustSelfTest = false;

    mRequest.get("start_edit_house", fieldText("&user_id=%d", userID));

    startWaiting();
}

void CheckoutHousePage::step() {
    // Null means there is nothing to read at this step.
    std::unique_ptr<ServerResponse> answer = takeResponse("houseBeingRobbed");
    if (answer == nullptr) {
        return;
    }
    const ServerResponse &response = *answer;
    // Tested before a value is stored, so a malformed answer leaves the cleared state as it was.
    if (!response.isWellFormed(checkoutTokens)) {
        fail("err_badServerResponse");
        return;
    }

    mCheckedOut = true;
    // A value other than 1 counts as no self test needed.
    mMustSelfTest = response.getInt(6) == 1;
    readAnswerFields(response, {{"HouseMap", 0, &mHouseMap, nullptr},
                                {"Vault", 1, &mVaultContents, nullptr},
                                {"Backpack", 2, &mBackpackContents, nullptr},
                                {"Gallery", 3, &mGalleryContents, nullptr},
                                {"PriceList", 4, &mPriceList, nullptr},
                                {"LootValue", 5, nullptr, &mLootValue},
                                {"MusicSeed", 7, nullptr, &mMusicSeed}});
    // Takes tokens 8, 9 and 10; the payment figures follow at 11.
    readFamilyNames(response, 8, &mWifeName, &mSonName, &mDaughterName);
    // Tokens 11 to 14 complete the fifteen values, which leaves index 15 for the "OK".
    readAnswerFields(response, {{nullptr, 11, nullptr, &mPaymentCount},
                                {nullptr, 12, nullptr, &mYouPaidTotal},
                                {nullptr, 13, nullptr, &mWifePaidTotal},
                                {nullptr, 14, nullptr, &mNumberOfTapes}});

    // A fresh checkout counts as a ping.
    LiveHousePage::setLastPingTime((int)game_time(nullptr));
}
