// Replays a reported robbery without a screen, through the same classes the
// client plays it with, and tells what came of it.  The server uses this to
// check robberies and self tests.
#ifndef BRICKLORE_RESIMULATE_ROBBERY_H
#define BRICKLORE_RESIMULATE_ROBBERY_H

#include <string>
#include <utility>
#include <vector>

#include "sim/simRules.h"

struct ResimOutcome {
    int success;  // 0 none, 1 vault, 2 left
    bool dead;    // also set when the player gave up (see gaveUp)
    bool gaveUp;
    int deathSourceID, deathSourceState;
    bool wifeKilledRobber, wifeKilled, wifeRobbed;
    int familyKilledCount;
    int wifeMoney;                             // what the wife still holds
    std::vector<std::pair<int, int>> toolsUsed;  // tool id, count, first use first
    std::string backpackAfter;                 // quantity list
    int entriesPlayed, entriesRefused;
    std::string finalMap;
};

// inBackpack may be null (no backpack check).  False, with nothing played,
// when the map text cannot be read as a house.
bool resimulateRobbery(const SimRules *inRules, const char *inHouseMap, const char *inMoveList,
                       int inWifeMoney, const char *inBackpack, ResimOutcome *outOutcome);

// Lines "key value", the final map last.
std::string formatResimOutcome(const ResimOutcome &inOutcome);

#endif
