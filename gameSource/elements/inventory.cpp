/*
 * Converts item lists between the "id:quantity" text form and a list of records, and changes
 * quantities in such a list. Reading splits the text at "#" and gives each part to readRecord,
 * which calls readInt for both numbers; writing joins the records in list order, so the text reads
 * back into the same records. The two functions that change a quantity search from the front, stop
 * at the first record with the id and do their sum in saturatingAdd.
 */
#include "elements/inventory.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "ostrakit/util/stringUtils.h"

namespace {

// Sums that would overflow an int stay at its limit instead.
int saturatingAdd(int inA, long inB) {
    long sum = (long)inA + inB;
    if (sum > INT_MAX) {
        return INT_MAX;
    }
    if (sum < INT_MIN) {
        return INT_MIN;
    }
    return (int)sum;
}

// Reads one decimal int the way "%d" does (leading white space, an optional
// sign, digits) and moves inText past it; false when there is none or it
// does not fit an int.
bool readInt(const char **ioText, int *outValue) {
    const char *start = *ioText;
    char *end;
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would reject a good number.
    errno = 0;
    long value = strtol(start, &end, 10);
    if (end == start || errno == ERANGE || value > INT_MAX || value < INT_MIN) {
        return false;
    }
    *outValue = (int)value;
    *ioText = end;
    return true;
}

// "%d:%d" at the start of a part.
bool readRecord(const char *inPart, QuantityRecord *outRecord) {
    const char *p = inPart;
    if (!readInt(&p, &outRecord->objectID) || *p != ':') {
        return false;
    }
    p++;
    // Text after the second number is ignored: "12:3x" gives id 12 and quantity 3.
    return readInt(&p, &outRecord->quantity);
}

}  // namespace

void fromString(const char *inString, SimpleVector<QuantityRecord> *inList) {
    if (inString == nullptr || inString[0] == '\0' || (inString[0] == '#' && inString[1] == '\0')) {
        return;
    }
    int numParts;
    char **parts = split(inString, "#", &numParts);
    for (int i = 0; i < numParts; i++) {
        QuantityRecord record;
        if (readRecord(parts[i], &record)) {
            inList->push_back(record);
        }
        delete[] parts[i];
    }
    delete[] parts;
}

char *toString(SimpleVector<QuantityRecord> *inList) {
    if (inList->size() == 0) {
        return stringDuplicate("#");
    }
    std::string out;
    for (int i = 0; i < inList->size(); i++) {
        QuantityRecord *record = inList->getElement(i);
        if (i > 0) {
            out += "#";
        }
        out += std::to_string(record->objectID) + ":" + std::to_string(record->quantity);
    }
    return stringDuplicate(out.c_str());
}

void addToQuantity(SimpleVector<QuantityRecord> *inList, int inObjectID, int inQuantity) {
    for (int i = 0; i < inList->size(); i++) {
        QuantityRecord *record = inList->getElement(i);
        if (record->objectID == inObjectID) {
            record->quantity = saturatingAdd(record->quantity, inQuantity);
            return;
        }
    }
    // A zero or negative quantity is appended like any other.
    QuantityRecord record = {inObjectID, inQuantity};
    inList->push_back(record);
}

bool subtractFromQuantity(SimpleVector<QuantityRecord> *inList, int inObjectID, int inQuantity) {
    for (int i = 0; i < inList->size(); i++) {
        QuantityRecord *record = inList->getElement(i);
        if (record->objectID == inObjectID) {
            record->quantity = saturatingAdd(record->quantity, -(long)inQuantity);
            // 2 minus 2 removes the record, but 2 minus 3 leaves it in the list with -1. The
            // return below follows at once, so the shifted list is not walked further.
            if (record->quantity == 0) {
                inList->deleteElement(i);
            }
            return true;
        }
    }
    return false;
}
