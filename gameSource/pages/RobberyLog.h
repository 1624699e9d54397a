// A fetched tape: the house as the robbery (or self test) found it and the
// robber's moves, with what the replay page shows around them.
#ifndef BRICKLORE_ROBBERY_LOG_H
#define BRICKLORE_ROBBERY_LOG_H

struct RobberyLog {
    // Owned by the fetch page that filled the record; a copy of the record
    // handed to the replay page shares them, and the replay page copies
    // what it keeps.
    char *robberName;
    char *victimName;
    char *wifeName;
    char *sonName;
    char *daughterName;
    char *houseMap;
    char *backpackContents;
    char *moveList;
    int lootValue;
    int wifeMoney;
    int musicSeed;
    char isBounty;
};

// All strings null, all numbers 0.
RobberyLog emptyRobberyLog();

// Frees the strings (the map overwritten with zeros first: it may be
// another player's house) and empties the record.
void freeRobberyLog(RobberyLog *ioLog);

#endif
