/*
 * Reports the end of a robbery to the server and shows what the robber got. The outcome and the
 * house map must be set before a fresh makeActive(), which enciphers the map, posts everything and
 * clears the last result. step() then polls the request and passes an answer to takeAnswer(),
 * which fills the vault slots and the gallery or sets an error. Each ending shows one of two
 * buttons and allows quitting again, while draw() adds a headline when the robber can go home.
 */
#include "pages/RobCheckinHousePage.h"

#include <stdio.h>
#include <string.h>

#include "elements/formatText.h"
#include "ostrakit/game/game.h"
#include "ostrakit/network/web/URLUtils.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "protocol/sha1Encryption.h"
#include "shell/mapEncryptionKey.h"
#include "shell/message.h"
#include "shell/ownedString.h"
#include "shell/shellState.h"
#include "widgets/inventorySlots.h"

namespace {

// Lays out 6 rows of 8, so the array must hold at least 48 slots. Index 9 is row 1, column 1, at
// (-3.75, 3.25).
void placeInGrid(InventorySlotButton **inSlots) {
    for (int j = 0; j < 6; j++) {
        for (int k = 0; k < 8; k++) {
            inSlots[j * 8 + k]->setPosition(-5.25 + 1.5 * k, 4.75 - 1.5 * j);
        }
    }
}

}  // namespace

RobCheckinHousePage::RobCheckinHousePage()
    : mWifeKilledRobber(false),
      mWifeKilled(false),
      mWifeRobbed(false),
      mFamilyKilledCount(0),
      mSuccess(0),
      mMoneyTaken(0),
      mHomeButton(mainFont, 4, -4, translate("returnHome")),
      mStartOverButton(mainFont, 4, -4, translate("startOver")),
      mGalleryDisplay(0, 4),
      mReturnToHome(false),
      mStartOver(false) {
    // Each button is paired with the flag that its press raises through actionPerformed().
    mButtonFlags.addButton(this, &mHomeButton, &mReturnToHome);
    mButtonFlags.addButton(this, &mStartOverButton, &mStartOver);
    addComponent(&mGalleryDisplay);
    mHomeButton.setMouseOverTip("");
    mStartOverButton.setMouseOverTip(translate("startOverTip"));
    for (int i = 0; i < numRobVaultSlots; i++) {
        mVaultSlots[i] = new InventorySlotButton(tinyFont, 0, 0, 1 / 32.0);
        mVaultSlots[i]->setVisible(false);
        addComponent(mVaultSlots[i]);
    }
    placeInGrid(mVaultSlots);
    // Both buttons sit at the same place, so at most one may be visible; neither is until the
    // request has ended.
    mHomeButton.setVisible(false);
    mStartOverButton.setVisible(false);
}

RobCheckinHousePage::~RobCheckinHousePage() {
    for (int i = 0; i < numRobVaultSlots; i++) {
        delete mVaultSlots[i];
    }
    wipeString(&mHouseMap);
}

void RobCheckinHousePage::setHouseMap(const std::string &inHouseMap) {
    // The old map is wiped before the new one is assigned, not merely replaced.
    wipeString(&mHouseMap);
    mHouseMap = inHouseMap;
}

void RobCheckinHousePage::actionPerformed(GUIComponent *inTarget) { mButtonFlags.raise(inTarget); }

void RobCheckinHousePage::makeActive(char inFresh) {
    // Returning here keeps a later, non-fresh activation from posting the same robbery again, by
    // then with an empty map.
    if (!inFresh) {
        return;
    }
    // The key that enciphers the map is also sent as map_encryption_key, so both must come from
    // this one call for the two to match.
    std::string key = getMapEncryptionKey();
    char *enciphered = sha1Encrypt(key.c_str(), mHouseMap.c_str());
    // URL encoding keeps characters of the enciphered text from being read as field separators in
    // the body.
    char *encoded = URLUtils::urlEncode(enciphered);
    delete[] enciphered;
    // From here on only the enciphered form is left. setHouseMap() must be called again before the
    // next fresh activation.
    wipeString(&mHouseMap);

    // The user id goes before the ticket and the outcome after it. Empty backpack and move lists
    // are sent as "#".
    mRequest.post(
        "end_rob_house", fieldText("&user_id=%d", userID),
        fieldText("&success=%d&wife_killed_robber=%d&wife_killed=%d&wife_robbed=%d"
                  "&family_killed_count=%d&backpack_contents=%s&move_list=%s"
                  "&map_encryption_key=%s&encrypted_house_map=%s",
                  mSuccess, mWifeKilledRobber ? 1 : 0, mWifeKilled ? 1 : 0, mWifeRobbed ? 1 : 0,
                  mFamilyKilledCount, mBackpackContents.empty() ? "#" : mBackpackContents.c_str(),
                  mMoveList.empty() ? "#" : mMoveList.c_str(), key.c_str(), encoded));
    // The text was copied into the request fields above, so the array can go.
    delete[] encoded;

    mButtonFlags.lowerAll();
    mMoneyTaken = 0;
    setStatus(nullptr, false);
    mHomeButton.setVisible(false);
    mStartOverButton.setVisible(false);
    // takeAnswer() may have moved some slots into a centred row, so they return to the grid before
    // the next answer fills them.
    placeInGrid(mVaultSlots);
    for (int i = 0; i < numRobVaultSlots; i++) {
        mVaultSlots[i]->setObject(-1);
        mVaultSlots[i]->setVisible(false);
    }
    mGalleryDisplay.clearObjects();
    mGalleryDisplay.setPosition(0, 4);
    setWaiting(true);
}

// Ends the page on an error the player can leave for home. Without the last call quitting would
// stay blocked.
void RobCheckinHousePage::failHome(const char *inStatusKey) {
    setStatus(inStatusKey, true);
    mHomeButton.setVisible(true);
    blockQuitting(false);
}

void RobCheckinHousePage::step() {
    std::string body;
    int result = mRequest.takeFor(this, &body);
    // Also the result once the request is finished, so later steps leave the shown outcome alone.
    if (result == 0) {
        return;
    }
    if (result == -1) {
        failHome("err_webRequest");
        return;
    }
    takeAnswer(body.c_str());
}

void RobCheckinHousePage::takeAnswer(const char *inBody) {
    ServerResponse response(inBody);
    if (response.isDenied()) {
        failHome("houseCheckInFailed");
        return;
    }
    // Checked before the form of the answer, so a timeout need not carry the four parts of a full
    // result. It leads to starting over, not home.
    if (response.contains("OUT_OF_TIME")) {
        setStatus("leaveOutOfTime", true);
        mStartOverButton.setVisible(true);
        blockQuitting(false);
        return;
    }
    if (!response.isWellFormed(4)) {
        setStatus("err_badServerResponse", true);
        mHomeButton.setVisible(true);
        blockQuitting(false);
        return;
    }
    mMoneyTaken = response.getInt(0);
    // Any value but 0 counts as getting out alive; draw() tells 1 from the others.
    if (mSuccess != 0) {
        setStatus(nullptr, false);
        inventorySlotsFromString(response.getToken(1), mVaultSlots, numRobVaultSlots);
        int filled = 0, lastFilled = -1;
        for (int i = 0; i < numRobVaultSlots; i++) {
            // An object of -1 marks an empty slot, which stays hidden.
            bool full = mVaultSlots[i]->getObject() != -1;
            mVaultSlots[i]->setVisible(full);
            if (full) {
                filled++;
                lastFilled = i;
            }
        }
        // A single row that is not full is centred: 3 items start at -1.5 * 2 / 2 = -1.5 and stand
        // at -1.5, 0 and 1.5. Eight already fill the row. The loop moves the first slots by index,
        // so it relies on the items filling them without gaps.
        if (filled >= 1 && filled <= 7) {
            double left = -1.5 * (filled - 1) / 2;
            for (int i = 0; i < filled; i++) {
                mVaultSlots[i]->setPosition(left + 1.5 * i, 4.75);
            }
        }
        int numParts = 0;
        char **parts = split(response.getToken(2), "#", &numParts);
        for (int i = 0; i < numParts; i++) {
            int id = 0;
            // Empty parts and parts that do not begin with a number add nothing, so "#" alone
            // leaves the gallery empty.
            if (parts[i][0] != '\0' && sscanf(parts[i], "%d", &id) == 1) {
                mGalleryDisplay.addObject(id);
            }
            delete[] parts[i];
        }
        delete[] parts;
        double y = 4;
        if (lastFilled != -1) {
            // The gallery goes 2.5 below the last filled row: at 2.25 under one row, at 0.75 under
            // two. With no items it stays at 4.
            y = mVaultSlots[lastFilled]->getPosition().y - 2.5;
        }
        mGalleryDisplay.setPosition(0, y);
        mHomeButton.setVisible(true);
    } else {
        setStatus("deathMessage", true);
        mStartOverButton.setVisible(true);
    }
    blockQuitting(false);
}

const char *RobCheckinHousePage::getResultMessageKey() {
    // No headline before the answer, after an ending that offers only starting over, or while an
    // error is showing in its place.
    if (!mHomeButton.isVisible() || (isStatusShowing() && mStatusError)) {
        return nullptr;
    }
    int items = 0;
    bool anySlot = false;
    for (int i = 0; i < numRobVaultSlots; i++) {
        if (mVaultSlots[i]->isVisible()) {
            anySlot = true;
            // Quantities count, not slots: one slot holding 2 gives the plural message. Gallery
            // objects add one each.
            items += mVaultSlots[i]->getQuantity();
        }
    }
    items += mGalleryDisplay.getObjectCount();
    // Nothing but money was taken.
    if (!anySlot && mGalleryDisplay.getObjectCount() == 0) {
        return "robSuccess";
    }
    return items < 2 ? "robOneItemSuccess" : "robStuffSuccess";
}

void RobCheckinHousePage::draw(doublePair, double) {
    const char *key = getResultMessageKey();
    if (key == nullptr) {
        return;
    }
    char *text = formatText(
        translate(key),
        {translate(mSuccess == 1 ? "backpackDropVault" : "backpackDropLeave"), mMoneyTaken});
    doublePair at = {0, 6.75};
    drawMessage(text, at);
    delete[] text;
}
