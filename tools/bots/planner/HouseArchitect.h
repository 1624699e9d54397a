// Designed houses of graded difficulty for a young world: from an open walk
// to a vault behind walls, doors, traps, wired power and pets that need the
// right tools and their timing.  Each design comes with the tool kit its
// level allows; callers prove it robbable with the planner before use.
#ifndef BRICKLORE_BOTS_HOUSE_ARCHITECT_H
#define BRICKLORE_BOTS_HOUSE_ARCHITECT_H

#include <stdint.h>

#include <string>

#include "RobberyPlanner.h"

class SimRules;

enum { kLowestHouseLevel = 1, kHighestHouseLevel = 5 };

struct DesignedHouse {
    int level = 0;
    std::string map;  // 13 x 13 house map text
    ToolKit kit;      // the tools a robber of this level may carry
};

// The design of a level (clamped to 1 .. 5) in one of its variants
// (furnishing and mirroring chosen by inVariant).  Object ids are looked up
// by their folder names in inRules.  An empty map when the rule book lacks
// an object the level needs.
DesignedHouse designHouse(const SimRules &inRules, int inLevel, uint32_t inVariant);

// The design proven: the planner at inLevel with the level's kit, knowing
// only what it sees, reaches the vault.  Tries variants from inVariant on,
// at most inAttempts of them; false when none was proven.
bool designProvenHouse(const SimRules &inRules, int inLevel, uint32_t inVariant, int inAttempts,
                       DesignedHouse *outHouse);

#endif
