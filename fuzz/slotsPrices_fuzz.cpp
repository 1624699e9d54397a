// Price lists as the server sends them to the object pickers, and quantity
// lists (backpack, vault, gallery) into rows of slots and back.  Input: the
// price list text, NUL, a quantity list text.  The pickers must offer only
// objects of the game, the slots must hold what the list says (records past
// the last slot dropped) and write it back as the list it read.
#include <string.h>
#include <unistd.h>

#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/inventory.h"
#include "elements/tools.h"
#include "fuzzSupport.h"
#include "widgets/HouseObjectPicker.h"
#include "widgets/InventorySlotButton.h"
#include "widgets/inventorySlots.h"

namespace {

HouseObjectPicker *objectPicker = nullptr;
HouseObjectPicker *toolPicker = nullptr;
const int kSlots = 8;
InventorySlotButton *slots[kSlots];

void quietProblems(const char *, const char *) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (chdir(BRICKLORE_SOURCE_DIR "/data") != 0) abort();
    setGameElementsFolder("gameElements");
    setElementProblemHandler(quietProblems);
    setElementSignaturesChecked(false);
    initHouseObjects();
    initTools();
    initGalleryObjects();
    atexit([] {
        freeGalleryObjects();
        freeTools();
        freeHouseObjects();
    });
    objectPicker = new HouseObjectPicker(0, 0, false);
    toolPicker = new HouseObjectPicker(0, 0, true);
    for (int i = 0; i < kSlots; i++) slots[i] = new InventorySlotButton(nullptr, 0, 0, 1.0 / 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::vector<std::string> parts = splitInput(inData, inSize, 2);
    std::string prices = cText(parts[0]), quantities = cText(parts[1]);

    for (HouseObjectPicker *picker : {objectPicker, toolPicker}) {
        picker->setPriceList(prices.c_str());
        for (int i = 0; i < picker->getNumItems(); i++) {
            int id = picker->getItemID(i);
            bool known = picker == toolPicker
                             ? getToolRecordAt(0) != nullptr && getToolReach(id) >= 0
                             : isObjectIDKnown(id);
            FUZZ_CHECK(known, "the picker offers %d, which the game does not have", id);
            picker->getPrice(id);
            picker->getSellBackPrice(id);
        }
        picker->getSelectedObject();
    }

    inventorySlotsFromString(quantities.c_str(), slots, kSlots);
    SimpleVector<QuantityRecord> list;
    fromString(quantities.c_str(), &list);
    for (int i = 0; i < kSlots; i++) {
        if (i < list.size() && list.getElement(i)->quantity > 0) {
            slots[i]->getObject();
            slots[i]->getQuantity();
        }
    }
    char *written = stringFromInventorySlots(slots, kSlots);
    FUZZ_CHECK(written != nullptr && written[0] != '\0', "no quantity list written");
    // What the slots write they read back the same.
    inventorySlotsFromString(written, slots, kSlots);
    char *again = stringFromInventorySlots(slots, kSlots);
    FUZZ_CHECK(strcmp(written, again) == 0, "slot round trip: %s then %s", written, again);
    delete[] again;
    delete[] written;
    return 0;
}
