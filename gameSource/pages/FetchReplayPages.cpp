/*
 * Fetches a recorded robbery or self test and unpacks it into one RobberyLog. The base page runs
 * the sequence: a fresh makeActive() clears the record and calls startRequest(), then step() hands
 * the answer to takeAnswer(); the two subclasses supply those two methods. mRecordReady turns true
 * after a whole answer has been taken, and fail() empties the record. The log or owner to fetch
 * must be set before the page is made active, as the request is built there.
 */
#include "pages/FetchReplayPages.h"

#include <stdio.h>
#include <string.h>

#include "ostrakit/game/game.h"
#include "ostrakit/network/web/URLUtils.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "shell/message.h"
#include "shell/ownedString.h"
#include "shell/shellState.h"

namespace {

std::string token(const ServerResponse &inResponse, int inIndex) {
    return inResponse.getToken(inIndex);
}

// A name token in its readable form.
std::string nameToken(const ServerResponse &inResponse, int inIndex) {
    // Parses a copy, so the token in the response stays as it came and can still be compared in
    // its raw form.
    return ownedString(nameParse(stringDuplicate(inResponse.getToken(inIndex))));
}

// "b%d" marks a bounty; anything else is read with "%d" (0 if unreadable).
void readLootValue(const char *inToken, int *outValue, char *outBounty) {
    *outBounty = inToken[0] == 'b';
    int value = 0;
    // "b250" gives a bounty of 250 and "250" a plain value of 250; a bare "b" is still a bounty,
    // with value 0.
    if (sscanf(*outBounty ? inToken + 1 : inToken, "%d", &value) != 1) {
        value = 0;
    }
    *outValue = value;
}

// Both answers end alike: the wife's money, the music seed and the
// family's names, from token inFirst on.
void readHousehold(const ServerResponse &inResponse, int inFirst, RobberyLog *outLog) {
    // Uses five tokens in a row: 6 to 10 for a robbery, 3 to 7 for a self test. The family's names
    // are stored as they came, without nameToken().
    outLog->wifeMoney = inResponse.getInt(inFirst);
    outLog->musicSeed = inResponse.getInt(inFirst + 1);
    outLog->wifeName = token(inResponse, inFirst + 2);
    outLog->sonName = token(inResponse, inFirst + 3);
    outLog->daughterName = token(inResponse, inFirst + 4);
}

}  // namespace

FetchReplayPage::FetchReplayPage() : mRecordReady(false) {}

FetchReplayPage::~FetchReplayPage() {}

void FetchReplayPage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    mLogRecord.clear();
    mRecordReady = false;

    // Which request goes out is up to the subclass.
    startRequest();
    startWaiting();
}

void FetchReplayPage::fail(const char *inStatusKey) {
    // A failure must not leave a partly filled or older record behind.
    mLogRecord.clear();
    MenuRequestPage::fail(inStatusKey);
}

void FetchReplayPage::step() {
    std::unique_ptr<ServerResponse> response = takeResponse("robberyLogNotFound");
    if (response == nullptr) {
        return;
    }
    if (!takeAnswer(*response)) {
        fail("err_badServerResponse");
        return;
    }
    // Set last, so a record is not announced before it is complete.
    mRecordReady = true;
}

// ---- one robbery of the own house ----

FetchRobberyReplayPage::FetchRobberyReplayPage() : mLogID(-1) {}

void FetchRobberyReplayPage::startRequest() {
    mRequest.get("get_robbery_log", fieldText("&user_id=%d&log_id=%d", userID, mLogID));
}

bool FetchRobberyReplayPage::takeAnswer(const ServerResponse &inResponse) {
    // Eleven values and the closing token. Checking the count first keeps the fixed indexes below
    // within the answer.
    if (!inResponse.isWellFormed(12)) {
        return false;
    }
    RobberyLog &log = mLogRecord;
    log.robberName = nameToken(inResponse, 0);
    log.victimName = nameToken(inResponse, 1);
    // Compares the raw token, exactly and with case; the parsed form in victimName might differ
    // from it.
    log.victimIsPlayer = strcmp(inResponse.getToken(1), "You") == 0;
    log.houseMap = token(inResponse, 2);
    log.backpackContents = token(inResponse, 3);
    log.moveList = token(inResponse, 4);
    readLootValue(inResponse.getToken(5), &log.lootValue, &log.isBounty);
    readHousehold(inResponse, 6, &log);
    return true;
}

// ---- a house's self test ----

FetchSelfTestReplayPage::FetchSelfTestReplayPage() : mOwnerID(-1), mOwnerCharacterName(nullptr) {}

FetchSelfTestReplayPage::~FetchSelfTestReplayPage() { delete[] mOwnerCharacterName; }

void FetchSelfTestReplayPage::setOwnerCharacterName(const char *inName) {
    // The page owns its copy of the name; delete[] on the initial null does nothing.
    delete[] mOwnerCharacterName;
    mOwnerCharacterName = inName != nullptr ? stringDuplicate(inName) : nullptr;
}

void FetchSelfTestReplayPage::startRequest() {
    // The name came from the server's list and goes back encoded, so it
    // cannot add or change fields of the request.
    char *name = URLUtils::urlEncode(mOwnerCharacterName != nullptr ? mOwnerCharacterName : "");
    mRequest.get("get_self_test_log",
                 fieldText("&user_id=%d&house_owner_id=%d&house_owner_character_name=%s", userID,
                           mOwnerID, name));
    // Freed after the request call that uses the encoded text has returned.
    delete[] name;
}

bool FetchSelfTestReplayPage::takeAnswer(const ServerResponse &inResponse) {
    if (!inResponse.isWellFormed(9)) {
        return false;
    }
    // victimIsPlayer is not assigned here and keeps what clear() left in it.
    RobberyLog &log = mLogRecord;
    log.robberName = nameToken(inResponse, 0);
    log.victimName = translate("nameSelf");
    log.houseMap = token(inResponse, 1);
    // This answer carries no backpack and no loot, so those fields get fixed values instead of
    // tokens.
    log.backpackContents = "";
    log.moveList = token(inResponse, 2);
    log.lootValue = 0;
    log.isBounty = false;
    readHousehold(inResponse, 3, &log);
    return true;
}
