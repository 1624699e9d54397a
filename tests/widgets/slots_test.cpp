// Inventory and gallery slots, quantity strings of slot rows, the
// eyedropper display and the balance line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/tools.h"
#include "gridTestSupport.h"
#include "ostrakit/game/game.h"
#include "widgets/EyedropperStatusDisplay.h"
#include "widgets/InventorySlotButton.h"
#include "widgets/inventorySlots.h"

namespace {

const int saw = 300, plank = 302;

std::string tipOf(InventorySlotButton &inSlot) {
    // A std::string must not be built from a null pointer, so a missing tip becomes a word that
    // the tests can compare.
    return inSlot.getTip() == nullptr ? "(none)" : inSlot.getTip();
}

// Takes ownership of a new[] array: the text is copied first, then the array is freed, so callers
// must not use the pointer again.
std::string take(char *inText) {
    std::string s = inText;
    delete[] inText;
    return s;
}

// The translated text with its "%s" / "%d" conversions replaced in order.
std::string fill(const char *inKey, std::vector<std::string> inValues) {
    std::string text = translate(inKey);
    size_t from = 0;
    for (const std::string &v : inValues) {
        size_t s = text.find("%s", from), d = text.find("%d", from);
        // npos is the largest size_t, so the smaller position is the nearer conversion even when
        // one kind is absent. Both are npos once none is left, and further values are dropped.
        size_t at = s < d ? s : d;
        if (at == std::string::npos) break;
        text.replace(at, 2, v);
        // Searching on from behind the inserted value keeps a percent sign inside it from being
        // taken for a conversion.
        from = at + v.size();
    }
    return text;
}

}  // namespace

TEST(Slots, ObjectQuantityAndTips) {
    InventorySlotButton slot(nullptr, 0, 0, 1.0 / 16);
    EXPECT_EQ(slot.getObject(), -1);
    slot.setObject(saw);
    // Putting an object into an empty slot counts as one of it; taking the count to 0 below
    // empties the slot again.
    EXPECT_EQ(slot.getQuantity(), 1);
    EXPECT_EQ(tipOf(slot), getToolDescription(saw));
    slot.addToQuantity(2);
    EXPECT_EQ(slot.getQuantity(), 3);
    slot.setQuantity(0);
    EXPECT_EQ(slot.getObject(), -1);
    EXPECT_EQ(tipOf(slot), translate("emptySlotTip"));

    std::string description = getToolDescription(plank);
    std::string plural = getToolDescriptionPlural(plank);
    slot.setObject(plank);
    slot.setSellPrice(10);
    // The half tips offer quantity / 2, rounded down, and the price of that many: 5 at 10 each
    // gives 2 for 20, and 9 gives 4 for 40. Where half is just one, as with 3 or 2, the
    // single-item tip is expected instead.
    struct Case {
        int status, quantity;
        std::string tip;
    } cases[] = {
        {1, 1, fill("backpackSlotTip", {description})},
        {2, 1, fill("vaultSlotTip", {description})},
        {3, 1, fill("sellSlotTip", {description, "10"})},
        {4, 3, fill("sellSlotTip", {description, "10"})},
        {4, 5, fill("sellHalfSlotTip", {"2", plural, "20"})},
        {5, 4, fill("backpackHalfSlotTip", {"2", plural, "20"})},
        {6, 9, fill("vaultHalfSlotTip", {"4", plural, "40"})},
        {6, 2, fill("vaultSlotTip", {description})},
    };
    // One slot serves all the cases, so each starts with the status and count the last one left,
    // and both must be set before the tip is read.
    for (const Case &c : cases) {
        slot.setTransferStatus(c.status);
        slot.setQuantity(c.quantity);
        EXPECT_EQ(tipOf(slot), c.tip) << c.status << " " << c.quantity;
        // Changing the status keeps the count.
        slot.setTransferStatus(c.status);
        EXPECT_EQ(slot.getQuantity(), c.quantity);
        EXPECT_EQ(tipOf(slot), c.tip);
    }

    // Prices and counts the server allows: their product does not fit an
    // int (signed overflow before).
    slot.setSellPrice(50000150);
    slot.setTransferStatus(4);
    slot.setQuantity(1000);
    // Half of 1000 is 500, and 500 * 50000150 = 25000075000, far above the 2147483647 a 32-bit int
    // can hold.
    EXPECT_EQ(tipOf(slot), fill("sellHalfSlotTip", {"500", plural, "25000075000"}));
}

TEST(Slots, RowsToAndFromQuantityStrings) {
    // The vector owns the buttons while the array holds plain pointers for the row functions.
    // Growing the vector moves only the unique_ptrs, not the buttons, so those pointers stay
    // valid.
    std::vector<std::unique_ptr<InventorySlotButton>> owned;
    InventorySlotButton *slots[3];
    for (int i = 0; i < 3; i++) {
        owned.emplace_back(new InventorySlotButton(nullptr, i, 0, 1.0 / 16));
        slots[i] = owned.back().get();
    }
    // A row with no items is written as "#", not as an empty string.
    EXPECT_EQ(take(stringFromInventorySlots(slots, 3)), "#");

    inventorySlotsFromString("302:2#302:1", slots, 3);
    EXPECT_EQ(slots[0]->getObject(), plank);
    EXPECT_EQ(slots[1]->getQuantity(), 1);
    EXPECT_EQ(slots[2]->getObject(), -1);
    // Reading keeps the two records in separate slots, but writing adds up slots of the same
    // object: 2 + 1 = 3.
    EXPECT_EQ(take(stringFromInventorySlots(slots, 3)), "302:3");

    // Too many records: the rest is ignored; a new string empties old slots.
    inventorySlotsFromString("300:1#301:2#302:3#303:4", slots, 3);
    EXPECT_EQ(take(stringFromInventorySlots(slots, 3)), "300:1#301:2#302:3");
    inventorySlotsFromString("#", slots, 3);
    EXPECT_EQ(take(stringFromInventorySlots(slots, 3)), "#");
    inventorySlotsFromString("junk#301:x#300:5", slots, 3);
    // A record with no count and one with an unreadable count are both dropped, and the good one
    // after them is still read.
    EXPECT_EQ(take(stringFromInventorySlots(slots, 3)), "300:5");
    // A count below one is no item (found by fuzzing: the negative count
    // cancelled the first slot's, and the row was written back as "300:0").
    inventorySlotsFromString("300:5#300:-5#301:0#302:2", slots, 3);
    EXPECT_EQ(slots[1]->getObject(), -1);
    // A rejected record still uses up its place in the row: slots 1 and 2 stay empty, and 302:2,
    // being fourth, finds no slot.
    EXPECT_EQ(take(stringFromInventorySlots(slots, 3)), "300:5");
}

TEST(Slots, GallerySlotsShareTheirSprites) {
    // The count is shared by all gallery slots, so the test compares with the starting value
    // instead of assuming 0.
    int before = GallerySlotButton::getInstanceCount();
    {
        GallerySlotButton a(nullptr, 0, 0, 1.0 / 16);
        {
            GallerySlotButton b(nullptr, 0, 0, 1.0 / 16);
            EXPECT_EQ(GallerySlotButton::getInstanceCount(), before + 2);
        }
        // The inner slot is gone by now, and the outer one must still work with the shared
        // sprites: it is given a painting next.
        EXPECT_EQ(GallerySlotButton::getInstanceCount(), before + 1);
        a.setObject(1);
        EXPECT_TRUE(a.isVisible());
        EXPECT_EQ(tipOf(a), "Green Hills at Noon");
        EXPECT_DOUBLE_EQ(a.getWidth(), 4.0);
        // An empty gallery slot is hidden and has no tip at all, unlike an empty inventory slot,
        // which shows emptySlotTip.
        a.setObject(-1);
        EXPECT_FALSE(a.isVisible());
        EXPECT_EQ(tipOf(a), "(none)");
    }
    EXPECT_EQ(GallerySlotButton::getInstanceCount(), before);
}

TEST(Slots, EyedropperTipOnHover) {
    TipRoot root;
    EyedropperStatusDisplay display(0, 0, 1.0 / 16);
    root.addComponent(&display);
    display.pointerMove(0, 0);
    EXPECT_EQ(root.tip, translate("eyedropperTip"));
    // Dragging off the display ends the hover and takes its tip away, just as a plain move would
    // have to; the release below therefore comes from a display that no longer has a tip to clear.
    display.pointerDrag(30, 30);
    EXPECT_EQ(root.tip, "(none)");
    root.tip = "other";
    display.pointerUp(30, 30);  // not hovering: someone else's tip stays
    EXPECT_EQ(root.tip, "other");
}
