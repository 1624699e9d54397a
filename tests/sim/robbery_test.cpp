// Robberies on the shipped data set, through the robbery simulation.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "sim/RobberySimulation.h"
#include "sim/robberyVisibility.h"
#include "simTestHouses.h"

using namespace simProp;

namespace {

struct Robbery {
    RobberySimulation sim;
    TestHouse house;
    explicit Robbery(const TestHouse &inHouse) : sim(shippedRules()), house(inHouse) {
        sim.setHouseMap(house.map().c_str());
    }
    void keys(const char *inKeys) {
        for (const char *k = inKeys; *k; k++) {
            switch (*k) {
                case 'L':
                    sim.specialKeyDown(kKeyLeft);
                    break;
                case 'R':
                    sim.specialKeyDown(kKeyRight);
                    break;
                case 'U':
                    sim.specialKeyDown(kKeyUp);
                    break;
                case 'D':
                    sim.specialKeyDown(kKeyDown);
                    break;
            }
        }
    }
    int robberX() const { return sim.getRobberIndex() % house.d; }
    int robberY() const { return sim.getRobberIndex() / house.d; }
};

TEST(Robbery, ShippedRuleBookLoads) {
    const SimRules *r = shippedRules();
    EXPECT_TRUE(r->isPropertySet(oVault, 0, mandatory));
    EXPECT_TRUE(r->isPropertySet(oDog, 1, playerSeeking));
    EXPECT_TRUE(r->getToolInRange(tDart));
    EXPECT_EQ(4, r->getToolReach(tDart));
    EXPECT_EQ(3, r->getToolReach(tMeat));
    EXPECT_EQ(1, r->getToolReach(tSaw));
    EXPECT_GE(r->getNumRules(), 50);
}

// An object with an id outside the game's range and a group file (the rule
// book loader dereferenced its missing record and crashed the server and the
// re-simulator at start-up); the game skips such an object, so must the
// book.
TEST(Robbery, RuleBookSkipsAnObjectTheGameSkips) {
    SimRules rules;
    ASSERT_TRUE(rules.loadFromFolder(BRICKLORE_FUZZ_ELEMENTS_DIR));
    EXPECT_FALSE(rules.isObjectKnown(-1));
    EXPECT_EQ(-1, rules.getObjectID("neg"));
    EXPECT_TRUE(rules.isObjectKnown(0));
    EXPECT_TRUE(rules.isPropertySet(20, 0, family));
    EXPECT_EQ(1, rules.getNumOrientations(20, 0));
    // The cut-short picture of state 1 leaves no state: it reads as state 0.
    EXPECT_FALSE(rules.isPropertySet(20, 1, mobile));
    EXPECT_TRUE(rules.isPropertySet(20, 1, family));
}

TEST(Robbery, FirstMoveAndVault) {
    TestHouse h;
    h.put(3, 6, oVault);
    Robbery r(h);
    EXPECT_EQ(h.start(), r.sim.getRobberIndex());
    EXPECT_EQ(1, r.sim.getRobberState());
    r.keys("R");
    ASSERT_EQ(1u, r.sim.getMoveEntries().size());
    EXPECT_EQ("m" + std::to_string(h.start() + 1), r.sim.getMoveEntries()[0]);
    r.keys("RR");
    EXPECT_EQ(1, r.sim.getSuccess());
    EXPECT_FALSE(r.sim.getDead());
    r.keys("LLU");
    EXPECT_EQ(3u, r.sim.getMoveEntries().size());
    EXPECT_EQ(h.at(3, 6), r.sim.getRobberIndex());
    // Success: the list carries no "S".
    EXPECT_EQ("m79#m80#m81", r.sim.getMoveList());
}

TEST(Robbery, GivingUpAppendsOneS) {
    TestHouse h;
    h.put(6, 6, oVault);
    Robbery r(h);
    r.keys("R");
    EXPECT_EQ("m79#S", r.sim.getMoveList());
    EXPECT_EQ("m79#S", r.sim.getMoveList());
}

TEST(Robbery, LeavingThroughTheStartTile) {
    TestHouse h;
    h.put(6, 6, oVault);
    Robbery r(h);
    r.keys("RL");
    EXPECT_TRUE(r.sim.getAboutToLeave());
    r.keys("L");
    EXPECT_EQ(2, r.sim.getSuccess());
    EXPECT_EQ("m79#m78#L", r.sim.getMoveList());
    r.keys("R");
    EXPECT_EQ(h.start(), r.sim.getRobberIndex());
}

TEST(Robbery, WallsCannotBeEnteredAndEdgesDoNotWrap) {
    TestHouse h;
    h.put(2, 6, oBrick).put(6, 9, oVault);
    Robbery r(h);
    r.keys("RR");
    EXPECT_EQ(h.at(1, 6), r.sim.getRobberIndex());
    EXPECT_EQ(1u, r.sim.getMoveEntries().size());  // the refused key records nothing
    // Moves that are not to a neighbour are refused but pass a step (a wait).
    r.sim.moveRobber(h.at(5, 5));
    r.sim.moveRobber(-3);
    r.sim.moveRobber(1 << 30);
    EXPECT_EQ(h.at(1, 6), r.sim.getRobberIndex());
    ASSERT_EQ(4u, r.sim.getMoveEntries().size());
    EXPECT_EQ("m79", r.sim.getMoveEntries()[3]);
    EXPECT_TRUE(r.sim.didForbiddenMoveHappen());
}

struct TrapCase {
    const char *name;
    int object;
    int dx, dy;  // from the cell the robber steps to
    int deathState;
};

TEST(Robbery, TrapsKill) {
    const TrapCase cases[] = {
        {"pit", oPit, 0, 0, 2},
        {"spikes", oSpikes, 0, 0, 6},
        {"chained dog beside", oChainedDog, 0, 1, 4},
    };
    for (const TrapCase &c : cases) {
        TestHouse h;
        h.put(11, 11, oVault);
        h.put(3 + c.dx, 6 + c.dy, c.object);
        Robbery r(h);
        r.keys("RR");
        EXPECT_FALSE(r.sim.getDead()) << c.name;
        r.keys("R");
        EXPECT_TRUE(r.sim.getDead()) << c.name;
        EXPECT_EQ(c.object, r.sim.getDeathSourceID()) << c.name;
        EXPECT_EQ(c.deathState, r.sim.getRobberState()) << c.name;
        EXPECT_EQ(0, r.sim.getSuccess()) << c.name;
        EXPECT_EQ(c.object == oWife, r.sim.getWifeKilledRobber()) << c.name;
        // Dead: no "S", no further moves.
        r.keys("L");
        EXPECT_EQ("m79#m80#m81", r.sim.getMoveList()) << c.name;
    }
}

TEST(Robbery, StandingBesideTheAlarmedWifeIsFatal) {
    TestHouse calm;
    calm.put(1, 7, oWife).put(11, 11, oVault);
    Robbery c(calm);
    c.keys("R");
    EXPECT_FALSE(c.sim.getDead());

    // A generator beside her raises the alarm.
    TestHouse h;
    h.put(1, 7, oWife).put(1, 8, oGenerator).put(11, 11, oVault);
    Robbery r(h);
    EXPECT_EQ(3, r.sim.getCellState(h.at(1, 7)));
    r.keys("R");
    EXPECT_TRUE(r.sim.getDead());
    EXPECT_EQ(oWife, r.sim.getDeathSourceID());
    EXPECT_EQ(3, r.sim.getDeathSourceState());
    EXPECT_EQ(5, r.sim.getRobberState());
    EXPECT_TRUE(r.sim.getWifeKilledRobber());
    EXPECT_EQ("m79", r.sim.getMoveList());
}

TEST(Robbery, TheCalmWifeCanBePassed) {
    TestHouse h;
    h.put(1, 7, oWife).put(11, 11, oVault);
    Robbery r(h);
    r.keys("RR");
    EXPECT_FALSE(r.sim.getDead());
    EXPECT_EQ("m79#m80#S", r.sim.getMoveList());
}

TEST(Robbery, NoDeathOnTheStartTileOrTheVault) {
    TestHouse h;
    h.put(0, 7, oWife);  // beside the start tile
    h.put(5, 6, oVault).put(5, 7, oChainedDog);
    Robbery r(h);
    EXPECT_FALSE(r.sim.getDead());
    TestHouse g;
    g.put(5, 6, oVault).put(5, 7, oChainedDog);
    Robbery s(g);
    s.keys("RRRRR");
    EXPECT_FALSE(s.sim.getDead());
    EXPECT_EQ(1, s.sim.getSuccess());
}

TEST(Robbery, ToolsReachOnlyVisibleTargetsAndStopAtWalls) {
    TestHouse h;
    // Robber at (2,6): brick wall at (3,6) beside him, another at (5,6)
    // beyond it; a dog three cells up the open column.
    h.put(3, 6, oBrick).put(5, 6, oBrick).put(2, 9, "80:4").put(11, 11, oVault);
    Robbery r(h);
    r.keys("RR");
    r.sim.startUsingTool(tSaw);
    EXPECT_TRUE(r.sim.isToolTarget(h.at(3, 6)));
    EXPECT_FALSE(r.sim.isToolTarget(h.at(5, 6)));
    EXPECT_FALSE(r.sim.isToolTarget(h.at(2, 7)));  // floor: nothing to saw
    r.sim.startUsingTool(tDart);
    EXPECT_FALSE(r.sim.isToolTarget(h.at(5, 6)));
    r.sim.stopUsingTool();
    // Unknown tools are refused.
    r.sim.startUsingTool(12345);
    EXPECT_EQ(-1, r.sim.getCurrentTool());
    EXPECT_TRUE(r.sim.didForbiddenMoveHappen());
    // Firing: recorded, the wall falls, nothing walks.
    r.sim.startUsingTool(tSaw);
    EXPECT_FALSE(r.sim.fireToolAt(h.at(5, 6)));
    EXPECT_TRUE(r.sim.fireToolAt(h.at(3, 6)));
    EXPECT_TRUE(r.sim.getToolJustUsed());
    EXPECT_FALSE(r.sim.getToolJustUsed());
    EXPECT_EQ(2, r.sim.getCellState(h.at(3, 6)));
    EXPECT_EQ("t300@" + std::to_string(h.at(3, 6)), r.sim.getMoveEntries().back());
    EXPECT_EQ(-1, r.sim.getCurrentTool());
    r.keys("R");
    EXPECT_EQ(h.at(3, 6), r.sim.getRobberIndex());  // rubble is passable
}

// Cell text of a map string.
std::string cellOf(const std::string &inMap, int inIndex) {
    size_t start = 0;
    for (int i = 0; i < inIndex; i++) {
        start = inMap.find('#', start) + 1;
    }
    size_t end = inMap.find('#', start);
    return inMap.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(Robbery, HuntingDogChasesAndIsBackHomeAfterwards) {
    TestHouse h;
    h.put(6, 6, oDog).put(11, 11, oVault);
    Robbery r(h);
    EXPECT_EQ(oDog, r.sim.getMobileID(h.at(6, 6)));  // settling moves nothing
    r.keys("R");
    EXPECT_EQ(oDog, r.sim.getMobileID(h.at(5, 6)));
    r.keys("L");  // back on the start tile; the dog may not follow there
    r.keys("L");
    EXPECT_EQ(2, r.sim.getSuccess());
    std::string map = r.sim.getHouseMap();
    EXPECT_EQ("80", cellOf(map, h.at(6, 6)));
    EXPECT_EQ("0", cellOf(map, h.at(3, 6)));
    EXPECT_EQ("0", cellOf(map, h.at(4, 6)));
}

TEST(Robbery, DartedDogStaysWhereItLies) {
    TestHouse h;
    h.put(6, 6, oDog).put(11, 11, oVault);
    Robbery r(h);
    r.keys("R");  // dog to (5,6)
    r.keys("D");  // robber (1,5); dog steps towards him
    int dogCell = -1;
    for (int i = 0; i < 169; i++) {
        if (r.sim.getMobileID(i) == oDog) dogCell = i;
    }
    ASSERT_NE(-1, dogCell);
    r.sim.startUsingTool(tDart);
    ASSERT_TRUE(r.sim.isToolTarget(dogCell));
    ASSERT_TRUE(r.sim.fireToolAt(dogCell));
    EXPECT_EQ(3, r.sim.getMobileState(dogCell));
    r.keys("D");
    EXPECT_EQ(oDog, r.sim.getMobileID(dogCell));
    r.keys("UUL");
    r.keys("L");
    ASSERT_EQ(2, r.sim.getSuccess());
    EXPECT_EQ("80:3!", cellOf(r.sim.getHouseMap(), dogCell));
}

TEST(Robbery, FamilyFleesOnceItSawTheRobberAndIsHomeAfterwards) {
    TestHouse h;
    h.put(6, 9, oSon).put(11, 11, oVault).put(6, 11, oDaughter);
    // The daughter is walled off from sight in a closet of her own.
    h.put(5, 11, oBrick).put(7, 11, oBrick).put(6, 10, oDoorWood);
    Robbery r(h);
    ASSERT_EQ(2, r.sim.getNumFamily());
    int son = r.sim.getFamilyExitPath(0)[0].y == 9 ? 0 : 1;
    int daughter = 1 - son;
    EXPECT_FALSE(r.sim.getFamilySeenRobber(son));  // settling sees nothing
    r.keys("R");
    EXPECT_TRUE(r.sim.getFamilySeenRobber(son));
    EXPECT_FALSE(r.sim.getFamilySeenRobber(daughter));
    EXPECT_EQ(0, r.sim.getFamilyExitPathProgress(son));
    r.keys("D");  // out of the son's way
    EXPECT_EQ(1, r.sim.getFamilyExitPathProgress(son));
    for (int i = 0; i < 12 && r.sim.getFamilyStatus(son) == 1; i++) {
        r.keys(i % 2 ? "U" : "D");
        r.keys(i % 2 ? "D" : "U");
    }
    EXPECT_EQ(2, r.sim.getFamilyStatus(son));
    EXPECT_EQ(oFloor, r.sim.getCellID(h.start()));
    EXPECT_EQ(0, r.sim.getFamilyExitPathProgress(daughter));
    // Walk to the vault; the son is put back where he started.
    r.keys("RRRRRRRRRRUUUUUU");
    r.keys("RRRRRRRRRR");
    r.keys("UUUUU");
    ASSERT_EQ(1, r.sim.getSuccess());
    std::string map = r.sim.getHouseMap();
    EXPECT_EQ("21", cellOf(map, h.at(6, 9)));
    EXPECT_EQ("22", cellOf(map, h.at(6, 11)));
    EXPECT_EQ("0", cellOf(map, h.start()));
}

TEST(Robbery, FamilyBlockedFromItsPathIsPutBackByTheColumnSearch) {
    // The son at (3, 6) with his path (3, 6), (2, 6), (1, 6) to the door.
    // Every path cell before the door holds a dead dog (noFamilyStartHere),
    // so after the robbery he goes to the first free cell found column by
    // column from x = 1: rows 6 up to the top, then 5 down to the bottom.
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> moreDogs;  // dead ones too
        std::pair<int, int> expected;
    } cases[] = {
        {"upwards first", {}, {1, 7}},
        {"then downwards", {{1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}}, {1, 5}},
        {"then the next column",
         {{1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1}},
         {2, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestHouse h;
        h.put(3, 6, "21,80:3").put(2, 6, "80:3").put(1, 6, "80:3").put(11, 11, oVault);
        for (const auto &dog : c.moreDogs) h.put(dog.first, dog.second, "80:3");
        Robbery r(h);
        ASSERT_EQ(1, r.sim.getNumFamily());
        ASSERT_EQ(4u, r.sim.getFamilyExitPath(0).size());
        // The player gives up at once: the son never saw him.
        r.sim.processFamilyAndMobilesAtEnd();
        std::string map = r.sim.getHouseMap();
        int placed = h.at(c.expected.first, c.expected.second);
        EXPECT_EQ("21", cellOf(map, placed));
        for (int i = 0; i < 169; i++) {
            if (i != placed) {
                EXPECT_NE("21", cellOf(map, i)) << "son also at " << i;
            }
        }
        // The dogs lie where they were.
        EXPECT_EQ("80:3!", cellOf(map, h.at(3, 6)));
        EXPECT_EQ("80:3!", cellOf(map, h.at(1, 6)));
        for (const auto &dog : c.moreDogs) {
            EXPECT_EQ("80:3!", cellOf(map, h.at(dog.first, dog.second)));
        }
    }
}

TEST(Robbery, KillingTheSonSendsTheWifeToHim) {
    TestHouse h;
    h.put(4, 6, oSon).put(10, 10, oWife).put(11, 11, oVault);
    Robbery r(h);
    int son = r.sim.getFamilyExitPath(0)[0].x == 4 ? 0 : 1;
    int wife = 1 - son;
    r.keys("R");  // both see him
    r.keys("D");
    r.keys("U");
    // The son is on his way out along the row; find him and dart him.
    const std::vector<GridPos> &path = r.sim.getFamilyExitPath(son);
    GridPos p = path[r.sim.getFamilyExitPathProgress(son)];
    int sonCell = p.x + p.y * 13;
    r.sim.startUsingTool(tDart);
    ASSERT_TRUE(r.sim.isToolTarget(sonCell));
    ASSERT_TRUE(r.sim.fireToolAt(sonCell));
    EXPECT_EQ(0, r.sim.getFamilyStatus(son));
    EXPECT_EQ(1, r.sim.getFamilyKilledCount());
    EXPECT_FALSE(r.sim.getWifeKilled());
    const std::vector<GridPos> &wifePath = r.sim.getFamilyExitPath(wife);
    EXPECT_EQ(sonCell, wifePath.back().x + wifePath.back().y * 13);
    EXPECT_TRUE(r.sim.getFamilySeenRobber(wife));
}

TEST(Robbery, RobbingTheFallenWife) {
    TestHouse h;
    h.put(3, 8, oWife).put(11, 11, oVault).put(3, 9, oBrick).put(4, 8, oBrick).put(2, 9, oBrick);
    Robbery r(h);
    r.sim.setWifeMoney(500);
    r.keys("R");
    r.sim.startUsingTool(tDart);
    int wifeCell = -1;
    for (int i = 0; i < 169; i++) {
        if (r.sim.getCellID(i) == oWife) wifeCell = i;
    }
    ASSERT_TRUE(r.sim.isToolTarget(wifeCell));
    ASSERT_TRUE(r.sim.fireToolAt(wifeCell));
    EXPECT_TRUE(r.sim.getWifeKilled());
    EXPECT_FALSE(r.sim.getWifeRobbed());
    // Walk onto her.
    int wx = wifeCell % 13, wy = wifeCell / 13;
    while (r.robberY() < wy) r.keys("U");
    while (r.robberX() < wx) r.keys("R");
    ASSERT_EQ(wifeCell, r.sim.getRobberIndex());
    EXPECT_TRUE(r.sim.getWifeRobbed());
    EXPECT_EQ(0, r.sim.getWifeMoney());
}

TEST(Robbery, SafeMovesWaitForConfirmation) {
    TestHouse h;
    h.put(11, 11, oVault);
    Robbery r(h);
    r.sim.setSafeMoveMode(true);
    r.keys("R");
    EXPECT_TRUE(r.sim.isSafeMoveProposed());
    EXPECT_EQ(h.start() + 1, r.sim.getSafeMoveIndex());
    EXPECT_EQ(h.start(), r.sim.getRobberIndex());
    EXPECT_TRUE(r.sim.getMoveEntries().empty());
    r.sim.keyDown(13);
    EXPECT_EQ(h.start() + 1, r.sim.getRobberIndex());
    EXPECT_FALSE(r.sim.isSafeMoveProposed());
    EXPECT_EQ(1u, r.sim.getMoveEntries().size());
    // A different proposal replaces the first; aiming a tool drops it.
    r.keys("R");
    r.keys("U");
    EXPECT_EQ(h.at(1, 7), r.sim.getSafeMoveIndex());
    r.sim.startUsingTool(tSaw);
    EXPECT_FALSE(r.sim.isSafeMoveProposed());
    r.sim.keyDown(13);
    EXPECT_EQ(1u, r.sim.getMoveEntries().size());
}

TEST(Robbery, MapStringsRoundTripAndForeignCellsAreSafe) {
    TestHouse h;
    h.put(3, 3, "40:2").put(4, 4, "2:2").put(5, 5, "0,80").put(6, 6, "30,81").put(11, 11, oVault);
    // Unknown ids, absurd states and junk become harmless cells.
    h.put(7, 7, "5000:7").put(8, 8, "31:-4").put(9, 9, "junk").put(10, 10, "99999999999:3");
    h.put(2, 2, "81:2");  // a hissing cat is put back to rest
    Robbery r(h);
    std::string map = r.sim.getHouseMap();
    EXPECT_EQ("40:2!", cellOf(map, h.at(3, 3)));
    EXPECT_EQ("2:2!", cellOf(map, h.at(4, 4)));
    EXPECT_EQ("80", cellOf(map, h.at(5, 5)));
    EXPECT_EQ("30,81", cellOf(map, h.at(6, 6)));
    EXPECT_EQ("5000", cellOf(map, h.at(7, 7)));  // reset to the robbery rest state
    EXPECT_EQ("0", cellOf(map, h.at(9, 9)));
    EXPECT_EQ("81", cellOf(map, h.at(2, 2)));
}

TEST(Robbery, NothingHappensBeforeAMapIsSet) {
    RobberySimulation sim(shippedRules());
    sim.moveRobber(1);
    sim.specialKeyDown(kKeyRight);
    sim.robberTriedToLeave();
    sim.startUsingTool(tSaw);
    EXPECT_FALSE(sim.fireToolAt(1));
    sim.processFamilyAndMobilesAtEnd();
    EXPECT_EQ(0, sim.getSuccess());
    EXPECT_TRUE(sim.getMoveEntries().empty());
    EXPECT_EQ("", sim.getHouseMap());
}

TEST(Robbery, CorruptedMapBecomesTheDefaultHouse) {
    RobberySimulation sim(shippedRules());
    sim.setHouseMap("0#0#999");
    EXPECT_EQ(13, sim.getFullMapD());
    EXPECT_EQ(78, sim.getStartIndex());
    EXPECT_EQ(79, sim.getGoalIndex());
    EXPECT_EQ(998, sim.getCellID(0));
    sim.specialKeyDown(kKeyRight);
    EXPECT_EQ(1, sim.getSuccess());
    sim.setHouseMap(nullptr);
    EXPECT_EQ(13, sim.getFullMapD());

    // Each family member at most once (living or dead): a fourth one is no
    // house.
    for (int extra : {0, 1}) {
        TestHouse h;
        h.put(3, 3, oVault).put(4, 4, oWife).put(5, 5, oSon).put(6, 6, "22:2!");
        if (extra) h.put(7, 7, "20:2!");
        sim.setHouseMap(h.map().c_str());
        EXPECT_EQ(extra ? 79 : h.at(3, 3), sim.getGoalIndex());
        // The living members (the dead daughter is none).
        EXPECT_EQ(extra ? 0 : 2, sim.getNumFamily());
    }
}

TEST(Robbery, BigHouseScrollsTheWindow) {
    TestHouse h(21);
    h.put(19, 10, oVault);
    RobberySimulation sim(shippedRules());
    sim.setHouseMap(h.map().c_str());
    // The window starts at the west wall so the entrance is in view.
    EXPECT_EQ(0, sim.getVisibleOffsetX());
    EXPECT_EQ(4, sim.getVisibleOffsetY());
    EXPECT_EQ(210, sim.getStartIndex());
    EXPECT_TRUE(sim.isFullCellVisible(211));
    sim.specialKeyDown(kKeyRight);
    EXPECT_EQ(211, sim.getRobberIndex());
    for (int i = 0; i < 18; i++) sim.specialKeyDown(kKeyRight);
    EXPECT_EQ(1, sim.getSuccess());
    EXPECT_EQ(8, sim.getVisibleOffsetX());
}

TEST(Robbery, TheWindowNeverLeavesTheMap) {
    TestHouse h(21);
    h.put(19, 10, oVault);
    RobberySimulation sim(shippedRules());
    sim.setHouseMap(h.map().c_str());
    struct Case {
        int x, y, wantX, wantY;
    } cases[] = {{100, 3, 8, 3}, {-5, 200, 0, 8}, {8, 8, 8, 8}, {-1, -1, 0, 0}, {9, 0, 8, 0}};
    for (const Case &c : cases) {
        sim.setVisibleOffset(c.x, c.y);
        EXPECT_EQ(c.wantX, sim.getVisibleOffsetX()) << c.x << "," << c.y;
        EXPECT_EQ(c.wantY, sim.getVisibleOffsetY()) << c.x << "," << c.y;
        // The sub-cells read the map through the window (outside the
        // arrays before the clamp; ASan shows it).
        sim.recomputeVisibility();
        for (int s = 0; s < 169; s++) {
            ASSERT_LT(sim.subToFull(s), 21 * 21);
        }
    }
}

}  // namespace
