// One robbery played by a bot from start to end: look, plan, act, look
// again, on the game's own simulation of the house, so that the move list,
// the final map and the outcome are exactly what the server's replay gives.
#ifndef BRICKLORE_BOTS_ROBBERY_RUN_H
#define BRICKLORE_BOTS_ROBBERY_RUN_H

#include <functional>
#include <string>

#include "PlannerSettings.h"
#include "ToolKit.h"

class SimRules;

struct RobberyRunSettings {
    PlannerSettings planner;
    int maxActions = 400;            // then the robber heads out
    double maxPlanningSeconds = 30;  // in all, for this house
    // The owner's self test: the whole house is known, no tools.
    bool knowsHouse = false;
};

struct RobberyOutcome {
    int success = 0;  // 0 dead or gave up, 1 vault, 2 left
    bool dead = false;
    bool gaveUp = false;
    bool wifeKilledRobber = false, wifeKilled = false, wifeRobbed = false;
    int familyKilledCount = 0;
    int deathSourceID = -1;
    std::string moveList, finalMap, backpackAfter;
    int actions = 0;  // moves, waits and tool uses
    int plans = 0;
    long nodes = 0;
    double planningSeconds = 0;
    std::string ending;  // a few words on why it ended so, for the bot's log
};

// Called before each action; false stops the robbery (the robber gives up).
typedef std::function<bool()> ActionGate;

// Plays a robbery of inHouseMap with the backpack inKit.  inGate may be
// empty (no pauses).
RobberyOutcome playRobbery(const SimRules *inRules, const std::string &inHouseMap, int inWifeMoney,
                           const ToolKit &inKit, const RobberyRunSettings &inSettings,
                           const ActionGate &inGate);

#endif
