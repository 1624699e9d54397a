// The robbery and replay grids on the game's loaded elements: they play
// exactly as the headless simulation over the same data, and their pointer,
// keys and buttons drive it.
#include <gtest/gtest.h>

#include <string>

#include "elements/houseTransitions.h"
#include "grid/ReplayRobHouseGridDisplay.h"
#include "grid/RobHouseGridDisplay.h"
#include "sim/RobberySimulation.h"
#include "simTestHouses.h"

namespace {

// The transitions are set up once before the first test of the suite and freed after the last, so
// the tests share them.
class RobGrid : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initHouseTransitions(); }
    static void TearDownTestSuite() { freeHouseTransitions(); }
};

TEST_F(RobGrid, KeysAndPointerPlayAsTheSimulation) {
    TestHouse h;
    h.put(3, 6, oBrick).put(6, 8, oDog).put(9, 6, oVault).put(5, 9, oSon);
    RobHouseGridDisplay grid(0, 0);
    grid.setHouseMap(h.map().c_str());
    // The simulation takes its rules from the grid class, so a difference in the results cannot
    // come from different rules.
    RobberySimulation sim(RobHouseGridDisplay::getSharedRules());
    sim.setHouseMap(h.map().c_str());
    EXPECT_EQ(grid.getHouseMap(), sim.getHouseMap());

    grid.specialKeyDown(102);  // right
    grid.specialKeyUp(102);
    sim.specialKeyDown(kKeyRight);
    grid.specialKeyDown(102);
    grid.specialKeyUp(102);
    sim.specialKeyDown(kKeyRight);
    EXPECT_EQ(sim.getRobberIndex(), grid.getRobberIndex());
    EXPECT_EQ(h.at(2, 6), grid.getRobberIndex());

    // Saw the wall with the pointer: press and release over its tile.
    grid.startUsingTool(tSaw);
    // The pointer works in display positions, so the tile's whole-map index is converted first.
    doublePair wall = grid.getTilePosFull(h.at(3, 6));
    grid.pointerDown(wall.x, wall.y);
    grid.pointerUp(wall.x, wall.y);
    EXPECT_TRUE(grid.getToolJustUsed());
    // The simulation repeats the cut without a pointer. Skipping it would leave the wall standing
    // there and the two move lists would differ at the end.
    sim.startUsingTool(tSaw);
    sim.fireToolAt(h.at(3, 6));
    EXPECT_EQ(2, grid.getCellState(h.at(3, 6)));
    // Releasing off-target does nothing.
    grid.startUsingTool(tSaw);
    // (2, 8) is bare floor, and no press came before this release.
    doublePair floor = grid.getTilePosFull(h.at(2, 8));
    grid.pointerUp(floor.x, floor.y);
    EXPECT_FALSE(grid.getToolJustUsed());
    // The simulation never took up this second saw, so the grid must put it away before both walk
    // on.
    grid.stopUsingTool();

    // From x = 2 the vault at x = 9 is seven steps away, so the eighth press also compares how
    // both treat a key beyond the vault tile. The dog may change the outcome; the test only asks
    // that both agree.
    for (int k = 0; k < 8; k++) {
        grid.specialKeyDown(102);
        grid.specialKeyUp(102);
        sim.specialKeyDown(kKeyRight);
    }
    EXPECT_EQ(sim.getSuccess(), grid.getSuccess());
    EXPECT_EQ(sim.getDead(), (bool)grid.getDead());
    EXPECT_EQ(sim.getMoveList(), grid.getMoveList());
    EXPECT_EQ(sim.getHouseMap(), grid.getHouseMap());
    // The base grid shows the simulation's house.
    for (int i = 0; i < 169; i++) {
        ASSERT_EQ(sim.getCellID(i), grid.getCellID(i));
        ASSERT_EQ(sim.getMobileID(i), grid.getCellMobileID(i));
    }
}

// The robber steps from 78 to 79 and back. Returning to the start tile only raises the leave
// notice; a further press to the left leaves, which adds the L to the move list and sets success
// to 2.
TEST_F(RobGrid, LeavingNotifiesAndDrawingLeavesTheHouseAlone) {
    TestHouse h;
    h.put(9, 6, oVault).put(6, 6, oCat);
    RobHouseGridDisplay grid(0, 0);
    grid.setHouseMap(h.map().c_str());
    grid.specialKeyDown(102);
    grid.specialKeyUp(102);
    std::string before = grid.getHouseMap();
    for (int f = 0; f < 5; f++) grid.draw();
    EXPECT_EQ(before, grid.getHouseMap());
    grid.specialKeyDown(100);
    grid.specialKeyUp(100);
    EXPECT_TRUE(grid.getAboutToLeave());
    grid.draw();  // with the leave sign
    grid.specialKeyDown(100);
    EXPECT_EQ(2, grid.getSuccess());
    EXPECT_EQ("m79#m78#L", grid.getMoveList());
}

TEST_F(RobGrid, SafeMoveNeedsEnter) {
    TestHouse h;
    h.put(9, 6, oVault);
    RobHouseGridDisplay grid(0, 0);
    grid.setHouseMap(h.map().c_str());
    grid.setSafeMoveMode(true);
    grid.specialKeyDown(102);
    grid.specialKeyUp(102);
    // The arrow has only proposed the move, so the robber still stands on the start tile until
    // Enter (13) confirms it.
    EXPECT_EQ(h.start(), grid.getRobberIndex());
    grid.keyDown(13);
    EXPECT_EQ(h.start() + 1, grid.getRobberIndex());
}

TEST_F(RobGrid, ReplayButtonsStepPlayAndRestart) {
    TestHouse h;
    h.put(3, 6, oBrick).put(4, 6, oVault);
    ReplayRobHouseGridDisplay replay(0, 0);
    replay.setHouseMap(h.map().c_str());
    std::string start = replay.getHouseMap();
    // The start is index 6 * 13 = 78, the wall at (3, 6) is 81 and the vault at (4, 6) is 82. The
    // tape walks to 80, opens the wall with a tool, then walks through it onto the vault.
    replay.setMoveList("m79#m80#t300@81#m81#m82");
    EXPECT_TRUE(replay.getStepButton()->isVisible());
    EXPECT_TRUE(replay.getPlayButton()->isVisible());
    EXPECT_FALSE(replay.getStopButton()->isVisible());
    EXPECT_FALSE(replay.getRestartButton()->isVisible());
    replay.actionPerformed(replay.getStepButton());
    EXPECT_EQ(h.start() + 1, replay.getRobberIndex());
    EXPECT_TRUE(replay.getRestartButton()->isVisible());
    replay.actionPerformed(replay.getStepButton());
    // A tool entry takes two steps, one to aim and one to pick. The robber is still at 80 here and
    // Play has to finish the entry.
    replay.actionPerformed(replay.getStepButton());  // aims the saw
    EXPECT_EQ(tSaw, replay.getToolIDJustPicked());
    replay.actionPerformed(replay.getPlayButton());  // picks, then plays on
    EXPECT_TRUE(replay.getStopButton()->isVisible());
    // The limit of 128 frames keeps a stalled replay from looping forever; the check after the
    // loop then fails.
    for (int f = 0; f < 32 * 4 && !replay.getMoveListExhausted(); f++) replay.step();
    EXPECT_TRUE(replay.getMoveListExhausted());
    EXPECT_EQ(1, replay.getSuccess());
    EXPECT_FALSE(replay.getPlayButton()->isVisible());
    EXPECT_FALSE(replay.getStepButton()->isVisible());
    replay.actionPerformed(replay.getRestartButton());
    EXPECT_TRUE(replay.getJustRestarted());
    EXPECT_EQ(start, replay.getHouseMap());
    EXPECT_EQ(0, replay.getSuccess());
    replay.playAtFullSpeed();
    // Ten frames are enough for the whole tape at full speed, from the restarted house to the
    // vault.
    for (int f = 0; f < 10; f++) replay.step();
    EXPECT_EQ(1, replay.getSuccess());
}

TEST_F(RobGrid, ReplayPansOnlyWithTheShroudLifted) {
    TestHouse h(17);
    h.put(15, 8, oVault);
    ReplayRobHouseGridDisplay replay(0, 0);
    replay.setHouseMap(h.map().c_str());
    // In a house 17 wide the start is index 8 * 17 = 136, so these are two steps east.
    replay.setMoveList("m137#m138");
    replay.takeStep();
    int x = replay.getVisibleOffsetX();
    // The shroud is still down, so the arrow must not move the window.
    replay.specialKeyDown(102);
    EXPECT_EQ(x, replay.getVisibleOffsetX());
    replay.actionPerformed(replay.getVisibilityButton());
    replay.specialKeyDown(102);
    EXPECT_EQ(x + 1, replay.getVisibleOffsetX());
    replay.specialKeyUp(102);
    // Held, the arrow pans on after the repeat delay (4 frames apart).
    int y = replay.getVisibleOffsetY();
    replay.specialKeyDown(103);
    EXPECT_EQ(y - 1, replay.getVisibleOffsetY());
    for (int f = 0; f < 40; f++) replay.step();
    replay.specialKeyUp(103);
    // A 17-wide house opens at a vertical offset of 2, so two tiles down is the edge of the map
    // and a longer hold goes no further.
    EXPECT_EQ(y - 2, replay.getVisibleOffsetY());
    // Taking the next tape step drops the pan and brings the window back to the robber.
    replay.takeStep();
    EXPECT_EQ(x, replay.getVisibleOffsetX());
    EXPECT_EQ(138, replay.getRobberIndex());
}

TEST_F(RobGrid, WindowOutsideTheMapIsClamped) {
    TestHouse h(17);
    h.put(15, 8, oVault);
    RobHouseGridDisplay grid(0, 0);
    grid.setHouseMap(h.map().c_str());
    // The shroud follows the window: an offset past the map used to make it
    // read and write outside its arrays.
    grid.setVisibleOffset(1000, -7);
    // The window shows 13 tiles, so the largest offset on a 17-wide map is 17 - 13 = 4; negative
    // offsets become 0.
    EXPECT_EQ(4, grid.getVisibleOffsetX());
    EXPECT_EQ(0, grid.getVisibleOffsetY());
    for (int f = 0; f < 10; f++) grid.step();
    grid.setVisibleOffset(-1000, 1000);
    EXPECT_EQ(0, grid.getVisibleOffsetX());
    EXPECT_EQ(4, grid.getVisibleOffsetY());
    grid.specialKeyDown(102);
    grid.specialKeyUp(102);
    for (int f = 0; f < 10; f++) grid.step();
    EXPECT_EQ(h.start() + 1, grid.getRobberIndex());
}

}  // namespace

TEST_F(RobGrid, EditorRobberyAndReplayOpenTheSameWindow) {
    // Centred while the robber has a first move east from the start tile
    // (houses up to 16 wide); at the west wall from 17 on.
    struct Case {
        // The y offset is (d - 13) / 2 rounded down: 64 gives 25 and 255 gives 121. The x offset
        // follows the same rule up to 16. At 17 it would be 2, hiding both the start column and
        // the one the robber first steps into, so x is 0 from there on.
        int d, x, y;
    } cases[] = {{13, 0, 0}, {14, 0, 0}, {15, 1, 1},  {16, 1, 1},   {17, 0, 2},
                 {18, 0, 2}, {21, 0, 4}, {64, 0, 25}, {255, 0, 121}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d);
        TestHouse h(c.d);
        h.put(c.d - 2, c.d / 2, oVault);
        std::string map = h.map();
        HouseGridDisplay editor(0, 0);
        editor.setHouseMap(map.c_str());
        RobHouseGridDisplay robbery(0, 0);
        robbery.setHouseMap(map.c_str());
        ReplayRobHouseGridDisplay replay(0, 0);
        replay.setHouseMap(map.c_str());
        RobberySimulation sim(RobHouseGridDisplay::getSharedRules());
        sim.setHouseMap(map.c_str());
        for (int x : {editor.getVisibleOffsetX(), robbery.getVisibleOffsetX(),
                      replay.getVisibleOffsetX(), sim.getVisibleOffsetX()}) {
            EXPECT_EQ(c.x, x);
        }
        for (int y : {editor.getVisibleOffsetY(), robbery.getVisibleOffsetY(),
                      replay.getVisibleOffsetY(), sim.getVisibleOffsetY()}) {
            EXPECT_EQ(c.y, y);
        }
        // Every one of them lets the robber take his first step east.
        editor.specialKeyDown(102);
        editor.specialKeyUp(102);
        robbery.specialKeyDown(102);
        robbery.specialKeyUp(102);
        EXPECT_EQ(h.start() + 1, editor.getRobberIndex());
        EXPECT_EQ(h.start() + 1, robbery.getRobberIndex());
        // The step itself may move the window, so the editor and the robbery must still agree
        // afterwards.
        EXPECT_EQ(editor.getVisibleOffsetX(), robbery.getVisibleOffsetX());
    }
}
