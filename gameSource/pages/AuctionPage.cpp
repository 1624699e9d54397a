/*
 * Shows the auction lots twelve at a time, lets the player ring one affordable painting and
 * records it as the purchase for the owner of the page to pick up. A fresh makeActive or the
 * update button leads to refreshPrices, which empties the page and posts the request; step then
 * polls for the answer, reads it into mLots and fills the slots. The slots are a window on mLots
 * starting at mDisplayOffset, so populateSlots and setUpDownVisibility must both follow a change
 * to either. Once the prices go stale, step and slotClicked together keep anything from being
 * ringed or bought until a new list arrives.
 */
#include "pages/AuctionPage.h"

#include <stdio.h>
#include <string.h>

#include "elements/formatText.h"
#include "elements/galleryObjects.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/BuyAuctionPage.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"
#include "shell/message.h"
#include "shell/shellState.h"
#include "widgets/EyedropperStatusDisplay.h"

namespace {

// Slot i sits in column i % 4 and row i / 4, so slot 6 is at x 1.5, y 1.5.
const double slotX[4] = {-4.5, -1.5, 1.5, 4.5};
const double slotY[3] = {5, 1.5, -2};

// Longer buy tips do not fit the tip line.
const size_t maxBuyTipLength = 58;

}  // namespace

AuctionPage::AuctionPage()
    : mDoneButton(mainFont, 8, -5, translate("doneEdit")),
      mUpdateButton(mainFont, 0, -5, translate("auctionUpdateButton")),
      mBuyButton(mainFont, 5, -5, translate("buyButton")),
      mDisplayOffset(0),
      mUpButton("up.tga", 6.5, 5, 1.0 / 16),
      mDownButton("down.tga", 6.5, -2, 1.0 / 16),
      mLootValue(0),
      mDone(false),
      mBuyExecuted(false),
      mBoughtObjectID(-1),
      mForceRefresh(false),
      mBuyTip(nullptr) {
    // The slots are allocated here and deleted by the destructor, unlike the other buttons, which
    // are members. An object of -1 marks an empty slot, and a price of -1 keeps draw from printing
    // one.
    for (int i = 0; i < numSlots; i++) {
        mAuctionSlots[i] = new GallerySlotButton(mainFont, slotX[i % 4], slotY[i / 4], 1.0 / 32);
        mAuctionSlots[i]->setObject(-1);
        mAuctionPrices[i] = -1;
        addComponent(mAuctionSlots[i]);
        mAuctionSlots[i]->addActionListener(this);
    }
    Button *buttons[] = {&mDoneButton, &mUpdateButton, &mBuyButton, &mUpButton, &mDownButton};
    for (Button *button : buttons) {
        addComponent(button);
        button->addActionListener(this);
    }
    mDoneButton.setMouseOverTip("");
    mUpdateButton.setMouseOverTip(translate("auctionUpdateButtonTip"));
    mUpButton.setMouseOverTip(translate("listUpTip"));
    mDownButton.setMouseOverTip(translate("listDownTip"));
    mUpdateButton.setVisible(false);
    mBuyButton.setVisible(false);
    mUpButton.setVisible(false);
    mDownButton.setVisible(false);
}

AuctionPage::~AuctionPage() {
    for (GallerySlotButton *slot : mAuctionSlots) {
        delete slot;
    }
    delete[] mBuyTip;
}

char AuctionPage::getPricesStale() { return mLots.isStale(game_time(nullptr)); }

void AuctionPage::turnAllRingsOff() {
    for (GallerySlotButton *slot : mAuctionSlots) {
        slot->setRingOn(false);
    }
}

// Every slot is emptied first, so a short last window shows no leftovers: with 15 lots and offset
// 12, slots 0 to 2 are filled and the rest stay blank. Rings and the buy button go too, because a
// ringed slot may now hold a different painting.
void AuctionPage::populateSlots() {
    for (int j = 0; j < numSlots; j++) {
        mAuctionSlots[j]->setObject(-1);
        mAuctionPrices[j] = -1;
    }
    turnAllRingsOff();
    mBuyButton.setVisible(false);
    for (int j = 0; j < numSlots && mDisplayOffset + j < mLots.size(); j++) {
        int id = mLots.getID(mDisplayOffset + j);
        // A painting this data folder does not have cannot be shown, so it
        // is not offered.
        if (!isGalleryObjectIDKnown(id)) {
            // The slot stays blank instead of the later lots moving up, which keeps slot j matched
            // to lot mDisplayOffset + j.
            continue;
        }
        mAuctionSlots[j]->setObject(id);
        mAuctionPrices[j] = mLots.getPrice(mDisplayOffset + j);
    }
}

void AuctionPage::setUpDownVisibility() {
    mUpButton.setVisible(mDisplayOffset > 0);
    // With 25 lots the button shows at offset 12 (13 left) and hides at 24 (1 left). This is what
    // bounds paging downwards, as actionPerformed only clamps at 0.
    mDownButton.setVisible(mLots.size() - mDisplayOffset > numSlots);
}

// The old lots are dropped before the request goes out, so nothing can be ringed at an outdated
// price while it runs. The done button stays hidden until step sees the request finish, whether it
// succeeded or failed.
void AuctionPage::refreshPrices() {
    mForceRefresh = false;
    mDisplayOffset = 0;
    mLots.clear();
    populateSlots();
    setUpDownVisibility();
    mUpdateButton.setVisible(false);
    mDoneButton.setVisible(false);

    mRequest.post("list_auctions", fieldText("&user_id=%d", userID));
    setWaiting(true);
}

void AuctionPage::step() {
    LiveHousePage::step();

    if (mRequest.isRunning()) {
        std::string body;
        int result = mRequest.take(&body);
        // 0 means the answer is still pending; any other result ends the wait and gives the done
        // button back.
        if (result != 0) {
            setWaiting(false);
            mDoneButton.setVisible(true);
        }
        if (result == -1) {
            setStatus("err_webRequest", true);
        } else if (result == 1) {
            ServerResponse response(body.c_str());
            if (response.isDenied()) {
                setStatus("auctionListFetchFailed", true);
            } else {
                // The status is cleared before reading so that a partly bad answer can set the
                // error again. The lots that did parse are shown even then.
                setStatus(nullptr, false);
                if (!mLots.read(body.c_str(), game_time(nullptr))) {
                    setStatus("auctionListFetchFailed", true);
                }
                populateSlots();
                setUpDownVisibility();
            }
        }
        return;
    }

    // Checked on every step without a request, so a ring set just before the countdown ran out is
    // removed as well. The update button is held back while a status message is showing.
    if (getPricesStale()) {
        if (!isStatusShowing()) {
            mUpdateButton.setVisible(true);
        }
        turnAllRingsOff();
        mBuyButton.setVisible(false);
    }
}

void AuctionPage::slotClicked(int inIndex) {
    if (getPricesStale()) {
        return;
    }
    GallerySlotButton *slot = mAuctionSlots[inIndex];
    // Read before the rings are cleared, since a click on the ringed slot has to switch it off
    // rather than ring it again.
    char wasOn = slot->getRingOn();
    turnAllRingsOff();
    int id = slot->getObject();
    int price = mAuctionPrices[inIndex];
    // A price equal to the balance is still affordable: 500 against 500 rings the slot.
    if (wasOn || id == -1 || mLootValue < price) {
        mBuyButton.setVisible(false);
        return;
    }
    slot->setRingOn(true);
    char *quoted = quotedPaintingDescription(id);
    char *tip = formatText(translate("buyButtonTip"), {quoted, price});
    // The length is counted in bytes: 58 still fits, 59 switches to the short text, which leaves
    // out the price. The quoted description is needed by both versions, so it is freed only
    // afterwards.
    if (strlen(tip) > maxBuyTipLength) {
        delete[] tip;
        tip = formatText(translate("shortBuyButtonTip"), {quoted});
    }
    delete[] quoted;
    // The page owns one tip at a time; the previous one is freed here and the last by the
    // destructor.
    delete[] mBuyTip;
    mBuyTip = tip;
    mBuyButton.setMouseOverTip(mBuyTip);
    mBuyButton.setVisible(true);
}

void AuctionPage::actionPerformed(GUIComponent *inTarget) {
    actionHappened();
    if (inTarget == &mDoneButton) {
        mDone = true;
    } else if (inTarget == &mUpdateButton) {
        mUpdateButton.setVisible(false);
        setToolTip(nullptr);
        refreshPrices();
    } else if (inTarget == &mUpButton || inTarget == &mDownButton) {
        mDisplayOffset += inTarget == &mUpButton ? -numSlots : numSlots;
        if (mDisplayOffset < 0) {
            mDisplayOffset = 0;
        }
        populateSlots();
        setUpDownVisibility();
    } else if (inTarget == &mBuyButton) {
        // slotClicked clears all rings before setting one, so the first ringed slot found is the
        // only one. mForceRefresh outlasts the reset in makeActive, so the next fresh visit
        // fetches the list again after a purchase attempt.
        for (GallerySlotButton *slot : mAuctionSlots) {
            if (slot->getRingOn() && slot->getObject() != -1) {
                mBoughtObjectID = slot->getObject();
                mBuyExecuted = true;
                mForceRefresh = true;
                return;
            }
        }
    } else {
        for (int i = 0; i < numSlots; i++) {
            if (inTarget == mAuctionSlots[i]) {
                slotClicked(i);
                return;
            }
        }
    }
}

// A return that is not fresh keeps the page as it was. A fresh one drops the earlier choice but
// reuses the lots while their countdown still runs; a request already open is left to finish
// instead of being posted twice.
void AuctionPage::makeActive(char inFresh) {
    LiveHousePage::makeActive(inFresh);
    if (!inFresh) {
        return;
    }
    mDone = false;
    mBuyExecuted = false;
    mBoughtObjectID = -1;
    // The money may have changed on the edit or backpack page since a
    // painting was ringed.
    turnAllRingsOff();
    mBuyButton.setVisible(false);
    if (!mRequest.isRunning() &&
        (mForceRefresh || mLots.getSecondsUntilUpdate() < 1 || getPricesStale())) {
        setStatus(nullptr, false);
        refreshPrices();
    }
}

void AuctionPage::draw(doublePair, double) {
    drawMessage("auctionDescription", {0, 6.75});
    if (mainFont != nullptr) {
        setDrawColor(1, 1, 1, 1);
        char text[32];
        for (int i = 0; i < numSlots; i++) {
            if (mAuctionPrices[i] > 0) {
                doublePair at = mAuctionSlots[i]->getPosition();
                snprintf(text, sizeof(text), "$%d", mAuctionPrices[i]);
                mainFont->drawString(text, {at.x, at.y - 1.5625}, alignCenter);
            }
        }
        // There is no countdown before the first answer or during a refresh, so neither text is
        // drawn then. Otherwise 125 seconds left reads 2:05, and from 0 downwards the stale notice
        // takes its place, shifted 2 units left of the update button's position.
        if (mLots.getSecondsUntilUpdate() > 0) {
            doublePair at = mUpdateButton.getPosition();
            long remaining = mLots.getRemaining(game_time(nullptr));
            if (remaining > 0) {
                snprintf(text, sizeof(text), "%ld:%02ld", remaining / 60, remaining % 60);
                mainFont->drawString(text, at, alignLeft);
                // One word gap before the time, so the two read as one phrase.
                double gap = mainFont->measureString("a a") - mainFont->measureString("aa");
                mainFont->drawString(translate("auctionTimeString"), {at.x - gap, at.y},
                                     alignRight);
            } else {
                mainFont->drawString(translate("auctionPricesStale"), {at.x - 2, at.y}, alignRight);
            }
        }
    }
    drawBalance(mLootValue, 0);
}
