#include "pages/RobberyLog.h"

#include "shell/ownedString.h"

RobberyLog &RobberyLog::operator=(const RobberyLog &inOther) {
    if (this != &inOther) {
        // Assigning could keep the old map's bytes in a reused buffer.
        wipeString(&houseMap);
        robberName = inOther.robberName;
        victimName = inOther.victimName;
        wifeName = inOther.wifeName;
        sonName = inOther.sonName;
        daughterName = inOther.daughterName;
        houseMap = inOther.houseMap;
        backpackContents = inOther.backpackContents;
        moveList = inOther.moveList;
        lootValue = inOther.lootValue;
        wifeMoney = inOther.wifeMoney;
        musicSeed = inOther.musicSeed;
        isBounty = inOther.isBounty;
    }
    return *this;
}

RobberyLog::~RobberyLog() { wipeString(&houseMap); }

void RobberyLog::clear() { *this = RobberyLog(); }
