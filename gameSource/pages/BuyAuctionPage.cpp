/*
 * Buys one painting as soon as the page is freshly shown, then keeps the local gallery and money
 * in step with the server's answer. The setters must run before makeActive, which posts the
 * request; step picks up the answer, and only a well-formed one changes money and gallery, which
 * the getters then hand on.
 */
#include "pages/BuyAuctionPage.h"

#include <string.h>

#include "elements/formatText.h"
#include "elements/galleryObjects.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "shell/ownedString.h"
#include "shell/shellState.h"

// Painting 12 with "5#9" gives "12#5#9", and with "#" just "12", so no empty entry ends up in the
// list.
char *galleryWithPaintingFirst(const char *inGalleryContents, int inPaintingID) {
    if (inGalleryContents == nullptr || inGalleryContents[0] == '\0' ||
        strcmp(inGalleryContents, "#") == 0) {
        return autoSprintf("%d", inPaintingID);
    }
    return autoSprintf("%d#%s", inPaintingID, inGalleryContents);
}

char *quotedPaintingDescription(int inPaintingID) {
    return autoSprintf("\"%s\"", getGalleryObjectDescription(inPaintingID));
}

BuyAuctionPage::BuyAuctionPage()
    : mObjectID(-1),
      mGalleryContents("#"),
      mLootValue(0),
      mDone(false),
      mHomeButton(mainFont, 4, -4, translate("returnHome")),
      mBoughtSlot(mainFont, 0, 0, 1.0 / 32),
      mReturnToHome(false) {
    mButtonFlags.addButton(this, &mHomeButton, &mReturnToHome);
    addComponent(&mBoughtSlot);
    mHomeButton.setMouseOverTip("");
    mBoughtSlot.setObject(-1);
}

BuyAuctionPage::~BuyAuctionPage() {}

void BuyAuctionPage::setGalleryContents(const std::string &inGalleryContents) {
    mGalleryContents = inGalleryContents.empty() ? "#" : inGalleryContents;
}

void BuyAuctionPage::actionPerformed(GUIComponent *inTarget) { mButtonFlags.raise(inTarget); }

void BuyAuctionPage::makeActive(char inFresh) {
    // Only a fresh showing may post; otherwise returning to the page would buy again.
    if (!inFresh) {
        return;
    }
    mRequest.post("buy_auction", fieldText("&user_id=%d", userID),
                  fieldText("&object_id=%d", mObjectID));
    mButtonFlags.lowerAll();
    setStatus(nullptr, false);
    // Hidden until the answer or a failure is in, so the player cannot leave by it while the
    // outcome is open.
    mHomeButton.setVisible(false);
    mBoughtSlot.setObject(-1);
    setWaiting(true);
}

void BuyAuctionPage::step() {
    RequestFailure fail = [this](const char *inStatusKey) {
        mHomeButton.setVisible(true);
        setStatus(inStatusKey, true);
    };
    std::unique_ptr<ServerResponse> answer =
        mRequest.takeResponseFor(this, "auctionBuyFailed", fail);
    if (answer == nullptr) {
        return;
    }
    const ServerResponse &response = *answer;
    if (!response.isWellFormed(2)) {
        fail("err_badServerResponse");
        return;
    }
    mHomeButton.setVisible(true);
    // The price charged comes from the answer, as the page itself has none.
    int price = response.getInt(0);
    mBoughtSlot.setObject(mObjectID);
    mLootValue -= price;
    mGalleryContents = ownedString(galleryWithPaintingFirst(mGalleryContents.c_str(), mObjectID));

    char *quoted = quotedPaintingDescription(mObjectID);
    char *text = formatText(translate("auctionBuySucceed"), {quoted, price});
    setStatusDirect(text, false);
    // Both strings are new ones owned here; quoted has to last until formatText has used it.
    delete[] text;
    delete[] quoted;
}
