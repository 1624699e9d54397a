// Slots of the house-management and robbery pages: a tool with a count
// (backpack, vault, sale) and a painting in a frame with an optional bid
// marker.
#ifndef BRICKLORE_INVENTORY_SLOT_BUTTON_H
#define BRICKLORE_INVENTORY_SLOT_BUTTON_H

#include "widgets/Button.h"

class Font;

class InventorySlotButton : public SpriteButton {
  public:
    // inFont draws the count and is not owned.
    InventorySlotButton(Font *inFont, double inX, double inY, double inDrawScale);

    // What a click does, for the tip: 0 plain, 1 to backpack, 2 to vault,
    // 3 sell, 4 sell half, 5 half to backpack, 6 half to vault.
    virtual void setTransferStatus(int inStatus);
    // -1 empties the slot; any other id shows that tool, quantity 1.
    virtual void setObject(int inObjectID);

    virtual void draw() override;
    virtual void drawContents() override;

    int getObject() { return mObjectID; }
    // 0 empties the slot.
    void setQuantity(int inQuantity);
    int getQuantity() { return mQuantity; }
    void addToQuantity(int inDelta) { setQuantity(mQuantity + inDelta); }
    void setSellPrice(int inPrice);
    void setRingOn(char inRingOn) { mRingOn = inRingOn; }
    char getRingOn() { return mRingOn; }
    int getTransferStatus() { return mTransferStatus; }
    // The tip shown on hover, or null.
    const char *getTip() { return mMouseOverTip; }

  protected:
    virtual void updateTip();

    Font *mFont;
    int mObjectID;
    int mQuantity;
    int mTransferStatus;
    int mSellPrice;
    char mRingOn;
};

class GallerySlotButton : public InventorySlotButton {
  public:
    GallerySlotButton(Font *inFont, double inX, double inY, double inDrawScale);
    virtual ~GallerySlotButton();

    // -1 empties and hides the slot; a painting id shows it.
    virtual void setObject(int inObjectID) override;
    virtual void draw() override;
    virtual void drawBorder() override;

    static int getInstanceCount() { return sInstanceCount; }

  protected:
    virtual void updateTip() override;

    static int sInstanceCount;
    static SpriteHandle sFrameSprite;
    static SpriteHandle sTagSprite;
};

#endif
