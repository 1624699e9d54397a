#include "widgets/inventorySlots.h"

#include "elements/inventory.h"
#include "widgets/InventorySlotButton.h"

void inventorySlotsFromString(const char *inString, InventorySlotButton **inSlots, int inNumSlots) {
    for (int i = 0; i < inNumSlots; i++) {
        inSlots[i]->setObject(-1);
    }
    SimpleVector<QuantityRecord> list;
    fromString(inString, &list);
    for (int i = 0; i < list.size() && i < inNumSlots; i++) {
        QuantityRecord *r = list.getElement(i);
        // A count below one is no item: the slot stays empty (a negative
        // count would cancel another slot's when the row is written back).
        if (r->quantity < 1) {
            continue;
        }
        inSlots[i]->setObject(r->objectID);
        inSlots[i]->setQuantity(r->quantity);
    }
}

char *stringFromInventorySlots(InventorySlotButton **inSlots, int inNumSlots) {
    SimpleVector<QuantityRecord> list;
    for (int i = 0; i < inNumSlots; i++) {
        if (inSlots[i]->getObject() != -1) {
            addToQuantity(&list, inSlots[i]->getObject(), inSlots[i]->getQuantity());
        }
    }
    return toString(&list);
}
