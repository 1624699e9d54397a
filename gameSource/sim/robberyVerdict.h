// The game's robbery simulation run on a reported move list, entry by entry.
// Kept apart from the server's own formats: both name the fixed object ids.
#ifndef BRICKLORE_SERVER_REPLAY_SIMULATION_H
#define BRICKLORE_SERVER_REPLAY_SIMULATION_H

#include <string>
#include <vector>

class SimRules;

struct Replayed {
    int success = 0;
    bool dead = false;
    bool gaveUp = false;
    bool wifeKilledRobber = false, wifeKilled = false, wifeRobbed = false;
    int familyKilledCount = 0;
    std::string backpack;
    std::string finalMap;
};

// inMoves: the entries in their canonical text ("m12", "t300@45", "L",
// "S").  inBackpack may be null (no backpack: tools are not counted).  False
// with a reason when the list cannot have come from a real robbery.
bool replayRecordedMoves(const SimRules &inRules, const std::string &inMap,
                         const std::vector<std::string> &inMoves, int inWifeMoney,
                         const std::string *inBackpack, Replayed *outResult, std::string *outWhy);

#endif
