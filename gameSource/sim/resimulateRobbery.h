// Replays a reported robbery without a screen, through the same classes the
// client plays it with, and tells what came of it, and whether the server
// would accept it.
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
    int wifeMoney;                               // what the wife still holds
    std::vector<std::pair<int, int>> toolsUsed;  // tool id, count, first use first
    std::string backpackAfter;                   // quantity list
    int entriesPlayed, entriesRefused;
    std::string finalMap;
};

// inBackpack may be null (no backpack check).  False, with nothing played,
// when the map text cannot be read as a house.
bool resimulateRobbery(const SimRules *inRules, const char *inHouseMap, const char *inMoveList,
                       int inWifeMoney, const char *inBackpack, ResimOutcome *outOutcome);

// Lines "key value", the final map last.
std::string formatResimOutcome(const ResimOutcome &inOutcome);

// The server's verdict on a robbery's move list (sim/robberyVerdict.h): the
// list read as a check-in's is, then replayed entry by entry.
struct ResimVerdict {
    bool accepted = false;
    std::string why;  // when refused
};

// resimulateRobbery() with the server's verdict.  An accepted robbery is
// played as the server counts it (give-ups after its end change nothing); a
// refused one is played whole, entries that cannot be played skipped, to
// show where it goes.  False, with nothing judged, for an unreadable map.
bool resimulateAndJudge(const SimRules *inRules, const char *inHouseMap, const char *inMoveList,
                        int inWifeMoney, const char *inBackpack, ResimOutcome *outOutcome,
                        ResimVerdict *outVerdict);

// "verdict accept" or "verdict refuse <why>", one line.
std::string formatResimVerdict(const ResimVerdict &inVerdict);

#endif
