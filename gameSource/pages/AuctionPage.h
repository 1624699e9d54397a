// The painting auction: the lots of list_auctions twelve at a time with
// their prices and a countdown to the server's next price change.  The
// player rings a painting they can afford and buys it on the purchase page.
// Keeps the house checked out while shown.
#ifndef BRICKLORE_AUCTION_PAGE_H
#define BRICKLORE_AUCTION_PAGE_H

#include "pages/AuctionLots.h"
#include "pages/LiveHousePage.h"
#include "pages/PageRequest.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"
#include "widgets/InventorySlotButton.h"

class AuctionPage : public LiveHousePage, public ActionListener {
  public:
    static const int numSlots = 12;

    AuctionPage();
    virtual ~AuctionPage();

    virtual char getDone() { return mDone; }
    virtual char getBuy() { return mBuyExecuted; }
    virtual void actionPerformed(GUIComponent *inTarget) override;

    // The painting chosen for purchase, -1 if none.
    int getBoughtObject() { return mBoughtObjectID; }
    void setLootValue(int inLootValue) { mLootValue = inLootValue; }
    void refreshPrices();
    void turnAllRingsOff();
    char getPricesStale();
    void populateSlots();
    void setUpDownVisibility();

    virtual void step() override;
    virtual void makeActive(char inFresh) override;
    virtual void draw(doublePair inViewCenter, double inViewSize) override;

    // For tests.
    GallerySlotButton *getSlot(int inIndex) { return mAuctionSlots[inIndex]; }
    int getSlotPrice(int inIndex) { return mAuctionPrices[inIndex]; }
    Button *getDoneButton() { return &mDoneButton; }
    Button *getUpdateButton() { return &mUpdateButton; }
    Button *getBuyButton() { return &mBuyButton; }
    Button *getUpButton() { return &mUpButton; }
    Button *getDownButton() { return &mDownButton; }
    const char *getBuyTip() { return mBuyTip; }
    const char *getStatusKey() { return mStatusMessageKey; }
    char isStatusError() { return mStatusError; }
    char isRequestOpen() { return mRequest.isRunning(); }
    int getDisplayOffset() { return mDisplayOffset; }

  protected:
    void slotClicked(int inIndex);

    TextButton mDoneButton;
    TextButton mUpdateButton;
    TextButton mBuyButton;
    GallerySlotButton *mAuctionSlots[numSlots];
    int mAuctionPrices[numSlots];
    int mDisplayOffset;
    AuctionLots mLots;
    SpriteButton mUpButton;
    SpriteButton mDownButton;
    int mLootValue;
    PageRequest mRequest;
    char mDone;
    char mBuyExecuted;
    int mBoughtObjectID;
    char mForceRefresh;
    char *mBuyTip;
};

#endif
