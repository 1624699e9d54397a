// Robberies worked out by hand from the rule book, with the outcome and the
// house as saved afterwards written here.  The live robbery, its replay and
// the re-simulator share one class, so the corpus only shows that they
// agree; these show that what they agree on is right.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "sim/RobberyReplay.h"
#include "sim/RobberySimulation.h"
#include "sim/resimulateRobbery.h"
#include "simTestHouses.h"

namespace {

struct HandWorked {
    const char *name;
    std::vector<std::pair<std::pair<int, int>, std::string>> house;  // (x, y), cell
    const char *moves;
    int success;
    bool dead;
    int deathID, deathState;
    // The cells whose text differs from the house as it was given; every
    // other cell is saved as it was.
    std::vector<std::pair<std::pair<int, int>, std::string>> changed;
    // What the player pressed, when it differs from what is recorded.
    const char *pressed = nullptr;
};

const HandWorked kRobberies[] = {
    // Straight east to the vault four cells in.
    {"walk to the vault", {{{4, 6}, "999"}}, "m79#m80#m81#m82", 1, false, -1, 1, {}},
    // Out and back in, then through the door: left, nothing touched.
    {"leave again", {{{4, 6}, "999"}}, "m79#m78#L", 2, false, -1, 1, {}},
    // A pit (rest state 1, deadly) right in the way: he falls in.
    {"into the pit", {{{2, 6}, "40"}, {{4, 6}, "999"}}, "m79#m80", 0, true, oPit, 1, {}},
    // A plank over it (pit 1 => 2, stuck) and across.
    {"plank over the pit",
     {{{2, 6}, "40"}, {{4, 6}, "999"}},
     "m79#t302@80#m80#m81#m82",
     1,
     false,
     -1,
     1,
     {{{2, 6}, "40:2!"}}},
    // The saw opens a brick wall (2 => 2, stuck); the vault is behind it.
    {"saw through the wall",
     {{{2, 6}, "2"}, {{3, 6}, "999"}},
     "m79#t300@80#m80#m81",
     1,
     false,
     -1,
     1,
     {{{2, 6}, "2:2!"}}},
    // A hidden spike trap springs under him (player 1 => 2, deadly, stuck)
    // in the same step: the trap in state 2 kills him and stays sprung.
    {"spike trap",
     {{{2, 6}, "42"}, {{4, 6}, "999"}},
     "m79#m80",
     0,
     true,
     oSpikes,
     2,
     {{{2, 6}, "42:2!"}}},
    // A brick wall in the way: the step east into it is refused and
    // recorded as a wait where he stands; then round it to the north.
    {"refused move is a wait",
     {{{2, 6}, "2"}, {{3, 6}, "999"}},
     "m79#m79#m92#m93#m94#m81",
     1,
     false,
     -1,
     1,
     {},
     "m79#m80#m92#m93#m94#m81"},
};

std::vector<std::string> cellsOf(const std::string &inMap) {
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
        size_t hash = inMap.find('#', start);
        cells.push_back(inMap.substr(start, hash == std::string::npos ? hash : hash - start));
        if (hash == std::string::npos) return cells;
        start = hash + 1;
    }
}

// Plays the move list on a live robbery, entry by entry, as the keys and
// the pointer would.
void playLive(RobberySimulation *ioSim, const char *inMoves) {
    std::string moves = inMoves;
    size_t start = 0;
    while (start <= moves.size()) {
        size_t hash = moves.find('#', start);
        std::string entry = moves.substr(start, hash == std::string::npos ? hash : hash - start);
        int a, b;
        if (sscanf(entry.c_str(), "t%d@%d", &a, &b) == 2) {
            ioSim->startUsingTool(a);
            ASSERT_TRUE(ioSim->fireToolAt(b)) << entry;
        } else if (sscanf(entry.c_str(), "m%d", &a) == 1) {
            ioSim->moveRobber(a);
        } else if (entry == "L") {
            ioSim->robberTriedToLeave();
        }
        if (hash == std::string::npos) break;
        start = hash + 1;
    }
}

}  // namespace

TEST(HandWorkedRobberies, LiveReplayAndResimulatorGiveTheWorkedOutcome) {
    for (const HandWorked &w : kRobberies) {
        SCOPED_TRACE(w.name);
        TestHouse h;
        for (const auto &cell : w.house) h.put(cell.first.first, cell.first.second, cell.second);
        const std::string map = h.map();
        std::vector<std::string> expected = cellsOf(map);
        for (const auto &cell : w.changed) {
            expected[h.at(cell.first.first, cell.first.second)] = cell.second;
        }

        RobberySimulation live(shippedRules());
        live.setHouseMap(map.c_str());
        playLive(&live, w.pressed != nullptr ? w.pressed : w.moves);
        live.processFamilyAndMobilesAtEnd();
        EXPECT_EQ(w.moves, live.getMoveList());
        EXPECT_EQ(w.success, live.getSuccess());
        EXPECT_EQ(w.dead, live.getDead());
        EXPECT_EQ(w.deathID, live.getDeathSourceID());
        EXPECT_EQ(w.deathState, live.getDeathSourceState());
        EXPECT_EQ(expected, cellsOf(live.getHouseMap()));

        RobberyReplay replay(shippedRules());
        replay.setHouseMap(map.c_str());
        replay.setMoveList(w.moves);
        replay.playAtFullSpeed(1.0);
        for (int f = 0; f < 200 && !replay.getMoveListExhausted(); f++) replay.step(1.0);
        replay.processFamilyAndMobilesAtEnd();
        EXPECT_EQ(w.success, replay.getSuccess());
        EXPECT_EQ(w.dead, replay.getDead());
        EXPECT_EQ(w.deathID, replay.getDeathSourceID());
        EXPECT_EQ(expected, cellsOf(replay.getHouseMap()));

        ResimOutcome out;
        ASSERT_TRUE(resimulateRobbery(shippedRules(), map.c_str(), w.moves, 0, nullptr, &out));
        EXPECT_EQ(w.success, out.success);
        EXPECT_EQ(w.dead, out.dead);
        EXPECT_EQ(0, out.entriesRefused);
        if (w.dead) {
            EXPECT_EQ(w.deathID, out.deathSourceID);
            EXPECT_EQ(w.deathState, out.deathSourceState);
        }
        EXPECT_EQ(expected, cellsOf(out.finalMap));
    }
}
