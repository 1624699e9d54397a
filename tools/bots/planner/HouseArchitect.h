// Designed houses of graded difficulty for a young world: from an open walk
// to a vault behind doors, walls, pits, traps, wired power and pets.  As
// the editor demands, every house has a way to the vault without tools (the
// owner's self test), but the higher the level the longer and more
// dangerous it is, and the more the tools of the level's kit shorten it.
// Callers prove a design robbable with the planner before use.
#ifndef BRICKLORE_BOTS_HOUSE_ARCHITECT_H
#define BRICKLORE_BOTS_HOUSE_ARCHITECT_H

#include <stdint.h>

#include <string>

#include "ToolKit.h"

class SimRules;
struct HouseLayers;
struct HouseMapLayers;

enum { kLowestHouseLevel = 1, kHighestHouseLevel = 5 };

struct DesignedHouse {
    int level = 0;
    std::string map;            // 13 x 13 house map text
    ToolKit kit;                // the tools a robber of this level may carry
    std::string selfTestMoves;  // the owner's walk to the vault, no tools
};

// The house model's view of read map layers (pointing into them).
HouseLayers layersOf(HouseMapLayers *inMap);

// The owner's self test of a house: a walk to the vault, knowing the house,
// without tools.  False when there is none; the move list in *outMoves
// (may be null).
bool houseSelfTest(const SimRules &inRules, const std::string &inMap, std::string *outMoves);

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
