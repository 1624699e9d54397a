#include "pages/RobberyLog.h"

#include "shell/ownedString.h"

RobberyLog &RobberyLog::operator=(const RobberyLog &inOther) {
    if (this != &inOther) {
        // The assignment may reuse the old map's buffer or free it unwiped.
        wipeString(&houseMap);
        RobberyLogFields::operator=(inOther);
    }
    return *this;
}

RobberyLog::~RobberyLog() { wipeString(&houseMap); }

void RobberyLog::clear() { *this = RobberyLog(); }
