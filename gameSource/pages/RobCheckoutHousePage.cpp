#include "pages/RobCheckoutHousePage.h"

#include "ostrakit/game/game.h"
#include "ostrakit/network/web/URLUtils.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/LiveHousePage.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "protocol/sha1Encryption.h"
#include "shell/mapEncryptionKey.h"
#include "shell/message.h"
#include "shell/ownedString.h"
#include "shell/shellState.h"

namespace {

}  // namespace

RobCheckoutHousePage::RobCheckoutHousePage()
    : mHaveHouseMap(false), mWifeMoney(0), mMusicSeed(0), mMaxSeconds(0),
      mMenuButton(mainFont, 4, -4, translate("returnMenu")), mReturnToMenu(false),
      mToRobHomeID(-1) {
    addComponent(&mMenuButton);
    mMenuButton.addActionListener(this);
}

RobCheckoutHousePage::~RobCheckoutHousePage() {
    clearStrings();
}

void RobCheckoutHousePage::clearStrings() {
    wipeString(&mHouseMap);
    mHaveHouseMap = false;
    for (std::string *s : {&mMapEncryptionKey, &mWifeName, &mSonName, &mDaughterName, &mOwnerName,
                           &mBackpackContents, &mGalleryContents}) {
        s->clear();
    }
}

void RobCheckoutHousePage::setToRobCharacterName(const char *inName) {
    mToRobCharacterName = inName != nullptr ? inName : "";
}

std::string RobCheckoutHousePage::takeHouseMap() {
    // The stored copy goes to the caller as it is: no second plain copy.
    std::string map;
    map.swap(mHouseMap);
    mHaveHouseMap = false;
    return map;
}

void RobCheckoutHousePage::actionPerformed(GUIComponent *inTarget) {
    if (inTarget == &mMenuButton) {
        mReturnToMenu = true;
    }
}

void RobCheckoutHousePage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    clearStrings();
    mWifeMoney = mMusicSeed = mMaxSeconds = 0;
    mMapEncryptionKey = ownedString(getMapEncryptionKey());

    // The name came from the server and goes back encoded, so it cannot add
    // or change fields.
    char *name = URLUtils::urlEncode(mToRobCharacterName.c_str());
    mRequest.get("start_rob_house",
                 fieldText("&user_id=%d&to_rob_home_id=%d&to_rob_character_name=%s"
                           "&map_encryption_key=%s",
                           userID, mToRobHomeID, name, mMapEncryptionKey.c_str()));
    delete[] name;

    mMenuButton.setVisible(false);
    setStatus(nullptr, false);
    mReturnToMenu = false;
    setWaiting(true);
}

void RobCheckoutHousePage::fail(const char *inStatusKey) {
    setStatus(inStatusKey, true);
    mMenuButton.setVisible(true);
    blockQuitting(false);
}

void RobCheckoutHousePage::step() {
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
    // The answer holds the enciphered map only, so it may be logged.
    ServerResponse response(body.c_str());

    if (response.isDenied()) {
        fail("houseBeingRobbedOrEdited");
        return;
    }
    if (response.contains("RECLAIMED")) {
        fail("houseReclaimed");
        return;
    }
    if (response.contains("CHILLING")) {
        fail("houseChilling");
        return;
    }
    if (!response.isWellFormed(11)) {
        setStatus("err_badServerResponse", true);
        mMenuButton.setVisible(true);
        blockQuitting(false);
        return;
    }

    mOwnerName = ownedString(nameParse(stringDuplicate(response.getToken(0))));
    mHouseMap = ownedMap(sha1Decrypt(mMapEncryptionKey.c_str(), response.getToken(1)));
    mHaveHouseMap = true;
    mBackpackContents = response.getToken(2);
    mGalleryContents = response.getToken(3);
    mWifeMoney = response.getInt(4);
    mMusicSeed = response.getInt(5);
    mWifeName = response.getToken(6);
    mSonName = response.getToken(7);
    mDaughterName = response.getToken(8);
    mMaxSeconds = response.getInt(9);

    AppLog::infoF("OwnerName = %s\n", mOwnerName.c_str());
    AppLog::infoF("Backpack = %s\n", mBackpackContents.c_str());
    AppLog::infoF("Gallery = %s\n", mGalleryContents.c_str());
    AppLog::infoF("WifeMoney = %d\n", mWifeMoney);
    AppLog::infoF("MusicSeed = %d\n", mMusicSeed);
    AppLog::infoF("Wife = %s\n", mWifeName.c_str());
    AppLog::infoF("Son = %s\n", mSonName.c_str());
    AppLog::infoF("Daughter = %s\n", mDaughterName.c_str());
    AppLog::infoF("MaxSeconds = %d\n", mMaxSeconds);
    // A fresh checkout counts as a ping.
    LiveHousePage::setLastPingTime((int)game_time(nullptr));
}
