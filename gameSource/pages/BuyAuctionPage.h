// Buys one painting at auction (buy_auction) and puts it at the front of
// the gallery.  The server takes the money at once; the page hands the new
// gallery and money back to the edit page.
#ifndef BRICKLORE_BUY_AUCTION_PAGE_H
#define BRICKLORE_BUY_AUCTION_PAGE_H

#include "pages/ButtonFlags.h"
#include "pages/PageRequest.h"
#include "shell/GamePage.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"
#include "widgets/InventorySlotButton.h"

class BuyAuctionPage : public GamePage, public ActionListener {
  public:
    BuyAuctionPage();
    virtual ~BuyAuctionPage();

    virtual char getReturnToHome() { return mReturnToHome; }
    virtual void setObject(int inObjectID) { mObjectID = inObjectID; }
    virtual void setLootValue(int inLootValue) { mLootValue = inLootValue; }
    virtual int getLootValue() { return mLootValue; }
    // Gallery contents string: ids joined by "#", "#" when empty.
    virtual void setGalleryContents(const std::string &inGalleryContents);
    // New string.
    virtual const std::string &getGalleryContents() const { return mGalleryContents; }
    virtual void actionPerformed(GUIComponent *inTarget) override;

    virtual void step() override;
    virtual void makeActive(char inFresh) override;

    // For tests.
    Button *getHomeButton() { return &mHomeButton; }
    GallerySlotButton *getBoughtSlot() { return &mBoughtSlot; }
    const char *getStatusKey() { return mStatusMessageKey; }
    const char *getStatusText() { return mStatusMessage; }
    char isStatusError() { return mStatusError; }
    char isRequestOpen() { return mRequest.isRunning(); }

  protected:
    PageRequest mRequest;
    int mObjectID;
    std::string mGalleryContents;
    int mLootValue;
    char mDone;
    TextButton mHomeButton;
    GallerySlotButton mBoughtSlot;
    char mReturnToHome;
    ButtonFlags mButtonFlags;
};

// The gallery contents with inPaintingID hung first: "id#old", or the bare
// id when the gallery was empty ("#", "" or null).  New string.
char *galleryWithPaintingFirst(const char *inGalleryContents, int inPaintingID);

// A painting's description in double quotes, as the auction texts show it.
// New string.
char *quotedPaintingDescription(int inPaintingID);

#endif
