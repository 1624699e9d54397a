/*
 * Makes empty tape records and frees filled ones; freeing ends by storing the all-null record, so
 * a second call on the same record finds only null pointers.
 */
#include "pages/RobberyLog.h"

#include "protocol/sha1Encryption.h"

RobberyLog emptyRobberyLog() {
    RobberyLog log = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, 0,       0,       0,       false};
    return log;
}

void freeRobberyLog(RobberyLog *ioLog) {
    delete[] ioLog->robberName;
    delete[] ioLog->victimName;
    delete[] ioLog->wifeName;
    delete[] ioLog->sonName;
    delete[] ioLog->daughterName;
    clearString(ioLog->houseMap);
    delete[] ioLog->backpackContents;
    delete[] ioLog->moveList;
    *ioLog = emptyRobberyLog();
}
