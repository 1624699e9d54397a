// Replays: stepping, timing, restart, the shroud toggle and panning, and
// move lists that were not written by an honest client.
#include <gtest/gtest.h>

#include <string>

#include "sim/RobberyReplay.h"
#include "sim/RobberySimulation.h"
#include "sim/resimulateRobbery.h"
#include "simTestHouses.h"

namespace {

// Cells are numbered column + row * 13, so the brick is 3 + 6 * 13 = 81 and the vault 82. From the
// start at 78 the robber needs m79 and m80, a saw cut at 81, then m81 and m82.
TestHouse toolHouse() {
    TestHouse h;
    h.put(3, 6, oBrick).put(4, 6, oVault).put(8, 8, oDog);
    return h;
}

TEST(Replay, EmptyListReplaysNothing) {
    RobberyReplay r(shippedRules());
    TestHouse h = toolHouse();
    r.setHouseMap(h.map().c_str());
    // Taken after the map is set, because reading and settling a house can change its text; the
    // input string would be no fair comparison.
    std::string before = r.getHouseMap();
    r.setMoveList("#");
    EXPECT_TRUE(r.getMoveListExhausted());
    EXPECT_TRUE(r.getButtons().step);
    EXPECT_TRUE(r.getButtons().play);
    // Nothing is left to play, yet step and play stay enabled until this step; it records no move
    // and leaves only restart.
    r.takeStep();
    EXPECT_FALSE(r.getButtons().step);
    EXPECT_FALSE(r.getButtons().play);
    EXPECT_TRUE(r.getButtons().restart);
    EXPECT_TRUE(r.getMoveEntries().empty());
    EXPECT_EQ(before, r.getHouseMap());
}

// Four moves take one step each and the tool entry takes three, so this list needs seven steps.
TEST(Replay, ToolUseTakesThreeSteps) {
    RobberyReplay r(shippedRules());
    TestHouse h = toolHouse();
    r.setHouseMap(h.map().c_str());
    r.setMoveList("m79#m80#t300@81#m81#m82");
    r.takeStep();
    r.takeStep();
    r.takeStep();  // aim
    EXPECT_EQ(tSaw, r.getCurrentTool());
    EXPECT_EQ(tSaw, r.getToolIDJustPicked());
    // Reading the picked tool also clears it, so a second read gives -1.
    EXPECT_EQ(-1, r.getToolIDJustPicked());
    EXPECT_EQ(1, r.getCellState(81));
    r.takeStep();  // pick
    // Picking only names the target. The wall keeps state 1 until the fire step brings it to state
    // 2.
    EXPECT_EQ(81, r.getPickedToolTarget());
    EXPECT_EQ(1, r.getCellState(81));
    r.takeStep();  // fire
    EXPECT_EQ(2, r.getCellState(81));
    EXPECT_EQ(-1, r.getCurrentTool());
    r.takeStep();
    r.takeStep();
    EXPECT_EQ(1, r.getSuccess());
    EXPECT_TRUE(r.getMoveListExhausted());
    EXPECT_EQ("m79#m80#t300@81#m81#m82", r.getMoveList());
}

TEST(Replay, TimingAtSixtyFramesAndFaster) {
    RobberyReplay r(shippedRules());
    TestHouse h;
    h.put(12 - 1, 11, oVault);
    r.setHouseMap(h.map().c_str());
    // The robber paces between 79 and 78, well away from the vault, so no move ends the robbery.
    // At most 2 + 32 + 2 = 36 of the 40 entries are used before the stop, so the list cannot run
    // out.
    std::string moves;
    for (int i = 0; i < 40; i++) {
        moves += i % 2 ? "#m78" : (i == 0 ? "m79" : "#m79");
    }
    r.setMoveList(moves.c_str());
    EXPECT_EQ(32, RobberyReplay::stepsPerMove(1.0, 1));
    EXPECT_EQ(64, RobberyReplay::stepsPerMove(2.0, 1));
    r.pressPlay(1.0);  // one move at once
    EXPECT_EQ(1u, r.getMoveEntries().size());
    EXPECT_TRUE(r.getButtons().stop);
    EXPECT_TRUE(r.getButtons().faster);
    // At speed 1 a move takes 32 frames: 31 pass without one and the next brings the second entry.
    for (int f = 0; f < 31; f++) r.step(1.0);
    EXPECT_EQ(1u, r.getMoveEntries().size());
    r.step(1.0);
    EXPECT_EQ(2u, r.getMoveEntries().size());
    // Five presses bring the speed factor to 32, its top, where the faster button goes off.
    for (int press = 0; press < 5; press++) {
        EXPECT_TRUE(r.getButtons().faster) << press;
        r.pressFaster(1.0);
    }
    EXPECT_FALSE(r.getButtons().faster);
    EXPECT_EQ(32, r.getSpeedFactor());
    // The running count still ends; from then on one move per frame.
    for (int f = 0; f < 32; f++) r.step(1.0);
    size_t n = r.getMoveEntries().size();
    r.step(1.0);
    r.step(1.0);
    EXPECT_EQ(n + 2, r.getMoveEntries().size());
    r.pressStop();
    r.step(1.0);
    EXPECT_EQ(n + 2, r.getMoveEntries().size());
    EXPECT_TRUE(r.getButtons().play);
}

TEST(Replay, FullSpeedMovesEveryFrameAtEveryFrameRate) {
    TestHouse h;
    h.put(11, 11, oVault);
    std::string moves;
    for (int i = 0; i < 20; i++) {
        moves += i % 2 ? "#m78" : (i == 0 ? "m79" : "#m79");
    }
    for (double factor : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(factor);
        RobberyReplay r(shippedRules());
        r.setHouseMap(h.map().c_str());
        r.setMoveList(moves.c_str());
        // Unlike pressPlay, this makes no move itself: the entry count equals the number of frames
        // stepped. The speed factor must fit the frame factor, since a move at speed 1 takes 32
        // frames at 1.0 but 64 at 2.0.
        r.playAtFullSpeed(factor);
        EXPECT_EQ(1, RobberyReplay::stepsPerMove(factor, r.getSpeedFactor()));
        for (size_t f = 1; f <= 10; f++) {
            r.step(factor);
            EXPECT_EQ(f, r.getMoveEntries().size());
        }
    }
}

TEST(Replay, RestartRestoresTheHouseExactly) {
    TestHouse h = toolHouse();
    h.put(6, 9, oSon).put(2, 2, oSpikes);
    // A separate simulation supplies the expected text, so the replay is not measured against its
    // own idea of the start.
    RobberySimulation fresh(shippedRules());
    fresh.setHouseMap(h.map().c_str());
    std::string start = fresh.getHouseMap();

    RobberyReplay r(shippedRules());
    r.setHouseMap(h.map().c_str());
    r.setWifeMoney(300);
    r.setMoveList("m79#m80#t300@81#m81#m82");
    r.playAtFullSpeed(1.0);
    // Seven frames finish the list; the others show that stepping past its end does no harm.
    for (int f = 0; f < 20; f++) r.step(1.0);
    ASSERT_EQ(1, r.getSuccess());
    EXPECT_NE(start, r.getHouseMap());
    r.pressRestart();
    // This flag too is cleared by reading it.
    EXPECT_TRUE(r.getJustRestarted());
    EXPECT_FALSE(r.getJustRestarted());
    EXPECT_EQ(0, r.getSuccess());
    // The wife's money is set apart from the map, so the restart has to put it back as well.
    EXPECT_EQ(300, r.getWifeMoney());
    EXPECT_EQ(start, r.getHouseMap());
    EXPECT_FALSE(r.getMoveListExhausted());
    for (int i = 0; i < 7; i++) r.takeStep();
    EXPECT_EQ(1, r.getSuccess());
}

// The tape's one saw is used up in the first run; the restart puts it back,
// so the second run cuts the same wall and ends the same way.
TEST(Replay, RestartGivesBackTheTapesOnlyTool) {
    TestHouse h = toolHouse();
    RobberyReplay r(shippedRules());
    r.setHouseMap(h.map().c_str());
    r.setBackpack("300:1");
    r.setMoveList("m79#m80#t300@81#m81#m82");
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        // Were the saw still missing in the second run, its t300@81 would be refused, the wall
        // would stand and m82 would never reach the vault.
        EXPECT_EQ("300:1", r.getBackpack());
        for (int i = 0; i < 7; i++) r.takeStep();
        EXPECT_EQ("#", r.getBackpack());
        EXPECT_EQ(2, r.getCellState(81));
        EXPECT_EQ(1, r.getSuccess());
        EXPECT_EQ(0, r.getNumEntriesRefused());
        r.pressRestart();
    }
}

TEST(Replay, PanningWithTheShroudLifted) {
    // A house 17 wide leaves the 13-wide window 17 - 13 = 4 cells of play, so it has room to pan.
    TestHouse h(17);
    h.put(15, 8, oVault);
    RobberyReplay r(shippedRules());
    r.setHouseMap(h.map().c_str());
    r.setMoveList("m137#m138#m139");
    r.takeStep();
    int x = r.getVisibleOffsetX(), y = r.getVisibleOffsetY();
    r.panKey(kKeyRight);  // shroud still down: no panning
    EXPECT_EQ(x, r.getVisibleOffsetX());
    r.pressToggleVisibility();
    for (int c = 0; c < 676; c++) ASSERT_TRUE(r.getTargetVisibleMap()[c]);
    r.panKey(kKeyRight);
    r.panKey(kKeyUp);
    EXPECT_TRUE(r.isPanning());
    EXPECT_EQ(x + 1, r.getVisibleOffsetX());
    EXPECT_EQ(y + 1, r.getVisibleOffsetY());
    // A step ends the panning and brings the window back to the robber. He is still near the west
    // wall, so the offsets are the old ones.
    r.takeStep();
    EXPECT_FALSE(r.isPanning());
    EXPECT_EQ(x, r.getVisibleOffsetX());
    EXPECT_EQ(y, r.getVisibleOffsetY());
    // The lifted shroud decides nothing: the robber still sees what he saw.
    r.pressToggleVisibility();
    EXPECT_FALSE(r.getVisibilityToggle());
}

TEST(Replay, ForeignEntriesAreConsumedWithoutEffect) {
    TestHouse h = toolHouse();
    RobberyReplay r(shippedRules());
    r.setHouseMap(h.map().c_str());
    r.setBackpack("300:1");
    std::string before = r.getHouseMap();
    // Cells outside the map, non-neighbours, junk, tools not carried,
    // targets out of reach or outside the map.
    r.setMoveList(
        "m-5#m99999#m2147483647#m90#mx#t999@80#t301@81#t300@5#t300@-1#t300@99999#"
        "t@#tt#zzz##Q#m79");
    // The bound makes a replay that sticks on an entry fail instead of hanging. Sixteen entries of
    // at most three steps need no more than 48.
    int guard = 0;
    while (!r.getMoveListExhausted() && guard++ < 100) r.takeStep();
    EXPECT_LT(guard, 100);
    EXPECT_EQ(78 + 1, r.getRobberIndex());
    EXPECT_EQ(0, r.getSuccess());
    EXPECT_FALSE(r.getDead());
    EXPECT_EQ(-1, r.getCurrentTool());
    // Three of the refused entries name the carried saw, so a refusal must not use it up.
    EXPECT_EQ("300:1", r.getBackpack());
    // Of the sixteen pieces between the "#" signs, ten count as refused and m79 takes effect; the
    // other five are skipped uncounted.
    EXPECT_EQ(10, r.getNumEntriesRefused());
    // The wall was never touched.
    EXPECT_EQ(1, r.getCellState(81));
    // Four refused moves are waits; the last one moved.
    EXPECT_EQ("m78#m78#m78#m78#m79", r.getMoveList().substr(0, 19));
}

TEST(Replay, BackpackLimitsToolUses) {
    TestHouse h;
    h.put(3, 6, oBrick).put(3, 7, oBrick).put(11, 11, oVault);
    ResimOutcome out;
    ASSERT_TRUE(resimulateRobbery(shippedRules(), h.map().c_str(), "m79#m80#t300@81#t300@94", 0,
                                  "300:1", &out));
    EXPECT_EQ(1, out.entriesRefused);
    ASSERT_EQ(1u, out.toolsUsed.size());
    EXPECT_EQ(tSaw, out.toolsUsed[0].first);
    // A lone "#" is the text of an empty backpack.
    EXPECT_EQ("#", out.backpackAfter);
    // Without a backpack check both are used (from 81, 94 is next door).
    ASSERT_TRUE(resimulateRobbery(shippedRules(), h.map().c_str(), "m79#m80#t300@81#m81#t300@94", 0,
                                  nullptr, &out));
    EXPECT_EQ(0, out.entriesRefused);
    ASSERT_EQ(1u, out.toolsUsed.size());
    // Uses are grouped by tool: one pair holds the id and the count, here 300 and 2.
    EXPECT_EQ(2, out.toolsUsed[0].second);
}

// The simulation itself would swap in the default house, whose vault is at 79, and m79 would then
// count as a success. The re-simulation must refuse such a map instead.
TEST(Resim, RefusesAMapItCannotRead) {
    TestHouse h;
    h.put(2, 6, oVault);
    std::string map = h.map();
    // One cell short of 13 x 13, and no cells at all.
    for (const std::string &text : {map.substr(0, map.rfind('#')), std::string()}) {
        ResimOutcome out;
        // A value no robbery gives, to show that a refusal leaves the outcome untouched.
        out.success = -7;
        EXPECT_FALSE(resimulateRobbery(shippedRules(), text.c_str(), "m79#m80", 0, nullptr, &out));
        EXPECT_EQ(-7, out.success);
    }
    ResimOutcome out;
    EXPECT_TRUE(resimulateRobbery(shippedRules(), map.c_str(), "m79#m80", 0, nullptr, &out));
    EXPECT_EQ(1, out.success);
}

TEST(Resim, OutcomeOfAKnownRobbery) {
    TestHouse h;
    // The window is cell 81, with bricks above and below it, and the dog waits at 83, two cells
    // behind it on the way to the vault.
    h.put(3, 6, oWindow).put(5, 6, oDog).put(9, 6, oVault).put(3, 5, oBrick).put(3, 7, oBrick);
    ResimOutcome out;
    ASSERT_TRUE(resimulateRobbery(shippedRules(), h.map().c_str(), "m79#m80#t301@81#m81#m82", 120,
                                  "301:1", &out));
    EXPECT_EQ(0, out.success);
    EXPECT_TRUE(out.dead);
    EXPECT_EQ(oDog, out.deathSourceID);
    EXPECT_EQ(1, out.deathSourceState);
    // The wife was never robbed, so the sum passed in comes out unchanged.
    EXPECT_EQ(120, out.wifeMoney);
    std::string text = formatResimOutcome(out);
    EXPECT_NE(std::string::npos, text.find("success 0\ndead 1\ngave_up 0\ndeath_source 80:1\n"));
    EXPECT_NE(std::string::npos, text.find("tools_used 301:1\n"));
    // The smashed window stays smashed; the dog is home again.
    EXPECT_NE(std::string::npos, out.finalMap.find("13:2#"));
    // The final map is the last field: everything after the ten characters of its label, up to the
    // closing newline, must be the map.
    EXPECT_EQ(text.substr(text.find("final_map ") + 10), out.finalMap + "\n");
}

}  // namespace
