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
#include "shell/shellState.h"

namespace {

char *copyOrNull(const char *inText) { return inText != nullptr ? stringDuplicate(inText) : nullptr; }

}  // namespace

RobCheckoutHousePage::RobCheckoutHousePage()
    : mMapEncryptionKey(nullptr), mWifeName(nullptr), mSonName(nullptr),
      mDaughterName(nullptr), mOwnerName(nullptr), mHouseMap(nullptr),
      mBackpackContents(nullptr), mGalleryContents(nullptr), mWifeMoney(0), mMusicSeed(0),
      mMaxSeconds(0), mMenuButton(mainFont, 4, -4, translate("returnMenu")),
      mReturnToMenu(false), mToRobHomeID(-1), mToRobCharacterName(nullptr) {
    addComponent(&mMenuButton);
    mMenuButton.addActionListener(this);
}

RobCheckoutHousePage::~RobCheckoutHousePage() {
    clearStrings();
    delete[] mToRobCharacterName;
}

void RobCheckoutHousePage::clearStrings() {
    delete[] mMapEncryptionKey;
    delete[] mWifeName;
    delete[] mSonName;
    delete[] mDaughterName;
    delete[] mOwnerName;
    clearString(mHouseMap);
    delete[] mBackpackContents;
    delete[] mGalleryContents;
    mMapEncryptionKey = mWifeName = mSonName = mDaughterName = mOwnerName = nullptr;
    mHouseMap = mBackpackContents = mGalleryContents = nullptr;
}

void RobCheckoutHousePage::setToRobCharacterName(const char *inName) {
    delete[] mToRobCharacterName;
    mToRobCharacterName = copyOrNull(inName);
}

char *RobCheckoutHousePage::getWifeName() { return copyOrNull(mWifeName); }
char *RobCheckoutHousePage::getSonName() { return copyOrNull(mSonName); }
char *RobCheckoutHousePage::getDaughterName() { return copyOrNull(mDaughterName); }
char *RobCheckoutHousePage::getOwnerName() { return copyOrNull(mOwnerName); }
char *RobCheckoutHousePage::getBackpackContents() { return copyOrNull(mBackpackContents); }
char *RobCheckoutHousePage::getGalleryContents() { return copyOrNull(mGalleryContents); }

char *RobCheckoutHousePage::getHouseMap() {
    // The stored copy goes to the caller as it is: no second plain copy.
    char *map = mHouseMap;
    mHouseMap = nullptr;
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
    mMapEncryptionKey = getMapEncryptionKey();

    // The name came from the server and goes back encoded, so it cannot add
    // or change fields.
    char *name = URLUtils::urlEncode(mToRobCharacterName != nullptr ? mToRobCharacterName : "");
    mRequest.get("start_rob_house",
                 fieldText("&user_id=%d&to_rob_home_id=%d&to_rob_character_name=%s"
                           "&map_encryption_key=%s",
                           userID, mToRobHomeID, name, mMapEncryptionKey));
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

    mOwnerName = nameParse(stringDuplicate(response.getToken(0)));
    mHouseMap = sha1Decrypt(mMapEncryptionKey, response.getToken(1));
    mBackpackContents = stringDuplicate(response.getToken(2));
    mGalleryContents = stringDuplicate(response.getToken(3));
    mWifeMoney = response.getInt(4);
    mMusicSeed = response.getInt(5);
    mWifeName = stringDuplicate(response.getToken(6));
    mSonName = stringDuplicate(response.getToken(7));
    mDaughterName = stringDuplicate(response.getToken(8));
    mMaxSeconds = response.getInt(9);

    AppLog::infoF("OwnerName = %s\n", mOwnerName);
    AppLog::infoF("Backpack = %s\n", mBackpackContents);
    AppLog::infoF("Gallery = %s\n", mGalleryContents);
    AppLog::infoF("WifeMoney = %d\n", mWifeMoney);
    AppLog::infoF("MusicSeed = %d\n", mMusicSeed);
    AppLog::infoF("Wife = %s\n", mWifeName);
    AppLog::infoF("Son = %s\n", mSonName);
    AppLog::infoF("Daughter = %s\n", mDaughterName);
    AppLog::infoF("MaxSeconds = %d\n", mMaxSeconds);
    // A fresh checkout counts as a ping.
    LiveHousePage::setLastPingTime((int)game_time(nullptr));
}
