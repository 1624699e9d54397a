/*
 * Draws slots that hold an item, with a tip that follows the slot's state: the base slot shows a
 * tool with its count, the gallery slot a framed painting. The tip depends on the item, the
 * transfer status, the price and, for some statuses, the count, so the setters rebuild it when one
 * of these changes. Setting an object resets the count to 1, so a larger quantity has to be set
 * afterwards. Gallery slots share two sprites, which live as long as at least one such slot
 * exists.
 */
#include "widgets/InventorySlotButton.h"

#include <stdio.h>

#include "elements/formatText.h"
#include "elements/galleryObjects.h"
#include "elements/tools.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "widgets/elementSprites.h"

InventorySlotButton::InventorySlotButton(Font *inFont, double inX, double inY, double inDrawScale)
    : SpriteButton(nullptr, 18, 18, inX, inY, inDrawScale),
      mFont(inFont),
      mObjectID(-1),
      mQuantity(0),
      mTransferStatus(0),
      mSellPrice(0),
      mRingOn(false) {
    // The ring in draw is measured in mPixWidth too, so this widens it as well.
    mPixWidth *= 2;
    mOverrideHighlightColor = true;
}

// -1 empties the slot and sets the count to 0; any other id starts again with a count of 1.
void InventorySlotButton::setObject(int inObjectID) {
    if (inObjectID == -1) {
        mObjectID = -1;
        mQuantity = 0;
        setSprite(nullptr, false);
        setMouseOverTip(translate("emptySlotTip"));
        return;
    }
    mObjectID = inObjectID;
    mQuantity = 1;
    setSprite(getToolSprite(inObjectID), false);
    updateTip();
}

void InventorySlotButton::updateTip() {
    // A tool this data folder does not have shows as an empty slot.
    if (mObjectID == -1 || !getToolInRange(mObjectID)) {
        setMouseOverTip(translate("emptySlotTip"));
        return;
    }
    const char *description = getToolDescription(mObjectID);
    char *tip = nullptr;
    // Statuses 1 to 3 describe a single item. Statuses 4 to 6 depend on the count, and a status
    // outside 1 to 6 shows the plain description.
    switch (mTransferStatus) {
        case 1:
            tip = formatText(translate("backpackSlotTip"), {description});
            break;
        case 2:
            tip = formatText(translate("vaultSlotTip"), {description});
            break;
        case 3:
            tip = formatText(translate("sellSlotTip"), {description, mSellPrice});
            break;
        case 4:
        case 5:
        case 6: {
            // From 4 items on the tip speaks of half the stack, rounded down: 7 items at a price
            // of 50 give half = 3 and worth = 150. Smaller stacks use the single item texts.
            if (mQuantity < 4) {
                const char *key = mTransferStatus == 4   ? "sellSlotTip"
                                  : mTransferStatus == 5 ? "backpackSlotTip"
                                                         : "vaultSlotTip";
                tip = formatText(translate(key), {description, mSellPrice});
            } else {
                const char *key = mTransferStatus == 4   ? "sellHalfSlotTip"
                                  : mTransferStatus == 5 ? "backpackHalfSlotTip"
                                                         : "vaultHalfSlotTip";
                int half = mQuantity / 2;
                // Counts and prices the server allows multiply past an int.
                long long worth = (long long)half * mSellPrice;
                tip =
                    formatText(translate(key), {half, getToolDescriptionPlural(mObjectID), worth});
            }
            break;
        }
        default:
            break;
    }
    // tip is still null for a status without its own text, and delete[] on null does nothing.
    setMouseOverTip(tip != nullptr ? tip : description);
    delete[] tip;
}

void InventorySlotButton::setQuantity(int inQuantity) {
    // A count of 0 means the slot is empty, so the object goes as well.
    if (inQuantity == 0) {
        setObject(-1);
        return;
    }
    mQuantity = inQuantity;
    // Only these statuses have tips that depend on the count.
    if (mTransferStatus >= 4 && mTransferStatus <= 6) {
        updateTip();
    }
}

void InventorySlotButton::setTransferStatus(int inStatus) {
    mTransferStatus = inStatus;
    // Saved because setObject below sets the count back to 1.
    int quantity = mQuantity;
    setObject(mObjectID);
    if (mObjectID != -1) {
        mQuantity = quantity;
        // The tip of the half statuses depends on the count restored here.
        updateTip();
    }
}

// Applies the current status again so that the tip picks up the new price; the count survives
// because setTransferStatus restores it.
void InventorySlotButton::setSellPrice(int inPrice) {
    mSellPrice = inPrice;
    setTransferStatus(mTransferStatus);
}

void InventorySlotButton::draw() {
    // Two filled rectangles behind the button: the coloured one extends 2 mPixWidth past the edge
    // and the black one 1, so the coloured ring stands off from the slot by a black gap. They must
    // come before Button::draw, which covers their middle.
    if (mRingOn) {
        setDrawColor(0.25f, 1.0f, 0.93f, 1);
        drawRect({0, 0}, mWide / 2 + 2 * mPixWidth, mHigh / 2 + 2 * mPixWidth);
        setDrawColor(0, 0, 0, 1);
        drawRect({0, 0}, mWide / 2 + mPixWidth, mHigh / 2 + mPixWidth);
    }
    Button::draw();
}

void InventorySlotButton::drawContents() {
    SpriteButton::drawContents();
    // A single item shows no number, and neither does a tool that is not in range.
    if (mQuantity < 2 || !getToolInRange(mObjectID)) {
        return;
    }
    double w = mWide / 2, h = mHigh / 2;
    // A triangle over the lower right half of the slot. Only its corner at (w, -h) has any
    // opacity, 0.75, fading to nothing at the other two, which darkens the background behind the
    // digits.
    double vertices[6] = {-w, -h, w, -h, w, h};
    float colors[12] = {0, 0, 0, 0, 0, 0, 0, 0.75f, 0, 0, 0, 0};
    drawTrianglesColor(1, vertices, colors);
    if (mFont != nullptr) {
        char count[24];
        snprintf(count, sizeof(count), "%d", mQuantity);
        setDrawColor(0.828f, 0.647f, 0.212f, 1);
        // A glyph pixel above the corner, so the digits stay on the slot.
        mFont->drawString(count, {0.5 - mDrawScale, -0.5 + 1.0 / 16}, alignRight);
    }
}

// ---------------------------------------------------------------------------

int GallerySlotButton::sInstanceCount = 0;
// Shared by all gallery slots and counted by sInstanceCount: the first constructor loads them and
// the last destructor frees them.
SpriteHandle GallerySlotButton::sFrameSprite = nullptr;
SpriteHandle GallerySlotButton::sTagSprite = nullptr;

GallerySlotButton::GallerySlotButton(Font *inFont, double inX, double inY, double inDrawScale)
    : InventorySlotButton(inFont, inX, inY, inDrawScale) {
    // Replaces the size the base constructor derived from 18 pixels; the ring and the count
    // shading follow mWide and mHigh.
    mWide = 64 * inDrawScale;
    mHigh = 64 * inDrawScale;
    if (sInstanceCount == 0) {
        sFrameSprite = loadSprite("frame.tga", true);
        sTagSprite = loadSprite("bidMarker.tga", true);
    }
    sInstanceCount++;
}

GallerySlotButton::~GallerySlotButton() {
    sInstanceCount--;
    if (sInstanceCount == 0) {
        freeSprite(sFrameSprite);
        freeSprite(sTagSprite);
        // Back to null with the count at 0, so the next slot created loads them afresh.
        sFrameSprite = nullptr;
        sTagSprite = nullptr;
    }
}

// An empty gallery slot hides itself, and setting a painting shows it again, so callers need not
// manage visibility.
void GallerySlotButton::setObject(int inObjectID) {
    if (inObjectID == -1) {
        InventorySlotButton::setObject(-1);
        // Hidden while empty, so no tip either.
        setMouseOverTip(nullptr);
        setVisible(false);
        return;
    }
    mObjectID = inObjectID;
    mQuantity = 1;
    setSprite(getGalleryObjectSprite(inObjectID), false);
    updateTip();
    setVisible(true);
}

// Replaces the tool texts of the base slot: a painting's tip is its description whatever the
// transfer status, price or count.
void GallerySlotButton::updateTip() {
    if (mObjectID == -1) {
        setMouseOverTip(nullptr);
        return;
    }
    setMouseOverTip(getGalleryObjectDescription(mObjectID));
}

// The frame picture takes the place of a plain border.
void GallerySlotButton::drawBorder() {
    setDrawColor(1, 1, 1, 1);
    drawSprite(sFrameSprite, {0, 0}, 2 * mDrawScale);
}

void GallerySlotButton::draw() {
    InventorySlotButton::draw();
    // The marker accompanies the ring that the base draw has just painted.
    if (!mRingOn) {
        return;
    }
    // A faint black copy shifted 0.0625 left and up serves as the marker's shadow. Linear
    // filtering is on for this copy only and has to be switched off again before the marker itself
    // is drawn.
    setDrawColor(0, 0, 0, 0.25f);
    toggleLinearMagFilter(true);
    drawSprite(sTagSprite, {1.125 - 0.0625, -1.125 + 0.0625}, 2 * mDrawScale);
    toggleLinearMagFilter(false);
    setDrawColor(1, 1, 1, 1);
    drawSprite(sTagSprite, {1.125, -1.125}, 2 * mDrawScale);
}
