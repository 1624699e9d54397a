/*
 * Asks for one house and turns the answer into values that other code reads through getters. The
 * target's ID and name must be set before makeActive, which empties the old results, makes a key
 * and sends the request. Each step then looks for the answer, sorts out refusals and malformed
 * replies, and deciphers the map with the key kept from makeActive. The map leaves through
 * takeHouseMap, while the other results stay until the next fresh start.
 */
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

namespace {}  // namespace

// The target ID starts at -1 until setToRobHomeID is called.
RobCheckoutHousePage::RobCheckoutHousePage()
    : mHaveHouseMap(false), mWifeMoney(0), mMusicSeed(0), mMaxSeconds(0), mToRobHomeID(-1) {}

RobCheckoutHousePage::~RobCheckoutHousePage() { clearStrings(); }

void RobCheckoutHousePage::clearStrings() {
    // The map goes through wipeString while the other strings are just cleared. Its flag falls
    // with it, so hasHouseMap does not report a map that is gone.
    wipeString(&mHouseMap);
    mHaveHouseMap = false;
    // The target's name is left out of this list on purpose: makeActive calls this first and still
    // needs the name for its request.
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
    // The swap has left the member empty, so the flag must drop too. A second call returns an
    // empty string.
    mHaveHouseMap = false;
    return map;
}

void RobCheckoutHousePage::makeActive(char inFresh) {
    // Coming back to the page without a fresh start keeps the results and sends no second request.
    if (!inFresh) {
        return;
    }
    clearStrings();
    mWifeMoney = mMusicSeed = mMaxSeconds = 0;
    // Kept in a member because step needs this same key to decipher the map; it has to be set
    // before the request text is built.
    mMapEncryptionKey = getMapEncryptionKey();

    // The name came from the server and goes back encoded, so it cannot add
    // or change fields.
    char *name = URLUtils::urlEncode(mToRobCharacterName.c_str());
    mRequest.get("start_rob_house",
                 fieldText("&user_id=%d&to_rob_home_id=%d&to_rob_character_name=%s"
                           "&map_encryption_key=%s",
                           userID, mToRobHomeID, name, mMapEncryptionKey.c_str()));
    // The encoded name is a new array that belongs to this method, and fieldText has already
    // worked it into the request.
    delete[] name;

    startWaiting();
}

void RobCheckoutHousePage::fail(const char *inStatusKey) {
    MenuRequestPage::fail(inStatusKey);
    blockQuitting(false);
}

void RobCheckoutHousePage::step() {
    // The answer holds the enciphered map only, so it may be logged.
    std::unique_ptr<ServerResponse> answer = takeResponse("houseBeingRobbedOrEdited");
    // Null means there is no answer to read in this frame.
    if (answer == nullptr) {
        return;
    }
    const ServerResponse &response = *answer;
    // Refusals are tested before the form of the answer, so that they get their own message and
    // not the general one for a bad response.
    if (response.contains("RECLAIMED")) {
        fail("houseReclaimed");
        return;
    }
    if (response.contains("CHILLING")) {
        fail("houseChilling");
        return;
    }
    // The lines below read tokens 0 to 9 without further checks, so none of them may move above
    // this test.
    if (!response.isWellFormed(11)) {
        fail("err_badServerResponse");
        return;
    }

    mOwnerName = ownedString(nameParse(stringDuplicate(response.getToken(0))));
    mHouseMap = ownedMap(sha1Decrypt(mMapEncryptionKey.c_str(), response.getToken(1)));
    mHaveHouseMap = true;
    AppLog::infoF("OwnerName = %s\n", mOwnerName.c_str());
    readAnswerFields(response, {{"Backpack", 2, &mBackpackContents, nullptr},
                                {"Gallery", 3, &mGalleryContents, nullptr},
                                {"WifeMoney", 4, nullptr, &mWifeMoney},
                                {"MusicSeed", 5, nullptr, &mMusicSeed}});
    // The three names take tokens 6, 7 and 8, which is why the time limit is read from token 9.
    readFamilyNames(response, 6, &mWifeName, &mSonName, &mDaughterName);
    readAnswerFields(response, {{"MaxSeconds", 9, nullptr, &mMaxSeconds}});
    // A fresh checkout counts as a ping.
    LiveHousePage::setLastPingTime((int)game_time(nullptr));
}
