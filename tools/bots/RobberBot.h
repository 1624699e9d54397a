// A robber bot: an account with a house of its own that robs other houses
// as a player would, and now and then tends its own house.
#ifndef BRICKLORE_BOTS_ROBBER_BOT_H
#define BRICKLORE_BOTS_ROBBER_BOT_H

#include <map>
#include <string>

#include "BotClient.h"
#include "RobberyPlanner.h"

class SimRules;

struct BotPersona {
    int number = 1;
    int skill = 3;
    bool careful = true;
    bool fast = false;     // no human pauses
    int robberyLimit = 0;  // stop after this many check-ins; 0 none
    double secondsPerAction = 0.5;
    double secondsBetweenRobberies = 6;
};

// Skill and caution of bot number inNumber (1 ..): a mix of levels, two
// careful bots in three.
BotPersona personaFor(int inNumber);

// A house on the list, as the server gives it.
struct ListedHouse {
    int id = 0;
    std::string ownerName;  // raw, "_" between words
    int value = 0;
    bool bounty = false;
    int attempts = 0;
    int deaths = 0;
    bool chilling = false;
};

// Rows of a list_houses answer; false when it is not one.
bool readHouseList(const std::string &inBody, std::vector<ListedHouse> *outRows);

class RobberBot {
  public:
    RobberBot(const SimRules *inRules, BotClient *inClient, BotLog *inLog,
              const BotPersona &inPersona);

    // Plays until a stop is requested or the robbery limit is reached.
    void run();

  private:
    // Checks the own house out, buys tools, sometimes edits it, checks it in.
    // False when the house could not be checked out (someone robs it).
    bool tendHouse(bool inEdit);
    // Picks a house and robs it; false when there was none to rob.
    bool robOne();
    // Sleeps unless fast or stopping; false when a stop came.
    bool pause(double inSeconds);

    const SimRules *mRules;
    BotClient *mClient;
    BotLog *mLog;
    BotPersona mPersona;
    int mCheckIns = 0;
    int mRobberiesSinceHome = 0;
    int mVisitsHome = 0;
    unsigned mRandom;
    // Houses left alone for a while after a refusal or a fruitless try.
    std::map<int, time_t> mAvoidUntil;
};

#endif
