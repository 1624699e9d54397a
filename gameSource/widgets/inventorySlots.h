// Rows of inventory slot buttons to and from quantity list strings.
#ifndef BRICKLORE_INVENTORY_SLOTS_H
#define BRICKLORE_INVENTORY_SLOTS_H

class InventorySlotButton;

// Empties every slot, then record i of the list goes into slot i; records
// beyond the last slot are ignored, and so are records with a count below
// one (their slot stays empty).
void inventorySlotsFromString(const char *inString, InventorySlotButton **inSlots, int inNumSlots);

// The quantity list of the filled slots, equal ids added up where the id
// first appears; "#" when all are empty.  New string.
char *stringFromInventorySlots(InventorySlotButton **inSlots, int inNumSlots);

#endif
