/*
 * Checks the edited house in with a single end_edit_house request built from the values the
 * setters stored. A fresh makeActive resets the page; step then waits for the base class's pending
 * requests, posts once, and reads the answer on later calls. A failure offers the menu button, a
 * death the start-over button, and a plain success returns to the menu by itself.
 */
#include "pages/CheckinHousePage.h"

#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "shell/shellState.h"

namespace {

// A form value as it is, but for what would end its field early, add a
// field or read as an escape: "&", "=", "%", "+", the space and bytes
// outside printable ASCII go out percent-encoded.
std::string formValue(const std::string &inValue) {
    static const char *const hex = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(inValue.size());
    // The bytes are taken as unsigned, since a negative char would give a negative index into hex
    // below.
    for (unsigned char c : inValue) {
        if (c > ' ' && c < 0x7F && c != '&' && c != '=' && c != '%' && c != '+') {
            encoded += (char)c;
        } else {
            // The high four bits come first, then the low four: "+" is 0x2B and becomes "%2B".
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

}  // namespace

// Both buttons sit at the same place, so step shows at most one: menu after a failure, start over
// after a death.
CheckinHousePage::CheckinHousePage()
    : mRequestStarted(false),
      mDied(2),
      mMenuButton(mainFont, 4, -4, translate("returnMenu")),
      mStartOverButton(mainFont, 4, -4, translate("startOver")),
      mReturnToMenu(false),
      mStartOver(false) {
    mButtonFlags.addButton(this, &mMenuButton, &mReturnToMenu);
    mButtonFlags.addButton(this, &mStartOverButton, &mStartOver);
    mMenuButton.setMouseOverTip(translate("returnMenuTip"));
    mStartOverButton.setMouseOverTip(translate("startOverTip"));
    mMenuButton.setVisible(false);
    mStartOverButton.setVisible(false);
}

CheckinHousePage::~CheckinHousePage() {}

void CheckinHousePage::setHouseMap(const std::string &inValue) { mHouseMap = inValue; }
void CheckinHousePage::setVaultContents(const std::string &inValue) { mVaultContents = inValue; }
void CheckinHousePage::setBackpackContents(const std::string &inValue) {
    mBackpackContents = inValue;
}
void CheckinHousePage::setGalleryContents(const std::string &inValue) {
    mGalleryContents = inValue;
}
void CheckinHousePage::setFamilyExitPaths(const std::string &inValue) {
    mFamilyExitPaths = inValue;
}
void CheckinHousePage::setPurchaseList(const std::string &inValue) { mPurchaseList = inValue; }
void CheckinHousePage::setSellList(const std::string &inValue) { mSellList = inValue; }
void CheckinHousePage::setPriceList(const std::string &inValue) { mPriceList = inValue; }
void CheckinHousePage::setMoveList(const std::string &inValue) { mMoveList = inValue; }

void CheckinHousePage::actionPerformed(GUIComponent *inTarget) { mButtonFlags.raise(inTarget); }

void CheckinHousePage::makeActive(char inFresh) {
    // The base class is told about every showing, the reset below is for fresh ones only.
    LiveHousePage::makeActive(inFresh);
    if (!inFresh) {
        return;
    }
    // Lets step post again; without it a second check-in would not be sent.
    mRequestStarted = false;
    mButtonFlags.lowerAll();
    setStatus(nullptr, false);
    mMenuButton.setVisible(false);
    mStartOverButton.setVisible(false);
    setWaiting(true);
}

// Ends the check-in on a failure or a death and lets the player quit again.
void CheckinHousePage::finish(const char *inStatusKey, char inError) {
    setStatus(inStatusKey, inError);
    blockQuitting(false);
}

void CheckinHousePage::step() {
    // While the base class has requests under way, only its step runs, so the check-in goes out
    // after them.
    if (areRequestsPending()) {
        LiveHousePage::step();
        return;
    }
    if (!mRequestStarted) {
        // The order must match the fields in the format string below, where all nine are "%s" and
        // a swap would go unnoticed: the price list is fifth here, so it is encoded[4] and goes to
        // price_list.
        const std::string *values[] = {&mHouseMap,        &mVaultContents, &mBackpackContents,
                                       &mGalleryContents, &mPriceList,     &mPurchaseList,
                                       &mSellList,        &mMoveList,      &mFamilyExitPaths};
        std::string encoded[9];
        for (int i = 0; i < 9; i++) {
            encoded[i] = formValue(*values[i]);
        }
        mRequest.post("end_edit_house", fieldText("&user_id=%d", userID),
                      fieldText("&died=%d&house_map=%s&vault_contents=%s&backpack_contents=%s"
                                "&gallery_contents=%s&price_list=%s&purchase_list=%s&sell_list=%s"
                                "&self_test_move_list=%s&family_exit_paths=%s",
                                mDied, encoded[0].c_str(), encoded[1].c_str(), encoded[2].c_str(),
                                encoded[3].c_str(), encoded[4].c_str(), encoded[5].c_str(),
                                encoded[6].c_str(), encoded[7].c_str(), encoded[8].c_str()));
        // Keeps the next call of step from posting the same check-in again.
        mRequestStarted = true;
        setWaiting(true);
    }
    // "OK" only as a whole word of an answer that is no refusal: a failed
    // check-in must never look like a success.
    RequestFailure fail = [this](const char *inStatusKey) {
        finish(inStatusKey, true);
        mMenuButton.setVisible(true);
    };
    std::unique_ptr<ServerResponse> response =
        mRequest.takeResponseFor(this, "houseCheckInFailed", fail);
    if (response == nullptr) {
        return;
    }
    // Tested before mDied, so a dead player whose check-in failed gets the failure message and the
    // menu button, not a new start.
    if (!response->hasOK()) {
        fail("houseCheckInFailed");
    } else if (mDied == 1) {
        finish("deathMessage", true);
        mStartOverButton.setVisible(true);
    } else {
        setStatus("houseCheckedIn", false);
        // Raises the same flag as the menu button, so success leaves the page without a click.
        mReturnToMenu = true;
    }
}
