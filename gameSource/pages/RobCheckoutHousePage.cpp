/*
 * Asks the server to open a chosen house for robbing and keeps the parts of its answer for the
 * caller. A fresh makeActive drops the last answer, obtains a key and starts the request; step
 * polls it, sorts refusals from a usable answer and deciphers the map with that same key. The
 * target must be set beforehand, and the string getters hand out memory the caller owns once the
 * answer is in. Failures show the menu button, while success only fills the fields.
 */
#include "pages/RobCheckoutHousePage.h"

#include <stdio.h>

#include "ostrakit/game/game.h"
#include "ostrakit/network/web/URLUtils.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/LiveHousePage.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "protocol/serverResponse.h"
#include "protocol/sha1Encryption.h"
#include "protocol/ticketHash.h"
#include "shell/mapEncryptionKey.h"
#include "shell/message.h"
#include "shell/shellState.h"

namespace {

char *copyOrNull(const char *inText) { return inText != nullptr ? stringDuplicate(inText) : nullptr; }

// inFormat needs exactly one %s. Text from the server is passed as the value, so percent signs in
// it are not taken as format codes.
void logValue(const char *inFormat, const char *inValue) {
    printf(inFormat, inValue);
    AppLog::infoF(inFormat, inValue);
}

void logNumber(const char *inFormat, int inValue) {
    printf(inFormat, inValue);
    AppLog::infoF(inFormat, inValue);
}

}  // namespace

RobCheckoutHousePage::RobCheckoutHousePage()
    : mWebRequest(-1), mMapEncryptionKey(nullptr), mWifeName(nullptr), mSonName(nullptr),
      mDaughterName(nullptr), mOwnerName(nullptr), mHouseMap(nullptr),
      mBackpackContents(nullptr), mGalleryContents(nullptr), mWifeMoney(0), mMusicSeed(0),
      mMaxSeconds(0), mMenuButton(mainFont, 4, -4, translate("returnMenu")),
      mReturnToMenu(false), mToRobHomeID(-1), mToRobCharacterName(nullptr) {
    addComponent(&mMenuButton);
    mMenuButton.addActionListener(this);
}

RobCheckoutHousePage::~RobCheckoutHousePage() {
    if (mWebRequest != -1) {
        clearWebRequestSerial(mWebRequest);
    }
    clearStrings();
    delete[] mToRobCharacterName;
}

// The pointers are nulled so that this can run again, as it does on each fresh activation and in
// the destructor. mToRobCharacterName is left alone because makeActive still needs it for the
// request.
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

// This getter and the five below it return a new copy that the caller must free, or null before a
// usable answer has come.
char *RobCheckoutHousePage::getWifeName() { return copyOrNull(mWifeName); }
char *RobCheckoutHousePage::getSonName() { return copyOrNull(mSonName); }
char *RobCheckoutHousePage::getDaughterName() { return copyOrNull(mDaughterName); }
char *RobCheckoutHousePage::getOwnerName() { return copyOrNull(mOwnerName); }
char *RobCheckoutHousePage::getBackpackContents() { return copyOrNull(mBackpackContents); }
char *RobCheckoutHousePage::getGalleryContents() { return copyOrNull(mGalleryContents); }

char *RobCheckoutHousePage::getHouseMap() {
    // The stored copy goes to the caller as it is: no second plain copy.
    char *map = mHouseMap;
    // Nulling the field makes the caller the sole owner; a second call returns null.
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
    // Has to come before the key is fetched, since clearStrings frees mMapEncryptionKey as well.
    clearStrings();
    mWifeMoney = mMusicSeed = mMaxSeconds = 0;
    // Kept as a field because the answer arrives in a later step and is deciphered with it.
    mMapEncryptionKey = getMapEncryptionKey();

    // The name came from the server and goes back encoded, so it cannot add
    // or change fields.
    char *name = URLUtils::urlEncode(mToRobCharacterName != nullptr ? mToRobCharacterName : "");
    char *ticket = getTicketHash();
    char *url = autoSprintf("%s?action=start_rob_house&user_id=%d&to_rob_home_id=%d"
                            "&to_rob_character_name=%s&map_encryption_key=%s&%s",
                            serverURL, userID, mToRobHomeID, name, mMapEncryptionKey, ticket);
    if (mWebRequest != -1) {
        clearWebRequestSerial(mWebRequest);
    }
    mWebRequest = startWebRequestSerial("GET", url, nullptr);
    delete[] url;
    delete[] ticket;
    delete[] name;

    // Hidden while waiting; a failure brings it back, a usable answer leaves it hidden.
    mMenuButton.setVisible(false);
    setStatus(nullptr, false);
    mReturnToMenu = false;
    setWaiting(true);
}

// Ends a failed attempt with a way back to the menu and allows quitting again. The success path in
// step leaves the quit block as it is.
void RobCheckoutHousePage::fail(const char *inStatusKey) {
    setStatus(inStatusKey, true);
    mMenuButton.setVisible(true);
    blockQuitting(false);
}

void RobCheckoutHousePage::step() {
    if (mWebRequest == -1) {
        return;
    }
    char *body;
    int result = takeWebAnswerSerial(&mWebRequest, &body);
    if (result == 0) {
        return;
    }
    setWaiting(false);
    if (result == -1) {
        fail("err_webRequest");
        return;
    }
    // The answer holds the enciphered map only, so it may be logged.
    logValue("Web result = %s\n", body);
    ServerResponse response(body);
    delete[] body;

    // The named refusals come before the format check, so each keeps its own message instead of
    // falling through to the bad-response one.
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
    // Guards the reads of tokens 0 to 9 below.
    if (!response.isWellFormed(11)) {
        setStatus("err_badServerResponse", true);
        mMenuButton.setVisible(true);
        blockQuitting(false);
        return;
    }

    // nameParse gets a copy of its own, and the string it returns is the one clearStrings frees
    // later.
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

    // The map is plain text by now and is therefore absent from these log lines.
    logValue("OwnerName = %s\n", mOwnerName);
    logValue("Backpack = %s\n", mBackpackContents);
    logValue("Gallery = %s\n", mGalleryContents);
    logNumber("WifeMoney = %d\n", mWifeMoney);
    logNumber("MusicSeed = %d\n", mMusicSeed);
    logValue("Wife = %s\n", mWifeName);
    logValue("Son = %s\n", mSonName);
    logValue("Daughter = %s\n", mDaughterName);
    logNumber("MaxSeconds = %d\n", mMaxSeconds);
    // A fresh checkout counts as a ping.
    LiveHousePage::setLastPingTime((int)game_time(nullptr));
}
