// Quantity lists: item counts exchanged with the server (backpack, vault,
// purchases and sales), written "id:quantity" joined by "#", "#" when empty.
#ifndef BRICKLORE_INVENTORY_H
#define BRICKLORE_INVENTORY_H

#include "ostrakit/util/SimpleVector.h"

struct QuantityRecord {
    // A house object id or a tool id; kept as given, even when unknown.
    int objectID;
    int quantity;
};

struct ObjectPriceRecord {
    int id;
    int price;
};

// Appends the records of a quantity list string.  "#" and "" add nothing;
// parts that are not "%d:%d" (or hold a number too large for an int) are
// skipped; equal ids are not merged.
void fromString(const char *inString, SimpleVector<QuantityRecord> *inList);

// A new quantity list string, "#" for an empty list.
char *toString(SimpleVector<QuantityRecord> *inList);

// Adds to the first record with the id, or appends a new record.
void addToQuantity(SimpleVector<QuantityRecord> *inList, int inObjectID, int inQuantity);

// Subtracts from the first record with the id; a result of exactly 0 removes
// the record.  False (list unchanged) when no record has the id.
bool subtractFromQuantity(SimpleVector<QuantityRecord> *inList, int inObjectID, int inQuantity);

#endif
