#include "HouseArchitect.h"

#include <map>

#include "RobberyPlanner.h"
#include "RobberyRun.h"
#include "model/HouseModel.h"
#include "model/houseMapText.h"
#include "sim/simRules.h"

namespace {

// Plans drawn top row first (y = 12 down to y = 0), the start tile on the
// west edge of the middle row.  Legend:
//   X outer wall   B brick wall   S steel wall   . floor   E start
//   V vault        w wife  s son  d daughter
//   D wooden door  T steel door   W window   C bead curtain   P pit   K spike trap
//   F electric floor   G generator   | vertical wire   g dog   c chained dog
//   t table  k potted plant  h bookshelf  u couch  (furniture)
//   , hall floor where furniture may be placed
const char *const kPlans[5][13] = {
    // 1: an open walk past some furniture to a vault in a nook.
    {"XXXXXXXXXXXXX", "X,,,,,,,,,,,X", "X,,,,,,,,,,,X", "X,,,,,,,BBB,X", "X,,,,,,,B...X",
     "Xw,,,,,,B.V.X", "E...........X", "Xs,,,,,,B...X", "Xd,,,,,,B...X", "X,,,,,,,BBB,X",
     "X,,,,,,,,,,,X", "X,,,,,,,,,,,X", "XXXXXXXXXXXXX"},
    // 2: a wooden door in front; the long way round comes in through a
    // curtain at the back.
    {"XXXXXXXXXXXXX", "X,,,,,,,,,,,X", "X,,,,,,,,,,,X", "X,,,,,,,BBBBX", "X,,,,,,,B...X",
     "Xw,,,,,,B...X", "E.......D.V.X", "Xs,,,,,,B...X", "Xd,,,,,,B...X", "X,,,,,,,BBCBX",
     "X,,,,,,,....X", "X,,,,,,,,,,,X", "XXXXXXXXXXXXX"},
    // 3: behind the door a pit across the way; round the back, two
    // curtains and a closet.
    {"XXXXXXXXXXXXX", "X,,,,,,,,,,,X", "X,,,,,,,,,,,X", "X,,,,,,BBBBBX", "X,,,,,,B...BX",
     "Xw,,,,,BBBBBX", "E......D.P.VX", "Xs,,,,,BBBCBX", "Xd,,,,,B...BX", "X,,,,,,B...BX",
     "X,,,,,,BCBBBX", "X...........X", "XXXXXXXXXXXXX"},
    // 4: a steel door, a sealed kennel, and traps on the way round.
    {"XXXXXXXXXXXXX", "X,,,,,,,,,,,X", "X,,,,,,,,,,,X", "X,,,,,,SSSSSX", "X,,,,,,S.g.SX",
     "Xw,,,,,SSSSSX", "E......T...VX", "Xs,,,,,SSSCSX", "Xd,,,,,SP..SX", "X,,,,,,S..KSX",
     "X,,,,,,SCSSSX", "X...........X", "XXXXXXXXXXXXX"},
    // 5: a steel door and a pit in front; round the back a live floor by
    // its generator; a chained dog in the hall.
    {"XXXXXXXXXXXXX", "X,,,,,,,,,,,X", "X,,,,,,,,,,,X", "X,,,,,,SSSSSX", "X,,,,,,S.g.SX",
     "Xw,,,,,SSSSSX", "E......T.P.VX", "Xs,,,,,SSSCSX", "Xd,c,,,SFG.SX", "X,,,,,,S...SX",
     "X,,,,,,SCSSSX", "X...........X", "XXXXXXXXXXXXX"},
};

// Tools by folder name and count, per level.
const std::vector<std::pair<const char *, int>> kKits[5] = {
    {},
    {{"crowbar", 1}},
    {{"crowbar", 1}, {"plank", 1}},
    {{"explosive", 1}, {"drugged_meat", 1}},
    {{"explosive", 1}, {"plank", 1}, {"drugged_meat", 1}, {"wire_cutters", 1}},
};

const char *objectFor(char inKey) {
    switch (inKey) {
        case 'X':
            return "wall_exterior";
        case 'B':
            return "wall_brick";
        case 'S':
            return "wall_steel";
        case 'V':
            return "vault_goal";
        case 'w':
            return "wife";
        case 's':
            return "son";
        case 'd':
            return "daughter";
        case 'D':
            return "door_wood";
        case 'T':
            return "door_steel";
        case 'W':
            return "window";
        case 'P':
            return "pit";
        case 'K':
            return "spike_trap";
        case 'F':
            return "electric_floor";
        case 'G':
            return "generator";
        case '|':
            return "wire_vertical";
        case 'c':
            return "chained_dog";
        case 't':
            return "table";
        case 'k':
            return "potted_plant";
        case 'h':
            return "bookshelf";
        case 'u':
            return "couch";
        default:
            return nullptr;
    }
}

// A small generator of its own, so a variant is the same on every machine.
struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int inN) { return (int)(next() % (uint32_t)inN); }
};

}  // namespace

DesignedHouse designHouse(const SimRules &inRules, int inLevel, uint32_t inVariant) {
    DesignedHouse house;
    int level = inLevel < kLowestHouseLevel    ? kLowestHouseLevel
                : inLevel > kHighestHouseLevel ? kHighestHouseLevel
                                               : inLevel;
    house.level = level;
    const int D = 13;
    const int n = D * D;
    HouseMapLayers plan;
    plan.fullMapD = D;
    plan.ids.assign(n, 0);
    plan.states.assign(n, 0);
    plan.mobileIDs.assign(n, 0);
    plan.mobileStates.assign(n, 0);
    std::vector<int> &ids = plan.ids, &states = plan.states, &mobileIDs = plan.mobileIDs,
                     &mobileStates = plan.mobileStates;
    Lcg random = {inVariant * 2654435761u + (uint32_t)level};
    bool mirror = (inVariant & 1) != 0;
    std::vector<int> hall;
    int dogID = inRules.getObjectID("dog");
    for (int row = 0; row < D; row++) {
        int y = D - 1 - row;
        if (mirror) {
            y = row;  // mirrored north to south; the middle row stays
        }
        for (int x = 0; x < D; x++) {
            char key = kPlans[level - 1][row][x];
            int cell = x + y * D;
            if (key == ',') {
                hall.push_back(cell);
                continue;
            }
            if (key == 'g') {
                if (dogID < 0) {
                    return DesignedHouse();
                }
                mobileIDs[cell] = dogID;
                continue;
            }
            const char *name = objectFor(key);
            if (name == nullptr) {
                continue;
            }
            int id = inRules.getObjectID(name);
            if (id < 0) {
                return DesignedHouse();
            }
            ids[cell] = id;
        }
    }
    MapPropertyTest test = [&inRules](int inID, int inState, propertyID inProperty) {
        return inRules.isPropertySet(inID, inState, inProperty);
    };
    HouseLayers layers = layersOf(&plan);

    // Furniture in the hall, never where it would cut the family's way out.
    static const char kFurniture[] = {'t', 'k', 'h', 'u'};
    int pieces = 2 + random.below(5);
    std::vector<int> placed;
    for (int attempt = 0; attempt < 60 && pieces > 0 && !hall.empty(); attempt++) {
        int cell = hall[(size_t)random.below((int)hall.size())];
        if (ids[cell] != 0) {
            continue;
        }
        int id = inRules.getObjectID(objectFor(kFurniture[random.below(4)]));
        if (id < 0) {
            continue;
        }
        ids[cell] = id;
        if (!findFamilyExitPaths(layers, test).allHaveExitPath) {
            ids[cell] = 0;
            continue;
        }
        placed.push_back(cell);
        pieces--;
    }
    // The owner's walk to the vault; furniture that cut it goes again.
    auto mapText = [&]() {
        return writeHouseMapText(n, ids.data(), states.data(), mobileIDs.data(),
                                 mobileStates.data(), test);
    };
    house.map = mapText();
    if (!houseSelfTest(inRules, house.map, &house.selfTestMoves)) {
        for (int cell : placed) {
            ids[cell] = 0;
        }
        house.map = mapText();
        if (!findFamilyExitPaths(layers, test).allHaveExitPath ||
            !houseSelfTest(inRules, house.map, &house.selfTestMoves)) {
            return DesignedHouse();
        }
    }
    for (const auto &entry : kKits[level - 1]) {
        int tool = inRules.getToolID(entry.first);
        if (tool < 0) {
            return DesignedHouse();
        }
        house.kit.push_back({tool, entry.second});
    }
    return house;
}

HouseLayers layersOf(HouseMapLayers *inMap) {
    HouseLayers layers;
    layers.fullMapD = inMap->fullMapD;
    layers.numCells = (int)inMap->ids.size();
    layers.ids = inMap->ids.data();
    layers.states = inMap->states.data();
    layers.mobileIDs = inMap->mobileIDs.data();
    layers.mobileStates = inMap->mobileStates.data();
    return layers;
}

bool houseSelfTest(const SimRules &inRules, const std::string &inMap, std::string *outMoves) {
    RobberyRunSettings settings;
    settings.planner = settingsForSkill(kHighestHouseLevel, true);
    settings.knowsHouse = true;
    RobberyOutcome outcome = playRobbery(&inRules, inMap, 0, {}, settings, {});
    if (outcome.success != 1) {
        return false;
    }
    if (outMoves != nullptr) {
        *outMoves = outcome.moveList;
    }
    return true;
}

bool designProvenHouse(const SimRules &inRules, int inLevel, uint32_t inVariant, int inAttempts,
                       DesignedHouse *outHouse) {
    for (int a = 0; a < inAttempts; a++) {
        DesignedHouse house = designHouse(inRules, inLevel, inVariant + (uint32_t)a);
        if (house.map.empty()) {
            continue;
        }
        RobberyRunSettings settings;
        settings.planner = settingsForSkill(house.level, true);
        RobberyOutcome outcome = playRobbery(&inRules, house.map, 0, house.kit, settings, {});
        if (outcome.success == 1) {
            *outHouse = house;
            return true;
        }
    }
    return false;
}
