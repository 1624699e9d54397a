// Rows of the houses and checkouts tables as the actions use them.
#ifndef BRICKLORE_SERVER_GAME_RECORDS_H
#define BRICKLORE_SERVER_GAME_RECORDS_H

#include <string>

// "#" is the text of an empty list, which the list readers accept where they refuse an empty
// string. The life number rises with each new life, so older checkouts can be told apart.
struct HouseRecord {
    int userID = 0;
    int life = 1;
    std::string characterName, wifeName, sonName, daughterName;
    std::string map, vault = "#", backpack = "#", gallery = "#";
    long long money = 0;
    int musicSeed = 1;
    int mustSelfTest = 0;
    int robAttempts = 0;
    int robberDeaths = 0;
    std::string lastRobberName = "Nobody";
    int lastRobberID = 0;
    long long lastPaidAt = 0;
    int bounty = 0;
    std::string selfTestMap, selfTestMoves;
    int selfTestWifeMoney = 0;
};

struct CheckoutRecord {
    int userID = 0;
    std::string kind;  // "edit" or "rob"
    int houseID = 0;
    // Compared with the house's current life before a robber's death is counted there.
    int houseLife = 0;
    std::string status;  // "open" or "expired"
    long long startedAt = 0, lastTouch = 0, deadline = 0;
    int selfTestRunning = 0;
    std::string priceList, startMap, startBackpack;
    int wifeMoney = 0;
    long long vaultMoney = 0;
};

// Whether a checkout (columns prefixed k) has run out of time, as SQL, with
// the parameters that hold the idle timeout, the time now and the grace
// after a robbery's deadline.
#define CHECKOUT_EXPIRED_SQL(k, idle, t, grace)                                                    \
    "(" k "last_touch + " idle " < " t " OR (" k "kind = 'rob' AND " t " > " k "deadline + " grace \
    "))"

#endif
