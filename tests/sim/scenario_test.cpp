// Every trap, tool, pet, power part and vision object of the shipped content
// does what its description says, each in a small house of its own.
#include <gtest/gtest.h>

#include <string>

#include "sim/RobberySimulation.h"
#include "simTestHouses.h"

using namespace simProp;

namespace {

// A wall of brick down column inX, open at row 6 for inGap.
TestHouse &wallColumn(TestHouse &ioHouse, int inX, const std::string &inGap) {
    // Rows 1 to 11 are the inside of the 13-cell house, so the brick runs from border to border
    // and row 6 becomes the one way through.
    for (int y = 1; y < 12; y++) ioHouse.put(inX, y, oBrick);
    // Replaces the brick just laid there, so it has to follow the loop. Callers that change
    // another cell of the column, such as a wire in place of a brick, must likewise do so after
    // this call.
    ioHouse.put(inX, 6, inGap);
    return ioHouse;
}

struct Play {
    RobberySimulation sim;
    explicit Play(const TestHouse &inHouse) : sim(shippedRules()) {
        sim.setHouseMap(inHouse.map().c_str());
    }
    Play &keys(const char *inKeys) {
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
                case 'w':
                    sim.moveRobber(sim.getRobberIndex());
                    break;  // wait
            }
        }
        return *this;
    }
    bool useTool(int inTool, int inX, int inY) {
        sim.startUsingTool(inTool);
        return sim.fireToolAt(inX + inY * 13);
    }
    int state(int inX, int inY) const { return sim.getCellState(inX + inY * 13); }
    int mobile(int inX, int inY) const { return sim.getMobileID(inX + inY * 13); }
    int mobileState(int inX, int inY) const { return sim.getMobileState(inX + inY * 13); }
    bool sees(int inX, int inY) const { return sim.isFullCellVisible(inX + inY * 13); }
};

TEST(Scenario, PressurePlateOpensThePowerDoorWhileStoodOn) {
    TestHouse h;
    wallColumn(h, 3, "11").put(2, 6, oPlate).put(9, 9, oVault);
    Play p(h);
    EXPECT_EQ(1, p.state(3, 6));
    // To (1, 6), beside the plate but not on it, so a step alone must not open the door.
    p.keys("R");
    EXPECT_EQ(1, p.state(3, 6));
    p.keys("R");  // on the plate
    EXPECT_EQ(2, p.state(2, 6));
    EXPECT_EQ(2, p.state(3, 6));
    EXPECT_FALSE(p.sim.isMapPropertySet(3 + 6 * 13, blocking));
    p.keys("L");  // off again: the door shuts
    EXPECT_EQ(1, p.state(2, 6));
    EXPECT_EQ(1, p.state(3, 6));
}

TEST(Scenario, PetOnAPlateHoldsTheDoorOpen) {
    TestHouse h;
    // The cat flees east onto the plate beside the door, and on.
    wallColumn(h, 8, "11").put(6, 6, oCat).put(7, 6, oPlate).put(10, 10, oVault);
    Play p(h);
    p.keys("R");
    EXPECT_EQ(oCat, p.mobile(7, 6));
    EXPECT_EQ(2, p.state(7, 6));
    EXPECT_EQ(2, p.state(8, 6));
    p.keys("R");
    // The test only pins that the cat left the plate, not where it went; plate and door fall back
    // in the same step.
    EXPECT_EQ(0, p.mobile(7, 6));
    EXPECT_EQ(1, p.state(7, 6));
    EXPECT_EQ(1, p.state(8, 6));
}

TEST(Scenario, ElectricFloorKillsOnlyWithPower) {
    TestHouse powered;
    powered.put(3, 8, oGenerator).put(3, 7, oWire).put(3, 6, oElectricFloor).put(9, 9, oVault);
    Play p(powered);
    EXPECT_EQ(2, p.state(3, 6));
    p.keys("RRR");
    EXPECT_TRUE(p.sim.getDead());
    EXPECT_EQ(oElectricFloor, p.sim.getDeathSourceID());
    EXPECT_EQ(3, p.sim.getRobberState());

    // The same wire and floor without the generator. Four steps take him over the floor at (3, 6)
    // and out at (4, 6).
    TestHouse dead;
    dead.put(3, 7, oWire).put(3, 6, oElectricFloor).put(9, 9, oVault);
    Play q(dead);
    q.keys("RRRR");
    EXPECT_FALSE(q.sim.getDead());
}

TEST(Scenario, LaserGridFedFromTheNorth) {
    TestHouse h;
    h.put(3, 9, oGenerator).put(3, 8, oWireV).put(3, 7, oLaserGrid).put(9, 9, oVault);
    Play p(h);
    EXPECT_EQ(2, p.state(3, 7));
    // A laser fed from the side only stays off.
    TestHouse side;
    side.put(5, 7, oGenerator).put(4, 7, oWireH).put(3, 7, oLaserGrid).put(9, 9, oVault);
    Play s(side);
    EXPECT_EQ(1, s.state(3, 7));
    // Goes round by (2, 7) to enter the grid from the west, since the wire and generator stand
    // above it.
    p.keys("RRUR");
    EXPECT_TRUE(p.sim.getDead());
    EXPECT_EQ(oLaserGrid, p.sim.getDeathSourceID());
}

TEST(Scenario, SwitchFlipsEachStepAndCutsTheLamp) {
    TestHouse h;
    h.put(3, 8, oGenerator).put(3, 7, oSwitch).put(3, 6, oLamp).put(9, 9, oVault);
    Play p(h);
    EXPECT_EQ(2, p.state(3, 6));  // lit through the switch
    p.keys("RRU");
    // He is now at (2, 7), beside the switch, which must not react until he is on it.
    EXPECT_EQ(2, p.state(3, 6));
    p.keys("R");  // onto the switch: off
    EXPECT_EQ(2, p.state(3, 7));
    EXPECT_EQ(1, p.state(3, 6));
    // The switch flips for each step spent on it, not just on entry, so waiting turns 2 back into
    // 1 and the lamp is lit again.
    p.keys("w");  // still on it: on again
    EXPECT_EQ(1, p.state(3, 7));
    EXPECT_EQ(2, p.state(3, 6));
}

TEST(Scenario, WireCrossingKeepsItsAxesApart) {
    TestHouse h;
    // Generator west of the crossing; a lamp north of it stays dark, one
    // east of the wire beyond lights.
    h.put(3, 9, oGenerator).put(4, 9, oCrossing).put(5, 9, oWireH).put(6, 9, oLamp);
    h.put(4, 10, oLamp).put(9, 3, oVault);
    // No key is needed: the current has already spread when the map is set. A crossing that joined
    // its axes would light the lamp at (4, 10) too.
    Play p(h);
    EXPECT_EQ(2, p.state(6, 9));
    EXPECT_EQ(1, p.state(4, 10));
}

TEST(Scenario, CameraThatSeesTheRobberPowersItsNeighbours) {
    TestHouse h;
    h.put(5, 6, oCamera).put(5, 7, oLamp).put(10, 10, oVault);
    Play p(h);
    // Seen from the doorway while the house settles; the lamp follows one
    // step later.
    EXPECT_EQ(2, p.state(5, 6));
    EXPECT_EQ(1, p.state(5, 7));
    p.keys("R");
    EXPECT_EQ(2, p.state(5, 7));
    // Out of its sight the alarm stops.
    TestHouse g;
    // The wall at x = 3 has its gap in row 2 instead of row 6, so that the straight way in from
    // the door stays hidden from the camera.
    g.put(5, 6, oCamera).put(5, 7, oLamp).put(10, 10, oVault);
    for (int y = 1; y < 12; y++) g.put(3, y, oBrick);
    g.put(3, 2, oFloor);
    Play q(g);
    EXPECT_EQ(1, q.state(5, 6));
    q.keys("RDDDDRR");  // in the gap at the bottom: the wall still hides it
    EXPECT_EQ(1, q.state(5, 6));
    // To (4, 2), clear of the wall and in the camera's sight.
    q.keys("R");
    EXPECT_EQ(2, q.state(5, 6));
    // Back through the gap and up to (2, 6), level with the camera but with brick at (3, 6)
    // between them.
    q.keys("LLUUUU");
    EXPECT_EQ(1, q.state(5, 6));
}

TEST(Scenario, BeadCurtainHidesTheRoomUntilWalkedThrough) {
    TestHouse h;
    wallColumn(h, 3, "15").put(9, 9, oVault);
    Play p(h);
    p.keys("RR");
    // The curtain itself can be seen; only what lies behind it is hidden.
    EXPECT_TRUE(p.sees(3, 6));
    EXPECT_FALSE(p.sees(6, 6));
    p.keys("R");
    EXPECT_EQ(2, p.state(3, 6));
    EXPECT_TRUE(p.sees(6, 6));
    p.keys("R");
    EXPECT_EQ(1, p.state(3, 6));  // fell back behind him
}

TEST(Scenario, PetGateStopsPetsButNotTheRobber) {
    TestHouse h;
    wallColumn(h, 3, "14").put(6, 6, oDog).put(9, 9, oVault);
    Play p(h);
    p.keys("RR");
    // With the two waits four steps have passed, while the dog needs just two to get from x = 6 to
    // x = 4. The spare steps show that the gate holds it there.
    p.keys("w");
    p.keys("w");
    EXPECT_EQ(oDog, p.mobile(4, 6));
    p.keys("R");  // into the gateway, next to the dog
    EXPECT_EQ(3 + 6 * 13, p.sim.getRobberIndex());
    // Gives the dog a turn with the robber right beside it. A chained dog would kill from there;
    // this one may not enter the gateway and does nothing.
    p.keys("w");
    EXPECT_FALSE(p.sim.getDead());
    EXPECT_EQ(oDog, p.mobile(4, 6));
}

TEST(Scenario, PlankBridgesThePit) {
    TestHouse h;
    h.put(3, 6, oPit).put(9, 9, oVault);
    Play p(h);
    p.keys("RR");
    ASSERT_TRUE(p.useTool(tPlank, 3, 6));
    EXPECT_EQ(2, p.state(3, 6));
    // The first step stands on the plank, where the open pit would have killed him, and the second
    // leaves it.
    p.keys("RR");
    EXPECT_FALSE(p.sim.getDead());
}

TEST(Scenario, SpikesSpringUnderTheRobberAndUnderAPet) {
    TestHouse h;
    h.put(3, 6, oSpikes).put(9, 9, oVault);
    Play p(h);
    p.keys("RRR");
    EXPECT_TRUE(p.sim.getDead());
    EXPECT_EQ(oSpikes, p.sim.getDeathSourceID());
    EXPECT_EQ(6, p.sim.getRobberState());

    TestHouse g;
    g.put(5, 6, oDog).put(4, 6, oSpikes).put(9, 9, oVault);
    Play q(g);
    q.keys("R");  // the dog steps onto the spikes
    EXPECT_EQ(oDog, q.mobile(4, 6));
    EXPECT_EQ(2, q.state(4, 6));
    EXPECT_EQ(3, q.mobileState(4, 6));
    // Brings him to (3, 6), right beside the body, which must neither move nor kill.
    q.keys("RR");  // the dead dog stays put
    EXPECT_EQ(oDog, q.mobile(4, 6));
    EXPECT_FALSE(q.sim.getDead());
}

TEST(Scenario, ChainedDogGuardsItsNeighboursUntilFed) {
    TestHouse h;
    h.put(4, 7, oChainedDog).put(9, 9, oVault);
    Play p(h);
    // The fourth step reaches (4, 6), directly below the dog. The cell before it touches the dog
    // only at a corner, which is not enough to be bitten.
    p.keys("RRRR");
    EXPECT_TRUE(p.sim.getDead());
    EXPECT_EQ(oChainedDog, p.sim.getDeathSourceID());
    EXPECT_EQ(4, p.sim.getRobberState());

    Play q(h);
    q.keys("RR");
    // From (2, 6) the dog is two cells across and one up, which uses up the meat's whole reach of
    // 3.
    ASSERT_TRUE(q.useTool(tMeat, 4, 7));  // thrown three cells
    EXPECT_EQ(2, q.state(4, 7));
    // Passes (4, 6), the very cell that was fatal in the first run.
    q.keys("RRR");
    EXPECT_FALSE(q.sim.getDead());
}

TEST(Scenario, DruggedDogSleepsAndStaysWhereItSleeps) {
    TestHouse h;
    h.put(7, 6, oDog).put(10, 10, oVault);
    Play p(h);
    p.keys("RR");
    int x = -1;
    // The dog has been hunting for two steps, so its cell is looked up instead of assumed. The
    // assertion below keeps x = -1 from being used as a cell.
    for (int c = 2; c < 12; c++) {
        if (p.mobile(c, 6) == oDog) x = c;
    }
    ASSERT_NE(-1, x);
    ASSERT_TRUE(p.useTool(tMeat, x, 6));
    EXPECT_EQ(2, p.mobileState(x, 6));
    p.keys("w");
    p.keys("w");
    EXPECT_EQ(oDog, p.mobile(x, 6));
    // Two steps back to the start tile, and a third out through the door.
    p.keys("LLL");
    ASSERT_EQ(2, p.sim.getSuccess());
    std::string map = p.sim.getHouseMap();
    // The separators on both sides make this match the whole cell text, so a dog reset to plain
    // "80" would not pass.
    EXPECT_NE(std::string::npos, map.find("#80:2#"));  // asleep, not sent home
}

TEST(Scenario, CrowbarSmashesTheWindowForGood) {
    TestHouse h;
    wallColumn(h, 3, "13").put(9, 9, oVault);
    Play p(h);
    p.keys("RR");
    EXPECT_TRUE(p.sees(3, 6));
    EXPECT_FALSE(p.sees(5, 6));
    ASSERT_TRUE(p.useTool(tCrowbar, 3, 6));
    EXPECT_EQ(2, p.state(3, 6));
    EXPECT_TRUE(p.sees(5, 6));  // see-through at once
    p.keys("RR");
    EXPECT_EQ(4 + 6 * 13, p.sim.getRobberIndex());
    // From (4, 6) back to the start tile at (0, 6); the next L leaves the house.
    p.keys("LLLL");
    p.keys("L");
    ASSERT_EQ(2, p.sim.getSuccess());
    std::string map = p.sim.getHouseMap();
    EXPECT_NE(std::string::npos, map.find("#13:2#"));  // stays smashed after the robbery
}

struct ToolOnObject {
    const char *name;
    int object;
    int tool;
    bool target;
    // State of the object after the shot; not looked at when target is false.
    int endState;
};

TEST(Scenario, ToolsOnDoorsAndWalls) {
    // Most objects end in state 2 once broken. The power door ends in 3, because 2 is already its
    // state when power holds it open.
    const ToolOnObject cases[] = {
        {"saw, wooden door", oDoorWood, tSaw, true, 2},
        {"crowbar, wooden door", oDoorWood, tCrowbar, true, 2},
        {"explosive, wooden door", oDoorWood, tExplosive, true, 2},
        {"saw, brick", oBrick, tSaw, true, 2},
        {"explosive, brick", oBrick, tExplosive, true, 2},
        {"saw, steel", oSteel, tSaw, false, 0},
        {"explosive, steel", oSteel, tExplosive, true, 2},
        {"crowbar, steel door", oDoorSteel, tCrowbar, false, 0},
        {"explosive, steel door", oDoorSteel, tExplosive, true, 2},
        {"explosive, power door", oDoorPower, tExplosive, true, 3},
        {"saw, pet gate", oPetGate, tSaw, true, 2},
        {"cutters, brick", oBrick, tCutters, false, 0},
    };
    for (const ToolOnObject &c : cases) {
        // A fresh house and run for each case, since a shot changes the map.
        TestHouse h;
        wallColumn(h, 3, std::to_string(c.object)).put(9, 9, oVault);
        Play p(h);
        // Stops at (2, 6), next to the object, because a tool such as the saw reaches one cell
        // only.
        p.keys("RR");
        p.sim.startUsingTool(c.tool);
        EXPECT_EQ(c.target, p.sim.isToolTarget(3 + 6 * 13)) << c.name;
        if (!c.target) continue;
        ASSERT_TRUE(p.sim.fireToolAt(3 + 6 * 13)) << c.name;
        EXPECT_EQ(c.endState, p.state(3, 6)) << c.name;
        // A changed state alone would not prove that the way is free, so he walks into the cell.
        p.keys("R");
        EXPECT_EQ(3 + 6 * 13, p.sim.getRobberIndex()) << c.name;  // through
    }
}

TEST(Scenario, CuttingTheSupplyShutsThePowerDoor) {
    TestHouse h;
    // The current runs down from the generator to (3, 7), across to (4, 7) and down into the door.
    // The wire at (4, 7) takes the place of a wall brick, so the wall must be laid first.
    wallColumn(h, 4, "11").put(3, 8, oGenerator).put(3, 7, oWire).put(4, 7, oWire);
    h.put(9, 9, oVault);
    Play p(h);
    EXPECT_EQ(2, p.state(4, 6));
    p.keys("RRU");
    ASSERT_TRUE(p.useTool(tCutters, 3, 7));
    EXPECT_EQ(2, p.state(3, 7));
    // No step is played in between: the shot itself works out the power again.
    EXPECT_EQ(1, p.state(4, 6));
    // Unplugging the generator does the same.
    Play q(h);
    q.keys("RRUU");
    ASSERT_TRUE(q.useTool(tCutters, 3, 8));
    EXPECT_EQ(2, q.state(3, 8));
    EXPECT_EQ(1, q.state(4, 6));
}

TEST(Scenario, DartGunDownsPetsAndPeopleFromAfar) {
    TestHouse h;
    h.put(4, 6, oCat).put(1, 9, oDaughter).put(10, 10, oVault);
    Play p(h);
    p.keys("R");
    int catX = -1;
    for (int c = 2; c < 12; c++) {
        if (p.mobile(c, 6) == oCat) catX = c;
    }
    ASSERT_NE(-1, catX);
    // The robber is at x = 1 and a dart flies four cells, so the cat may be at x = 5 at the
    // furthest.
    EXPECT_LE(catX - 1, 4);
    ASSERT_TRUE(p.useTool(tDart, catX, 6));
    EXPECT_EQ(3, p.mobileState(catX, 6));
    // The daughter flees towards the door; dart her on the way.
    const std::vector<GridPos> &path = p.sim.getFamilyExitPath(0);
    // Her progress is an index into her path, and path[progress] is the cell she is on now. It is
    // read after the shot at the cat and copied before the one at her.
    GridPos at = path[p.sim.getFamilyExitPathProgress(0)];
    ASSERT_TRUE(p.useTool(tDart, at.x, at.y));
    EXPECT_EQ(2, p.state(at.x, at.y));
    EXPECT_TRUE(p.sim.isMapPropertySet(at.x + at.y * 13, deadFamily));
    EXPECT_EQ(1, p.sim.getFamilyKilledCount());
}

TEST(Scenario, DogThatReachesTheSonPlaysInsteadOfHunting) {
    TestHouse h;
    h.put(5, 9, oDog).put(4, 9, oSon).put(11, 11, oVault);
    Play p(h);
    p.keys("R");  // the dog's best step is onto the son's cell
    ASSERT_EQ(oDog, p.mobile(4, 9));
    EXPECT_EQ(4, p.mobileState(4, 9));
    // Three more steps in which a hunting dog would have left the cell to come after him.
    p.keys("RDR");
    EXPECT_EQ(oDog, p.mobile(4, 9));  // playing, not hunting
    EXPECT_FALSE(p.sim.getDead());
}

TEST(Scenario, BookshelfBlocksTheView) {
    TestHouse h;
    // Row 6 is filled as well, so there is no gap to look through, unlike with wallColumn.
    for (int y = 1; y < 12; y++) h.put(4, y, oBookshelf);
    h.put(10, 10, oVault);
    Play p(h);
    p.keys("R");
    EXPECT_TRUE(p.sees(4, 6));
    EXPECT_FALSE(p.sees(6, 6));
    // On the near side of the shelves, so the view is cut off behind them and not in general.
    EXPECT_TRUE(p.sees(3, 9));
}

}  // namespace
