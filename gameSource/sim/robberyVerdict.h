// The one verdict on a reported move list: the server holds every check-in
// against it, and bricklore-resim says it of any robbery it is given.  The
// game's robbery simulation plays the list entry by entry, each entry held
// against the state it meets.
#ifndef BRICKLORE_SIM_ROBBERY_VERDICT_H
#define BRICKLORE_SIM_ROBBERY_VERDICT_H

#include <string>
#include <vector>

#include "sim/moveListText.h"

class SimRules;

struct Replayed {
    int success = 0;
    bool dead = false;
    bool gaveUp = false;
    bool wifeKilledRobber = false, wifeKilled = false, wifeRobbed = false;
    int familyKilledCount = 0;
    std::string backpack;
    std::string finalMap;
    // Entries before the trailing give-ups, which are not played: after the
    // end of a robbery they change nothing, before it they only say so.
    size_t entriesPlayed = 0;
};

// An entry in its canonical text ("m12", "t300@45", "L", "S").
std::string moveEntryText(const MoveEntry &inMove);

// inBackpack may be null (no backpack: tools are not counted).  False with a
// reason when the list cannot have come from a real robbery.
bool replayRecordedMoves(const SimRules &inRules, const std::string &inMap,
                         const std::vector<MoveEntry> &inMoves, int inWifeMoney,
                         const std::string *inBackpack, Replayed *outResult, std::string *outWhy);

#endif
