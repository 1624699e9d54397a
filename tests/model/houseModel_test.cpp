// The house model's rules on a made-up set of objects: exit paths against a
// breadth-first search of their own, undo and the edit list, the reset of
// toggled states, and which wife decides.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/HouseModel.h"

namespace {

// kFloor has to be 0, because Layers starts with zero-filled cells and the tests count on those
// being empty floor.
enum { kFloor = 0, kWall = 1, kWife = 2, kSon = 3, kPet = 4, kLamp = 5, kWifeGhost = 6 };

// Properties by (id, state); unknown pairs have none.
const std::map<std::pair<int, int>, std::set<propertyID>> kProperties = {
    {{kWall, 0}, {blocking}},
    {{kWall, 2}, {stuck}},
    {{kWife, 0}, {family, wife, mandatory}},
    {{kWife, 2}, {deadFamily, wife, stuck, mandatory}},
    {{kSon, 0}, {family, mandatory}},
    {{kSon, 2}, {deadFamily, stuck, mandatory}},
    {{kPet, 0}, {mobile}},
    {{kPet, 3}, {mobile, stuck}},
    {{kLamp, 0}, {}},
    {{kLamp, 1}, {noAutoRevert}},
    // A wife that is neither living family nor dead.
    {{kWifeGhost, 0}, {wife}},
};

// A pair missing from the table has no properties at all, so floor, or a son in state 1, answers
// false to every question.
bool has(int inID, int inState, propertyID inProperty) {
    auto found = kProperties.find({inID, inState});
    return found != kProperties.end() && found->second.count(inProperty) > 0;
}

// Handed to the model in place of real object data, so these tests depend only on the table above.
const MapPropertyTest kTest = has;

// Owns the four cell arrays of a square map, indexed by x + y * d.
struct Layers {
    int d;
    std::vector<int> ids, states, mobileIDs, mobileStates;

    explicit Layers(int inD)
        : d(inD),
          ids(inD * inD),
          states(inD * inD),
          mobileIDs(inD * inD),
          mobileStates(inD * inD) {}

    // The view points into this object's vectors. It must not outlive them, and what the model
    // writes through it shows up in the vectors.
    HouseLayers view() {
        HouseLayers l;
        l.fullMapD = d;
        l.numCells = d * d;
        l.ids = ids.data();
        l.states = states.data();
        l.mobileIDs = mobileIDs.data();
        l.mobileStates = mobileStates.data();
        return l;
    }
};

// Steps from inFrom to the start tile over free cells, -1 when cut off.
// Free: what the rule book calls walkable for a fleeing family, written out
// here by hand rather than asked of the model.
int stepsToStart(const Layers &inMap, int inFrom, bool inDeadBlocks) {
    // A breadth-first search reaches each cell first by a shortest way, so the distance found when
    // the start tile is taken from the queue is the answer.
    int d = inMap.d;
    auto isFree = [&](int inCell) {
        int id = inMap.ids[inCell], state = inMap.states[inCell];
        // Walls are never free here, not even as rubble in state 2, while a pet does not stand in
        // the way.
        if (id == kFloor || id == kPet || id == kWife || id == kSon) {
            bool dead = (id == kWife || id == kSon) && state == 2;
            return !dead || !inDeadBlocks;
        }
        return false;
    };
    // The start tile is in column 0 of the middle row: cell 10 on a 5 x 5 map, 78 on 13 x 13.
    int start = d * (d / 2);
    // -1 marks a cell not yet reached, which also keeps any cell from being queued twice.
    std::vector<int> dist(d * d, -1);
    std::deque<int> queue{inFrom};
    // The first cell is never asked whether it is free, since the member is already standing on
    // it.
    dist[inFrom] = 0;
    while (!queue.empty()) {
        int c = queue.front();
        queue.pop_front();
        if (c == start) return dist[c];
        int x = c % d, y = c / d;
        const int nx[4] = {x, x, x - 1, x + 1}, ny[4] = {y - 1, y + 1, y, y};
        for (int k = 0; k < 4; k++) {
            // Checked before the index is computed; otherwise x = -1 would wrap round to the end
            // of the row before.
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= d || ny[k] >= d) continue;
            int n = nx[k] + ny[k] * d;
            if (dist[n] == -1 && isFree(n)) {
                dist[n] = dist[c] + 1;
                queue.push_back(n);
            }
        }
    }
    return -1;
}

TEST(HouseRules, ExitPathsAreShortestWalksToTheStartTile) {
    // The fixed seed gives the same houses on each run, so a round number in a failure message can
    // be reproduced.
    std::mt19937 random(34);
    int checkedMembers = 0, cutOff = 0;
    for (int round = 0; round < 400; round++) {
        // Sides run from 5 to 13, odd and even, so the rounding in d / 2 is covered too.
        int d = 5 + round % 9;
        Layers map(d);
        for (int i = 0; i < d * d; i++) {
            // About 35 cells in 100 become walls, 5 pets and 4 family members; the rest stay
            // floor.
            int r = (int)(random() % 100);
            if (r < 35) {
                map.ids[i] = kWall;
            } else if (r < 40) {
                map.ids[i] = kPet;
            } else if (r < 44) {
                map.ids[i] = random() % 2 ? kWife : kSon;
                // One member in three is dead. The dead are not family in the table, so they get
                // no path and matter only as obstacles.
                map.states[i] = random() % 3 == 0 ? 2 : 0;
            }
        }
        for (bool deadBlocks : {true, false}) {
            FamilyExitPaths found = findFamilyExitPaths(map.view(), kTest, deadBlocks);
            std::vector<uint8_t> blocked = houseBlockedMap(map.view(), kTest, deadBlocks);
            size_t member = 0;
            bool all = true;
            for (int i = 0; i < d * d; i++) {
                // The model has to return one path for each living member, in cell order; member
                // counts along with the cells to pair them up.
                if (!has(map.ids[i], map.states[i], family)) continue;
                ASSERT_LT(member, found.paths.size());
                const std::vector<GridPos> &path = found.paths[member++];
                // A member already on the start tile counts as cut off, not as having a walk of no
                // steps.
                int steps = i == d * (d / 2) ? -1 : stepsToStart(map, i, deadBlocks);
                checkedMembers++;
                ASSERT_EQ(path.front().x + path.front().y * d, i);
                if (steps <= 0) {
                    cutOff++;
                    all = false;
                    // A member without a way out still has an entry, holding just its own cell.
                    EXPECT_EQ(path.size(), 1u) << "round " << round;
                    continue;
                }
                // A path lists both ends, so it has one more point than it has steps.
                ASSERT_EQ((int)path.size() - 1, steps) << "round " << round << " cell " << i;
                EXPECT_EQ(path.back().x, 0);
                EXPECT_EQ(path.back().y, d / 2);
                // Starts at 1 because each point is compared with the one before, and the member's
                // own cell may be blocked.
                for (size_t k = 1; k < path.size(); k++) {
                    EXPECT_EQ(abs(path[k].x - path[k - 1].x) + abs(path[k].y - path[k - 1].y), 1);
                    EXPECT_FALSE(blocked[path[k].x + path[k].y * d]);
                }
            }
            // Catches extra paths that belong to no living member.
            EXPECT_EQ(member, found.paths.size());
            EXPECT_EQ(found.allHaveExitPath, all) << "round " << round;
        }
    }
    // The random houses hold both outcomes, often.
    EXPECT_GT(cutOff, 100);
    // Without these two counts the test could pass on houses that are nearly all open or all
    // sealed.
    EXPECT_GT(checkedMembers - cutOff, 100);
}

TEST(HouseRules, ExitPathsTextListsOnlyRealPaths) {
    std::vector<std::vector<GridPos>> paths = {
        {{2, 1}, {1, 1}, {0, 1}}, {{3, 3}}, {{0, 2}, {0, 1}}};
    // On a map 3 wide, (2,1) is 2 + 1 * 3 = 5, (1,1) is 4 and (0,1) is 3. The path of a single
    // point is left out, and ## separates the two that remain.
    EXPECT_EQ(familyExitPathsText(paths, 3), "5#4#3##6#3");
    // With no real path to list, the text is a bare separator rather than an empty string.
    EXPECT_EQ(familyExitPathsText({{{3, 3}}}, 3), "##");
    EXPECT_EQ(familyExitPathsText({}, 3), "##");
}

TEST(HouseRules, TheFirstWifeDecides) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> wives;  // (id, state) in cell order
        bool living;
    } cases[] = {
        {"no wife", {}, false},
        {"living", {{kWife, 0}}, true},
        {"dead", {{kWife, 2}}, false},
        {"dead before living", {{kWife, 2}, {kWife, 0}}, false},
        {"living before dead", {{kWife, 0}, {kWife, 2}}, true},
        {"neither family nor dead, before a living one", {{kWifeGhost, 0}, {kWife, 0}}, false},
    };
    for (const Case &c : cases) {
        Layers map(5);
        map.ids[0] = kSon;  // not a wife: never decides
        for (size_t k = 0; k < c.wives.size(); k++) {
            // Wives go into cells 3 and 4 in the order of the case, so the first one listed is
            // also the first in cell order.
            map.ids[3 + k] = c.wives[k].first;
            map.states[3 + k] = c.wives[k].second;
        }
        EXPECT_EQ(isWifeLivingIn(map.view(), kTest), c.living) << c.name;
    }
}

TEST(HouseRules, ResetLeavesStuckAndNonRevertingObjectsUnlessForced) {
    struct Case {
        int id, state;
        bool force;
        int expected;
        bool toldAsStuck;
    } cases[] = {
        {kLamp, 0, false, 1, false}, {kLamp, 1, false, 1, false},  // noAutoRevert stays
        {kLamp, 1, true, 1, false},  {kWall, 2, false, 2, false},
        {kWall, 2, true, 1, true},   {kWall, 0, false, 1, false},
    };
    for (const Case &c : cases) {
        // Each case runs once per layer, because the same rules have to hold for ordinary and
        // mobile objects.
        for (bool onMobileLayer : {false, true}) {
            Layers map(3);
            int *states = onMobileLayer ? map.mobileStates.data() : map.states.data();
            (onMobileLayer ? map.mobileIDs : map.ids)[4] = c.id;
            states[4] = c.state;
            std::vector<std::vector<int>> told;
            resetToggledStates(map.view(), kTest, 1, c.force,
                               [&](int inIndex, bool inMobile, int inID, int inOld) {
                                   told.push_back({inIndex, inMobile, inID, inOld});
                               });
            std::string label = std::to_string(c.id) + ":" + std::to_string(c.state) +
                                (c.force ? " forced" : "") + (onMobileLayer ? " mobile" : "");
            EXPECT_EQ(states[4], c.expected) << label;
            if (c.toldAsStuck) {
                // The callback hears of a stuck object only when the reset is forced, and is given
                // its old state: the wall reports 2, although the cell now holds 1.
                EXPECT_EQ(told, (std::vector<std::vector<int>>{{4, onMobileLayer, c.id, c.state}}))
                    << label;
            } else {
                EXPECT_TRUE(told.empty()) << label;
            }
            // The empty floor around is reset too; an empty mobile layer is not.
            EXPECT_EQ(map.states[0], 1) << label;
            EXPECT_EQ(map.mobileStates[0], 0) << label;
        }
    }
}

// Every cell is a 0 and # separates them, so a side of 13 gives 169 entries.
std::string emptyMap(int inD) {
    std::string text = "0";
    for (int i = 1; i < inD * inD; i++) text += "#0";
    return text;
}

TEST(HouseModelEdits, UndoPutsBackEveryLayerInReverseOrder) {
    HouseModel house(kTest);
    EXPECT_FALSE(house.isSet());
    EXPECT_EQ(house.mapText(), "");
    house.setMapText(emptyMap(13).c_str(), -1);
    ASSERT_TRUE(house.isSet());
    // Cell 20 starts with something on each layer, so an undo that forgot one of them would show.
    house.mobileIDs[20] = kPet;
    house.mobileStates[20] = 3;
    house.states[20] = 4;
    std::string before = house.mapText();

    // logEdit comes before the cell is changed, because undo restores what the cell held when the
    // edit was logged.
    house.logEdit(20, kWall, 78, 0, 0);
    house.ids[20] = kWall;
    house.states[20] = 0;
    house.mobileIDs[20] = house.mobileStates[20] = 0;
    // A second edit of the same cell: undoing it must bring back the wall, not the original floor.
    house.logEdit(20, kFloor, 79, 1, 2);
    house.ids[20] = kFloor;
    house.logEdit(30, kLamp, 80, 0, 0);
    house.ids[30] = kLamp;
    // Each entry is object@cell, oldest first.
    EXPECT_EQ(house.editList(), "1@20#0@20#5@30");

    // undoLast returns the edit it took back, so its indices and window position can be checked
    // against what was logged.
    HouseEdit last = house.undoLast();
    EXPECT_EQ(last.fullIndex, 30);
    EXPECT_EQ(last.robberIndex, 80);
    EXPECT_EQ(house.ids[30], kFloor);
    HouseEdit middle = house.undoLast();
    EXPECT_EQ(middle.windowX, 1);
    EXPECT_EQ(middle.windowY, 2);
    EXPECT_EQ(house.ids[20], kWall);
    house.undoLast();
    EXPECT_FALSE(house.canUndo());
    EXPECT_EQ(house.editList(), "");
    EXPECT_EQ(house.mapText(), before);
    EXPECT_EQ(house.mobileIDs[20], kPet);
    EXPECT_EQ(house.mobileStates[20], 3);
    EXPECT_EQ(house.states[20], 4);
}

TEST(HouseModelEdits, ANewMapForgetsTheHistoryAndTheDiffBase) {
    HouseModel house(kTest);
    house.setMapText(emptyMap(13).c_str(), -1);
    house.logEdit(5, kWall, 78, 0, 0);
    house.ids[5] = kWall;
    ASSERT_EQ(house.editDiff().size(), 1u);
    EXPECT_TRUE(house.isTouched(5));
    // Taken while the wall is in place; loading this text below makes the wall part of the new
    // starting map, which is why the diff is then empty.
    std::string walled = house.mapText();
    house.setMapText(walled.c_str(), -1);
    EXPECT_FALSE(house.canUndo());
    EXPECT_TRUE(house.editDiff().empty());
    EXPECT_FALSE(house.isTouched(5));
    EXPECT_FALSE(house.startedOutEmpty());
}

}  // namespace
