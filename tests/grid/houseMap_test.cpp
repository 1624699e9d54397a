// The house map model: text form, corruption, undo, edit list and diff,
// exit paths, and the editing gestures that change the model.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "elements/houseObjects.h"
#include "grid/HouseGridDisplay.h"
#include "gridTestSupport.h"
#include "ostrakit/game/game.h"
#include "shell/shellState.h"
#include "widgets/HouseObjectPicker.h"

namespace {

// Object ids of the shipped data used below.
const int brickWall = 2;
const int woodDoor = 10;
const int wifeID = 20;
const int sonID = 21;
const int daughterID = 22;
const int table = 30;
const int chainedDog = 45;
const int dog = 80;
const int vault = 999;
const int filler = 998;

std::vector<std::string> cellsOf(const std::string &inMap) {
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
        size_t at = inMap.find('#', start);
        cells.push_back(inMap.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) return cells;
        start = at + 1;
    }
}

struct Counter : public ActionListener {
    int count = 0;
    void actionPerformed(GUIComponent *) override { count++; }
};

// A grid with a picker that prices a few objects, as the edit page has.
struct EditFixture {
    std::unique_ptr<HouseObjectPicker> picker;
    std::unique_ptr<HouseGridDisplay> grid;
    Counter changes;

    explicit EditFixture(const std::string &inMap) {
        picker.reset(new HouseObjectPicker(8, 0, false));
        picker->setPriceList("x:2@10#30@5#80@20#0@1#10@7:y");
        grid.reset(new HouseGridDisplay(0, 0, picker.get()));
        grid->addActionListener(&changes);
        grid->setHouseMap(inMap.c_str());
    }

    // Pointer position of a window cell's centre.
    static float cx(int inCol) { return (float)(0.875 * inCol - 5.25); }
    static float cy(int inRow) { return (float)(0.875 * inRow - 5.25); }

    void click(int inFull) {
        int d = grid->getFullMapD();
        int col = inFull % d - grid->getVisibleOffsetX();
        int row = inFull / d - grid->getVisibleOffsetY();
        grid->pointerDown(cx(col), cy(row));
        grid->pointerUp(cx(col), cy(row));
    }

    void select(int inID) {
        picker->setSelectedObject(inID);
        ASSERT_EQ(picker->getSelectedObject(), inID);
    }

    std::string map() { return grid->getHouseMap(); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Text form

TEST(HouseMapText, PartsAreWrittenByTheirRules) {
    struct Case {
        const char *in;
        const char *out;
        int id, state, mobileID, mobileState;
    } cases[] = {
        {"2", "2", brickWall, 0, 0, 0},
        {"10:1", "10", woodDoor, 1, 0, 0},      // both rest states are written bare
        {"2:2", "2:2!", brickWall, 2, 0, 0},    // stuck: "!" appended
        {"2:2!", "2:2!", brickWall, 2, 0, 0},   // the "!" itself is ignored on reading
        {"45:2", "45:2", chainedDog, 2, 0, 0},  // not stuck: no "!"
        {"30,80", "30,80", table, 0, dog, 0},   // floor and mobile
        {"80", "80", 0, 0, dog, 0},             // a mobile alone on empty floor
        {"0,80", "80", 0, 0, dog, 0},
        {"0:2,80", "0:2,80", 0, 2, dog, 0},    // floor not at rest: both parts
        {"80:4", "80", 0, 0, dog, 0},          // interacting, not stuck: reset to 0
        {"80:3", "80:3!", 0, 0, dog, 3},       // stuck mobile keeps its state
        {"80,30", "30,80", table, 0, dog, 0},  // routed by property, not position
        {"30,2", "2", brickWall, 0, 0, 0},     // a later floor part wins
        {"abc", "0", 0, 0, 0, 0},
        {"", "0", 0, 0, 0, 0},
        {"-5:-3", "-5:-3", -5, -3, 0, 0},                   // kept, never used as an index
        {"99999999999999", "0", 0, 0, 0, 0},                // does not fit: unreadable
        {"2147483647", "2147483647", 2147483647, 0, 0, 0},  // the largest int still reads
        {"2147483648", "0", 0, 0, 0, 0},
        {"30:99999999999999", "30", table, 0, 0, 0},
        {" 30:2", "30:2", table, 2, 0, 0},
        {"30 :2", "30", table, 0, 0, 0},  // as "%d:%d": the colon must follow
    };
    for (const Case &c : cases) {
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(floorMap(13, {{100, c.in}, {79, "999"}}).c_str());
        EXPECT_EQ(grid.getCellID(100), c.id) << c.in;
        EXPECT_EQ(grid.getCellState(100), c.state) << c.in;
        EXPECT_EQ(grid.getCellMobileID(100), c.mobileID) << c.in;
        EXPECT_EQ(grid.getCellMobileState(100), c.mobileState) << c.in;
        std::vector<std::string> cells = cellsOf(grid.getHouseMap());
        ASSERT_EQ(cells.size(), 169u) << c.in;
        EXPECT_EQ(cells[100], c.out) << c.in;
        EXPECT_EQ(cells[79], "999");
        EXPECT_EQ(cells[0], "0");
    }
}

TEST(HouseMapText, RoundTripIsStable) {
    std::string map = floorMap(15, {{105, "0"},
                                    {106, "999"},
                                    {20, "2:2"},
                                    {21, "30,80"},
                                    {22, "80"},
                                    {23, "10:1"},
                                    {24, "20"},
                                    {25, "80:3"}});
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(map.c_str());
    std::string once = grid.getHouseMap();
    HouseGridDisplay again(0, 0);
    again.setHouseMap(once.c_str());
    EXPECT_EQ(again.getHouseMap(), once);
    EXPECT_EQ(cellsOf(once)[23], "10");
    EXPECT_EQ(again.getCellState(23), 0);
    EXPECT_EQ(again.getCellState(20), 2);
}

TEST(HouseMapText, NoMapMeansEmpty) {
    HouseGridDisplay grid(0, 0);
    EXPECT_EQ(grid.getHouseMap(), "");
    EXPECT_EQ(grid.getGoalIndex(), -1);
}

TEST(HouseMapText, CorruptedMapsBecomeTheDefaultMap) {
    std::string tooSmall = floorMap(12, {});
    std::string huge(256 * 256 - 1, '#');  // 65536 empty cells: side 256
    const char *inputs[] = {tooSmall.c_str(), "", nullptr, "0#0#0", huge.c_str()};
    for (const char *in : inputs) {
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(in);
        ASSERT_EQ(grid.getFullMapD(), 13);
        std::vector<std::string> cells = cellsOf(grid.getHouseMap());
        ASSERT_EQ(cells.size(), 169u);
        for (int i = 0; i < 169; i++) {
            const char *expected = i == 78 ? "0" : i == 79 ? "999" : "998";
            ASSERT_EQ(cells[i], expected) << "cell " << i;
        }
        EXPECT_EQ(grid.getGoalIndex(), 79);
        EXPECT_EQ(grid.getStartIndex(), 78);
        EXPECT_EQ(grid.getCellID(0), filler);
    }
}

TEST(HouseMapText, MoreFamilyThanTheGameHasIsCorrupted) {
    // Wife, son and daughter (ids 20-22), each at most once; dead ones
    // count too.  One more is no house (and one path search more each).
    struct Case {
        std::vector<std::pair<int, std::string>> family;
        bool corrupted;
    } cases[] = {
        {{{20, "20"}, {21, "21"}, {22, "22"}}, false},
        {{{20, "20:2!"}, {21, "21:2!"}, {22, "22"}}, false},
        {{{20, "20"}, {21, "21"}, {22, "22"}, {23, "20"}}, true},
        {{{20, "20"}, {21, "20:2!"}, {22, "21"}, {23, "22:2!"}}, true},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int, std::string>> cells = c.family;
        cells.push_back({80, "999"});
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(floorMap(13, cells).c_str());
        EXPECT_EQ(grid.getCellID(0) == filler, c.corrupted) << c.family.size();
        EXPECT_EQ(grid.getGoalIndex(), c.corrupted ? 79 : 80);
    }
}

TEST(HouseMapText, LargestAcceptedSideIs255) {
    std::string map = floorMap(255, {{255 * 127 + 1, "999"}});
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(map.c_str());
    EXPECT_EQ(grid.getFullMapD(), 255);
    EXPECT_EQ(grid.getStartIndex(), 255 * 127);
    EXPECT_EQ(grid.getGoalIndex(), 255 * 127 + 1);
    // Rows centred; columns at the west wall, so the robber has a first move.
    EXPECT_EQ(grid.getVisibleOffsetX(), 0);
    EXPECT_EQ(grid.getVisibleOffsetY(), 121);
}

TEST(HouseMapText, NonSquareCountKeepsTheExtraCells) {
    std::string map = floorMap(13, {{79, "999"}}) + "#30#2:2";
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(map.c_str());
    EXPECT_EQ(grid.getFullMapD(), 13);
    std::vector<std::string> cells = cellsOf(grid.getHouseMap());
    ASSERT_EQ(cells.size(), 171u);
    EXPECT_EQ(cells[169], "30");
    EXPECT_EQ(cells[170], "2:2!");
    EXPECT_EQ(grid.getBlockedMap().size(), 169u);  // D x D only
}

TEST(HouseMapText, AVaultOutsideTheGridIsNoGoal) {
    std::string map = floorMap(13, {}) + "#999";
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(map.c_str());
    EXPECT_EQ(grid.getGoalIndex(), -1);
}

TEST(HouseMapText, AMapWithoutVaultDoesNotKeepTheOldGoal) {
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(floorMap(13, {{90, "999"}}).c_str());
    EXPECT_EQ(grid.getGoalIndex(), 90);
    grid.setHouseMap(floorMap(13, {}).c_str());
    EXPECT_EQ(grid.getGoalIndex(), -1);
    // The last vault read wins.
    grid.setHouseMap(floorMap(13, {{90, "999"}, {120, "999"}}).c_str());
    EXPECT_EQ(grid.getGoalIndex(), 120);
}

TEST(HouseMapText, StartedOutEmpty) {
    struct Case {
        std::vector<std::pair<int, std::string>> cells;
        bool empty;
    } cases[] = {
        {{{79, "999"}, {0, "1"}, {1, "20"}}, true},  // vault, permanent wall, family
        {{{79, "999"}, {5, "30"}}, false},
        {{{79, "999"}, {5, "80"}}, false},  // a mobile
    };
    for (const Case &c : cases) {
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(floorMap(13, c.cells).c_str());
        EXPECT_EQ((bool)grid.getMapStartedOutEmpty(), c.empty);
    }
}

TEST(HouseMapText, WindowIsCentredAndIndicesConvert) {
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(floorMap(16, {}).c_str());
    EXPECT_EQ(grid.getVisibleOffsetX(), 1);
    EXPECT_EQ(grid.getVisibleOffsetY(), 1);
    EXPECT_EQ(grid.subToFull(0), 1 + 1 * 16);
    EXPECT_EQ(grid.subToFull(14), 2 + 2 * 16);
    EXPECT_EQ(grid.fullToSub(2 + 2 * 16), 14);
    EXPECT_EQ(grid.fullToSub(0 + 2 * 16), -1);
    EXPECT_EQ(grid.fullToSub(14 + 2 * 16), -1);
    EXPECT_EQ(grid.fullToSub(-1), -1);
    EXPECT_EQ(grid.fullToSub(256), -1);
    // Offsets that would leave the map are held at its edge.
    grid.setVisibleOffset(50, -4);
    EXPECT_EQ(grid.getVisibleOffsetX(), 3);
    EXPECT_EQ(grid.getVisibleOffsetY(), 0);

    // From 17 wide the centred window would hold neither the start tile nor
    // its east neighbour: it opens at the west wall, rows still centred.
    grid.setHouseMap(floorMap(20, {}).c_str());
    EXPECT_EQ(grid.getVisibleOffsetX(), 0);
    EXPECT_EQ(grid.getVisibleOffsetY(), 3);
    EXPECT_EQ(grid.subToFull(14), 1 + 4 * 20);
    EXPECT_EQ(grid.fullToSub(13 + 4 * 20), -1);
}

TEST(HouseMapText, TileIndexRoundsToTheNearestCell) {
    HouseGridDisplay grid(0, 0);
    EXPECT_EQ(grid.getTileIndex(-5.25, -5.25), 0);
    EXPECT_EQ(grid.getTileIndex(5.25, 5.25), 168);
    EXPECT_EQ(grid.getTileIndex(-5.25 + 0.875 * 3 + 0.4, -5.25 + 0.875 * 2 - 0.4), 3 + 2 * 13);
    EXPECT_EQ(grid.getTileIndex(-5.8, 0), -1);
    EXPECT_EQ(grid.getTileIndex(0, 5.8), -1);
    doublePair p = grid.getTilePos(3 + 2 * 13);
    EXPECT_DOUBLE_EQ(p.x, 0.875 * 3 - 5.25);
    EXPECT_DOUBLE_EQ(p.y, 0.875 * 2 - 5.25);
}

// ---------------------------------------------------------------------------
// State reset

TEST(HouseMapState, ResetKeepsStuckStatesUnlessForced) {
    // 2:2 stuck rubble, 13:2 noAutoRevert window, 45:2 asleep dog (free),
    // 20:2 dead wife (stuck, deadFamily), 80:3 dead pet (stuck mobile).
    std::string map = floorMap(
        13, {{79, "999"}, {10, "2:2"}, {11, "13:2"}, {12, "45:2"}, {13, "20:2"}, {14, "80:3"}});
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(map.c_str());
    grid.resetToggledStates(1);
    EXPECT_EQ(grid.getCellState(10), 2);
    EXPECT_EQ(grid.getCellState(11), 2);
    EXPECT_EQ(grid.getCellState(12), 1);
    EXPECT_EQ(grid.getCellState(13), 2);
    EXPECT_EQ(grid.getCellMobileState(14), 3);

    grid.resetToggledStates(0, true);
    for (int i = 10; i <= 13; i++) EXPECT_EQ(grid.getCellState(i), 0) << i;
    EXPECT_EQ(grid.getCellMobileState(14), 0);
}

// ---------------------------------------------------------------------------
// Editing, undo, edit list, diff

TEST(HouseMapEdit, EditListAndUndoOfPlaceAndErase) {
    EditFixture f(floorMap(13, {{79, "999"}, {31, "2"}}));
    std::string before = f.map();
    f.select(brickWall);
    f.click(30);  // empty: places a wall
    f.click(31);  // holds the selected wall: erases it
    EXPECT_EQ(f.grid->getCellID(30), brickWall);
    EXPECT_EQ(f.grid->getCellID(31), 0);
    EXPECT_EQ(f.grid->getEditList(), "2@30#0@31");
    EXPECT_EQ(f.changes.count, 2);
    EXPECT_TRUE(f.grid->didLastActionChangeDiff());

    EXPECT_EQ(f.grid->undo(), 1);   // the eraser's price
    EXPECT_EQ(f.grid->undo(), 10);  // the wall's
    EXPECT_FALSE(f.grid->canUndo());
    EXPECT_EQ(f.grid->undo(), 0);
    EXPECT_EQ(f.map(), before);
    EXPECT_EQ(f.grid->getEditList(), "");
}

TEST(HouseMapEdit, PlacingReplacesAndDragPaintsThenErases) {
    EditFixture f(floorMap(13, {{79, "999"}, {40, "30"}, {41, "80"}, {42, "1"}}));
    // A dog on the table's cell removes the table; a table on the dog's
    // cell removes the dog.
    f.select(dog);
    f.click(40);
    EXPECT_EQ(f.grid->getCellID(40), 0);
    EXPECT_EQ(f.grid->getCellMobileID(40), dog);
    f.select(table);
    f.click(41);
    EXPECT_EQ(f.grid->getCellID(41), table);
    EXPECT_EQ(f.grid->getCellMobileID(41), 0);

    // One stroke paints walls along row 5, skipping the permanent wall at
    // cell 42 (col 3, row 3) and never touching the start tile.
    f.select(brickWall);
    f.grid->pointerDown(f.cx(1), f.cy(5));
    for (int col = 2; col <= 6; col++) f.grid->pointerDrag(f.cx(col), f.cy(5));
    f.grid->pointerUp(f.cx(6), f.cy(5));
    for (int col = 1; col <= 6; col++) EXPECT_EQ(f.grid->getCellID(col + 5 * 13), brickWall);

    // Selecting the wall and pressing on one erases it; the drag then erases
    // only walls, leaving the table at (3, 6) alone.
    f.grid->pointerDown(f.cx(3), f.cy(5));
    EXPECT_EQ(f.grid->getCellID(3 + 5 * 13), 0);
    f.grid->pointerDrag(f.cx(4), f.cy(5));
    f.grid->pointerDrag(f.cx(4), f.cy(6));  // empty: nothing
    f.grid->pointerDrag(f.cx(5), f.cy(5));
    f.grid->pointerUp(f.cx(5), f.cy(5));
    EXPECT_EQ(f.grid->getCellID(4 + 5 * 13), 0);
    EXPECT_EQ(f.grid->getCellID(5 + 5 * 13), 0);
    EXPECT_EQ(f.grid->getCellID(6 + 5 * 13), brickWall);
    EXPECT_EQ(f.grid->getCellID(4 + 6 * 13), 0);

    // The eraser erases every kind it crosses, but not permanent objects,
    // the vault or the start tile.
    f.grid->setHouseMap(
        floorMap(13, {{79, "999"}, {27, "2"}, {28, "30"}, {29, "1"}, {30, "10"}, {31, "999"}})
            .c_str());
    f.select(0);
    f.grid->pointerDown(f.cx(1), f.cy(2));
    for (int col = 2; col <= 5; col++) f.grid->pointerDrag(f.cx(col), f.cy(2));
    f.grid->pointerUp(f.cx(5), f.cy(2));
    EXPECT_EQ(f.grid->getCellID(27), 0);
    EXPECT_EQ(f.grid->getCellID(28), 0);
    EXPECT_EQ(f.grid->getCellID(29), 1);
    EXPECT_EQ(f.grid->getCellID(30), 0);
    EXPECT_EQ(f.grid->getCellID(31), vault);

    // Pressing the start tile or the robber's cell changes nothing.
    std::string before = f.map();
    f.select(brickWall);
    f.click(78);
    EXPECT_EQ(f.map(), before);

    // Without placement allowed, only erasing works.
    f.grid->allowPlacement(false);
    f.click(50);
    EXPECT_EQ(f.grid->getCellID(50), 0);
}

TEST(HouseMapEdit, MandatoryPickUpPlaceSwapAndUndo) {
    EditFixture f(floorMap(13, {{79, "999"}, {100, "20"}}));
    f.select(brickWall);

    // Clicking the vault picks it up; the done button must wait.
    f.click(79);
    EXPECT_FALSE(f.grid->areMandatoriesPlaced());
    EXPECT_EQ(f.grid->getMandatoryToPlaceID(), vault);
    EXPECT_EQ(f.grid->getCellID(79), 0);
    EXPECT_FALSE(f.grid->didLastActionChangeDiff());
    // The start tile refuses it.
    f.click(78);
    EXPECT_FALSE(f.grid->areMandatoriesPlaced());
    // A free cell takes it and becomes the goal.
    f.click(90);
    EXPECT_TRUE(f.grid->areMandatoriesPlaced());
    EXPECT_EQ(f.grid->getCellID(90), vault);
    EXPECT_EQ(f.grid->getGoalIndex(), 90);

    // Pick the vault up again and drop it on the wife: they swap.
    f.click(90);
    f.click(100);
    EXPECT_EQ(f.grid->getCellID(100), vault);
    EXPECT_EQ(f.grid->getGoalIndex(), 100);
    EXPECT_EQ(f.grid->getMandatoryToPlaceID(), wifeID);
    EXPECT_EQ(f.grid->getLastPlacedObject(), wifeID);
    // With the wife waiting, a press puts her down at once.
    f.grid->pointerDown(f.cx(5), f.cy(5));
    f.grid->pointerUp(f.cx(5), f.cy(5));
    EXPECT_EQ(f.grid->getCellID(5 + 5 * 13), wifeID);
    EXPECT_TRUE(f.grid->areMandatoriesPlaced());
    // Pressing her picks her up; dragging her away puts her down on release.
    f.grid->pointerDown(f.cx(5), f.cy(5));
    EXPECT_FALSE(f.grid->areMandatoriesPlaced());
    f.grid->pointerDrag(f.cx(6), f.cy(5));
    f.grid->pointerDrag(f.cx(7), f.cy(5));
    EXPECT_FALSE(f.grid->areMandatoriesPlaced());
    f.grid->pointerUp(f.cx(7), f.cy(5));
    EXPECT_EQ(f.grid->getCellID(7 + 5 * 13), wifeID);
    EXPECT_EQ(f.grid->getCellID(5 + 5 * 13), 0);
    EXPECT_EQ(f.grid->getCellID(6 + 5 * 13), 0);
    EXPECT_TRUE(f.grid->areMandatoriesPlaced());

    // Undo walks all of it back: the vault ends on its first cell, the goal
    // with it, and nothing waits.
    while (f.grid->canUndo()) {
        f.grid->undo();
    }
    EXPECT_EQ(f.grid->getCellID(79), vault);
    EXPECT_EQ(f.grid->getCellID(100), wifeID);
    EXPECT_EQ(f.grid->getCellID(90), 0);
    EXPECT_EQ(f.grid->getGoalIndex(), 79);
    EXPECT_TRUE(f.grid->areMandatoriesPlaced());
}

TEST(HouseMapEdit, UndoOfTheVaultMoveStepByStep) {
    EditFixture f(floorMap(13, {{79, "999"}}));
    f.click(79);
    f.click(85);
    EXPECT_EQ(f.grid->getGoalIndex(), 85);
    f.grid->undo();  // the placement: picked up again
    EXPECT_EQ(f.grid->getMandatoryToPlaceID(), vault);
    EXPECT_EQ(f.grid->getCellID(85), 0);
    f.grid->undo();  // the pick-up: back home
    EXPECT_EQ(f.grid->getCellID(79), vault);
    EXPECT_EQ(f.grid->getGoalIndex(), 79);
    EXPECT_TRUE(f.grid->areMandatoriesPlaced());
}

TEST(HouseMapEdit, EyedropperWithTheCommandKey) {
    EditFixture f(floorMap(13, {{79, "999"}, {30, "10"}, {31, "30,80"}, {32, "20"}}));
    testCommandKeyDown = true;
    std::string before = f.map();
    struct Case {
        int cell, selected;
    } cases[] = {{30, woodDoor}, {31, dog}, {32, 0}, {33, 0}, {79, 0}};
    for (const Case &c : cases) {
        f.select(brickWall);
        f.click(c.cell);
        EXPECT_EQ(f.picker->getSelectedObject(), c.selected) << c.cell;
    }
    testCommandKeyDown = false;
    EXPECT_EQ(f.map(), before);
    EXPECT_FALSE(f.grid->canUndo());
    // The picker moved the chosen item to the front.
    EXPECT_EQ(f.picker->getItemID(0), 0);
}

TEST(HouseMapEdit, DiffChargesNewPetsButNotMovedOnes) {
    EditFixture f(floorMap(13, {{79, "999"}, {40, "80"}, {60, "2:2"}}));
    f.grid->toggleTouchedHighlights(true);

    auto diff = [&]() {
        std::vector<std::pair<int, int>> result;
        for (const GridDiffRecord &r : f.grid->getEditDiff()) {
            result.push_back({r.objectID, r.placementCount});
        }
        return result;
    };
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(diff(), V{});

    // Move the dog one cell: erase it, place it beside.
    f.select(dog);
    f.click(40);
    f.click(41);
    EXPECT_EQ(f.grid->getCellMobileID(41), dog);
    EXPECT_EQ(diff(), V{});
    EXPECT_FALSE(f.grid->isCellTouched(41));

    // A second dog costs one and is highlighted.
    f.click(45);
    EXPECT_EQ(diff(), (V{{dog, 1}}));
    EXPECT_TRUE(f.grid->isCellTouched(45) || f.grid->isCellTouched(41));
    EXPECT_FALSE(f.grid->isCellTouched(41) && f.grid->isCellTouched(45));

    // Floor edits count per id in order of appearance, before the mobiles.
    f.select(brickWall);
    f.click(20);
    f.click(21);
    f.select(table);
    f.click(22);
    EXPECT_EQ(diff(), (V{{brickWall, 2}, {table, 1}, {dog, 1}}));
    EXPECT_TRUE(f.grid->isCellTouched(20));

    // A stuck object that got unstuck counts as an erasure of the cell.
    f.grid->resetToggledStates(0, true);
    EXPECT_EQ(diff(), (V{{brickWall, 3}, {table, 1}, {dog, 1}}));
    EXPECT_TRUE(f.grid->isCellTouched(60));
}

TEST(HouseMapEdit, UnpricedObjectsCostNothingToUndo) {
    EditFixture f(floorMap(13, {{79, "999"}}));
    f.select(brickWall);
    f.click(30);
    f.picker->setPriceList("x:30@5:y");  // the wall is no longer priced
    EXPECT_EQ(f.grid->undo(), 0);
    EXPECT_EQ(f.grid->getCellID(30), 0);
}

// ---------------------------------------------------------------------------
// Exit paths

namespace {

// Breadth-first distance to the start over the blocked map, -1 if none.
int bfs(const std::vector<uint8_t> &inBlocked, int inD, int inFrom, int inTo) {
    std::vector<int> dist(inD * inD, -1);
    std::deque<int> q{inFrom};
    dist[inFrom] = 0;
    while (!q.empty()) {
        int c = q.front();
        q.pop_front();
        int x = c % inD, y = c / inD;
        int n[4][2] = {{x, y - 1}, {x, y + 1}, {x - 1, y}, {x + 1, y}};
        for (auto &p : n) {
            if (p[0] < 0 || p[1] < 0 || p[0] >= inD || p[1] >= inD) continue;
            int i = p[0] + p[1] * inD;
            if (inBlocked[i] || dist[i] != -1) continue;
            dist[i] = dist[c] + 1;
            q.push_back(i);
        }
    }
    return dist[inTo];
}

std::vector<std::vector<int>> parsePaths(const std::string &inText) {
    std::vector<std::vector<int>> paths;
    if (inText == "##") return paths;
    size_t start = 0;
    while (true) {
        size_t at = inText.find("##", start);
        std::string one = inText.substr(start, at == std::string::npos ? at : at - start);
        std::vector<int> cells;
        for (const std::string &c : cellsOf(one)) cells.push_back(std::stoi(c));
        paths.push_back(cells);
        if (at == std::string::npos) return paths;
        start = at + 2;
    }
}

}  // namespace

std::vector<std::pair<int, std::string>> corridor(
    std::vector<std::pair<int, std::string>> inCells) {
    inCells.push_back({150, "999"});
    for (int x = 0; x <= 5; x++) {
        inCells.push_back({x + 5 * 13, "30"});
        inCells.push_back({x + 7 * 13, "30"});
    }
    return inCells;
}

TEST(HouseMapExits, PathsTextAndBlockedMap) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, std::string>> cells;
        bool all;
        int withPaths;
    } cases[] = {
        {"no family", {{79, "999"}}, true, 0},
        {"one free", {{79, "999"}, {84, "20"}}, true, 1},
        {"walled in by furniture",
         {{79, "999"}, {84, "20"}, {83, "30"}, {85, "30"}, {71, "30"}, {97, "30"}},
         false,
         0},
        {"one of two walled in",
         {{79, "999"}, {84, "20"}, {83, "30"}, {85, "30"}, {71, "30"}, {97, "30"}, {150, "21"}},
         false,
         1},
        {"on the start tile", {{79, "999"}, {78, "22"}}, false, 0},
        // Row 6 closed in by tables above and below: a corridor from the start.
        {"through pets and family", corridor({{79, "80"}, {80, "21"}, {81, "20"}}), true, 2},
        {"behind a dead child", corridor({{79, "21:2"}, {80, "20"}, {81, "30"}}), false, 0},
    };
    for (const Case &c : cases) {
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(floorMap(13, c.cells).c_str());
        EXPECT_EQ((bool)grid.doAllFamilyObjectsHaveExitPath(), c.all) << c.name;
        std::string text = grid.getFamilyExitPaths();
        std::vector<std::vector<int>> paths = parsePaths(text);
        ASSERT_EQ((int)paths.size(), c.withPaths) << c.name << ": " << text;

        std::vector<uint8_t> blocked = grid.getBlockedMap();
        for (auto &path : paths) {
            ASSERT_GE(path.size(), 2u);
            EXPECT_TRUE(isPropertySet(grid.getCellID(path.front()), grid.getCellState(path.front()),
                                      family));
            EXPECT_EQ(path.back(), 78) << c.name;
            for (size_t k = 1; k < path.size(); k++) {
                int a = path[k - 1], b = path[k];
                EXPECT_EQ(abs(a % 13 - b % 13) + abs(a / 13 - b / 13), 1) << c.name;
                EXPECT_FALSE(blocked[b]) << c.name;
            }
            EXPECT_EQ((int)path.size() - 1, bfs(blocked, 13, path.front(), 78)) << c.name;
        }
    }
}

TEST(HouseMapExits, ExactPathAlongACorridor) {
    HouseGridDisplay grid(0, 0);
    // Wife three cells east of the start in a corridor of tables.
    std::vector<std::pair<int, std::string>> cells = {{79 + 13, "999"}, {81, "20"}};
    for (int x = 0; x <= 4; x++) {
        cells.push_back({x + 5 * 13, "30"});
        cells.push_back({x + 7 * 13, "30"});
    }
    cells.push_back({82, "30"});
    grid.setHouseMap(floorMap(13, cells).c_str());
    EXPECT_EQ(grid.getFamilyExitPaths(), "81#80#79#78");
}

TEST(HouseMapExits, BlockedMapFlags) {
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(
        floorMap(
            13, {{79, "999"}, {0, "2"}, {1, "20"}, {2, "80"}, {3, "21:2"}, {4, "40"}, {5, "30,80"}})
            .c_str());
    std::vector<uint8_t> blocked = grid.getBlockedMap();
    EXPECT_TRUE(blocked[0]);   // wall
    EXPECT_FALSE(blocked[1]);  // family
    EXPECT_FALSE(blocked[2]);  // pet
    EXPECT_TRUE(blocked[3]);   // dead family blocks
    EXPECT_TRUE(blocked[4]);   // any other object, even a trap
    EXPECT_TRUE(blocked[5]);   // the table under a pet
    EXPECT_FALSE(blocked[6]);
    EXPECT_TRUE(blocked[79]);  // the vault
}

TEST(HouseMapExits, WifeLiving) {
    struct Case {
        std::vector<std::pair<int, std::string>> cells;
        bool living;
    } cases[] = {
        {{{79, "999"}}, false},
        {{{79, "999"}, {30, "20"}}, true},
        {{{79, "999"}, {30, "20:2"}}, false},
        {{{79, "999"}, {30, "20:2"}, {40, "20"}}, false},  // the first one decides
        {{{79, "999"}, {30, "21"}, {40, "20"}}, true},
    };
    for (const Case &c : cases) {
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(floorMap(13, c.cells).c_str());
        EXPECT_EQ((bool)grid.getWifeLiving(), c.living);
    }
}

// ---------------------------------------------------------------------------
// Hover tips

TEST(HouseMapTips, DescriptionsNamesMoneyAndMobiles) {
    TipRoot root;
    HouseGridDisplay grid(0, 0);
    root.addComponent(&grid);
    grid.setHouseMap(floorMap(13, {{79, "999"},
                                   {30, "20"},
                                   {31, "21"},
                                   {32, "22:2"},
                                   {33, "30,81"},
                                   {34, "81"},
                                   {35, "2:2"}})
                         .c_str());
    grid.setWifeName("Agnes");
    grid.setSonName("Tom%n");  // names are data, never formats
    grid.setDaughterName("Ruth");
    auto hover = [&](int inFull) {
        grid.pointerMove(EditFixture::cx(inFull % 13), EditFixture::cy(inFull / 13));
        return root.tip;
    };
    auto named = [](int inID, int inState, const char *inName) {
        std::string d = getObjectDescription(inID, inState);
        size_t at = d.find("%s");
        if (at != std::string::npos) d.replace(at, 2, inName);
        return d;
    };
    EXPECT_EQ(hover(78), translate("startTileDescription"));
    EXPECT_EQ(hover(30), named(wifeID, 0, "Agnes"));
    EXPECT_EQ(hover(31), named(sonID, 0, "Tom%n"));
    EXPECT_EQ(hover(32), named(daughterID, 2, "Ruth"));
    EXPECT_EQ(hover(33), std::string(getObjectDescription(table, 0)) + "  /  Agnes' cat");
    EXPECT_EQ(hover(34), "Agnes' cat");
    EXPECT_EQ(hover(36), getObjectDescription(0, 0));

    grid.setWifeMoney(250);
    std::string holding = translate("wifeHolding");
    size_t s = holding.find("%s"), d = holding.find("%d");
    ASSERT_NE(s, std::string::npos);
    ASSERT_NE(d, std::string::npos);
    holding.replace(d, 2, "250");
    holding.replace(s, 2, named(wifeID, 0, "Agnes"));
    EXPECT_EQ(hover(30), holding);

    // After a forced reset the stuck rubble is described as it was.
    grid.resetToggledStates(0, true);
    EXPECT_EQ(grid.getCellState(35), 0);
    EXPECT_EQ(hover(35), getObjectDescription(brickWall, 2));

    // Leaving the window clears the tip.
    grid.pointerMove(20, 20);
    EXPECT_EQ(root.tip, "(none)");
}

TEST(HouseMapEdit, UndoRestoresTheWindowAndTheRobber) {
    EditFixture f(floorMap(16, {{1, "999"}}));
    // D = 16: the robber steps in from the start and the window follows.
    f.grid->specialKeyDown(102);
    f.grid->specialKeyUp(102);
    int robberAtEdit = f.grid->getRobberIndex();
    ASSERT_EQ(f.grid->getVisibleOffsetX(), 0);
    f.select(brickWall);
    int cell = 5 + 9 * 16;
    f.click(cell);
    ASSERT_EQ(f.grid->getCellID(cell), brickWall);
    f.grid->specialKeyDown(102);
    f.grid->specialKeyUp(102);
    f.grid->setVisibleOffset(3, 3);
    EXPECT_EQ(f.grid->undo(), 10);
    EXPECT_EQ(f.grid->getCellID(cell), 0);
    EXPECT_EQ(f.grid->getVisibleOffsetX(), 0);
    EXPECT_EQ(f.grid->getVisibleOffsetY(), 1);
    EXPECT_EQ(f.grid->getRobberIndex(), robberAtEdit);
}

// Random texts from the map alphabet, read and used as a page would: nothing
// may read or write outside the arrays (the sanitizer build checks), and
// whatever was read is written back in a form that reads back the same.
TEST(HouseMapText, RandomMapsAreReadSafely) {
    srand(77);
    const char alphabet[] = "0123456789#:,!-999";
    EditFixture f(floorMap(13, {{79, "999"}}));
    for (int trial = 0; trial < 60; trial++) {
        int cells = 150 + rand() % 500;
        std::string map;
        for (int c = 0; c < cells; c++) {
            if (c > 0) map += "#";
            int length = rand() % 7;
            for (int k = 0; k < length; k++) map += alphabet[rand() % (sizeof(alphabet) - 1)];
        }
        f.grid->setHouseMap(map.c_str());
        int d = f.grid->getFullMapD();
        ASSERT_GE(d, 13);
        std::string once = f.map();
        HouseGridDisplay again(0, 0);
        again.setHouseMap(once.c_str());
        EXPECT_EQ(again.getHouseMap(), once) << map;

        // Use it: hover, click, drag, walk, undo, diff, draw.
        f.select(brickWall);
        for (int k = 0; k < 20; k++) {
            float x = (float)(rand() % 1400) / 100 - 7, y = (float)(rand() % 1400) / 100 - 7;
            f.grid->pointerMove(x, y);
            f.grid->pointerDown(x, y);
            f.grid->pointerDrag(y, x);
            f.grid->pointerUp(y, x);
            f.grid->specialKeyDown(100 + rand() % 4);
            f.grid->specialKeyUp(100 + rand() % 4);
        }
        f.grid->getEditDiff();
        f.grid->draw();
        while (f.grid->canUndo()) f.grid->undo();
        f.grid->getFamilyExitPaths();
    }
}
