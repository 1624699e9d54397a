// A fetched tape: the house as the robbery (or self test) found it and the
// robber's moves, with what the replay page shows around them.
#ifndef BRICKLORE_ROBBERY_LOG_H
#define BRICKLORE_ROBBERY_LOG_H

#include <string>

// The fields; RobberyLog adds the wiping of the map.
struct RobberyLogFields {
    // Server tokens are never empty, so an empty string is a field the
    // record has not been filled with.
    std::string robberName;
    std::string victimName;
    std::string wifeName;
    std::string sonName;
    std::string daughterName;
    // Another player's house: every copy overwrites it with zeros before
    // it lets it go.
    std::string houseMap;
    std::string backpackContents;
    std::string moveList;
    int lootValue = 0;
    int wifeMoney = 0;
    int musicSeed = 0;
    char isBounty = false;
    // The house robbed is the player's own (the server names its owner
    // "You").
    char victimIsPlayer = false;
};

struct RobberyLog : RobberyLogFields {
    RobberyLog() = default;
    RobberyLog(const RobberyLog &inOther) = default;
    RobberyLog &operator=(const RobberyLog &inOther);
    ~RobberyLog();

    // Wipes the map and empties the record.
    void clear();
};

#endif
