// What the grid and the balance line draw, read back through a recording
// drawing build.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "elements/houseObjects.h"
#include "grid/HouseGridDisplay.h"
#include "gridTestSupport.h"
#include "ostrakit/game/Font.h"
#include "recordingDraw.h"
#include "shell/shellState.h"
#include "widgets/EyedropperStatusDisplay.h"
#include "widgets/HouseObjectPicker.h"
#include "widgets/elementSprites.h"

namespace {

// Checks drawing by loading a map into a grid, clearing the global list of recorded draws, calling
// draw and searching the list for a sprite, a place or a colour. Each measurement starts with a
// clear so that earlier draws do not count. Maps are text with one token per cell joined by "#",
// lowest row first, and the two map builders fill the cells not given with "0", plain floor. Small
// subclasses open inherited members to the tests, and sprites are matched by handle.
std::string floorMap(std::vector<std::pair<int, std::string>> inCells) {
    // 169 is 13 x 13, and a cell's index is x + 13 * y, so 40 is column 1 of row 3. Given indices
    // must stay within 0 to 168; a repeated one keeps its last token.
    std::vector<std::string> cells(169, "0");
    for (auto &c : inCells) cells[c.first] = c.second;
    std::string text;
    for (int i = 0; i < 169; i++) text += (i > 0 ? "#" : "") + cells[i];
    return text;
}

class OpenGrid : public HouseGridDisplay {
  public:
    explicit OpenGrid(HouseObjectPicker *inPicker = nullptr) : HouseGridDisplay(0, 0, inPicker) {}
    SpriteHandle target() { return mToolTargetSprite; }
};

// Copies the matches in draw order, so a later clear leaves them intact and index 0 is the one
// drawn first.
std::vector<RecordedDraw> drawsOf(SpriteHandle inSprite) {
    std::vector<RecordedDraw> found;
    for (const RecordedDraw &d : recordedSpriteDraws) {
        if (d.spriteInfo == inSprite) found.push_back(d);
    }
    return found;
}

bool near(doublePair a, doublePair b) { return fabs(a.x - b.x) < 1e-9 && fabs(a.y - b.y) < 1e-9; }

}  // namespace

TEST(GridDraw, FloorUnderEveryCellAndNothingWithoutAMap) {
    OpenGrid grid;
    clearRecordedDraws();
    grid.draw();
    EXPECT_TRUE(recordedSpriteDraws.empty());
    grid.setHouseMap(floorMap({{79, "999"}}).c_str());
    clearRecordedDraws();
    grid.draw();
    std::vector<RecordedDraw> floors = drawsOf(getObjectSprite(0, 0, 0));
    ASSERT_EQ(floors.size(), 169u);
    // Back to front: the top row first.
    EXPECT_TRUE(near(floors.front().center, grid.getTilePos(12 * 13)));
    // The list runs from cell 156, at the left of row 12, to cell 12, at the right of row 0.
    EXPECT_TRUE(near(floors.back().center, grid.getTilePos(12)));
    EXPECT_DOUBLE_EQ(floors.front().zoom, 1.0 / 32);

    // A robbery rests the house in state 1: its floor tile is drawn then.
    grid.resetToggledStates(1);
    clearRecordedDraws();
    grid.draw();
    // With one handle for both states, the two counts below could not both hold.
    ASSERT_NE(getObjectSprite(0, 0, 1), getObjectSprite(0, 0, 0)) << "the data has two floors";
    EXPECT_EQ(drawsOf(getObjectSprite(0, 0, 1)).size(), 169u);
    EXPECT_EQ(drawsOf(getObjectSprite(0, 0, 0)).size(), 0u);
}

TEST(GridDraw, ToolTargetsBehindBlockingObjectsAreDrawnAgainOnTop) {
    OpenGrid grid;
    // Cell 27 is one row below 40, so the table stands in front of that target; the cell below 60
    // is bare floor.
    grid.setHouseMap(floorMap({{79, "999"}, {40 - 13, "30"}}).c_str());
    ASSERT_NE(grid.target(), nullptr) << "graphics/toolTarget.tga should load";
    SimpleVector<int> targets;
    targets.push_back(40);  // south of it the table blocks
    targets.push_back(60);  // free south
    grid.setTargetHighlights(&targets);
    grid.setPickedTargetHighlight(60);
    clearRecordedDraws();
    grid.draw();
    std::vector<RecordedDraw> draws = drawsOf(grid.target());
    int behind = 0, free = 0;
    for (const RecordedDraw &d : draws) {
        if (near(d.center, grid.getTilePos(40))) {
            // A covered target gets two draws at 0.25, a free one a single draw at 0.5. Green 1
            // here also shows that the red of the picked target does not spread to the others.
            behind++;
            EXPECT_FLOAT_EQ(d.color[3], 0.25f);
            EXPECT_FLOAT_EQ(d.color[1], 1.0f);
        } else if (near(d.center, grid.getTilePos(60))) {
            free++;
            EXPECT_FLOAT_EQ(d.color[3], 0.5f);
            EXPECT_FLOAT_EQ(d.color[0], 1.0f);
            EXPECT_FLOAT_EQ(d.color[1], 0.0f);  // picked: red
        }
    }
    EXPECT_EQ(behind, 2);
    EXPECT_EQ(free, 1);
}

TEST(GridDraw, TouchedCellsGetTheOverlayAndThePreviewShowsTheSelection) {
    HouseObjectPicker picker(8, 0, false);
    picker.setPriceList("x:2@10#30@5:y");
    OpenGrid grid(&picker);
    grid.setHouseMap(floorMap({{79, "999"}, {100, "20"}}).c_str());
    grid.toggleTouchedHighlights(true);
    picker.setSelectedObject(30);
    // Cells are 0.875 apart and column 0 is centred at -5.25, so this is the centre of cell (5,
    // 2), at (-0.875, -3.5).
    float x = (float)(0.875 * 5 - 5.25), y = (float)(0.875 * 2 - 5.25);
    grid.pointerDown(x, y);
    grid.pointerUp(x, y);
    grid.getEditDiff();
    // The grid ends at 13 * 0.875 / 2 = 5.6875, so the pointer is now off it and no hover preview
    // adds a draw of the table.
    grid.pointerMove(20, 20);

    SpriteHandle table = getObjectSprite(30, 0, 0);
    clearRecordedDraws();
    grid.draw();
    std::vector<RecordedDraw> draws = drawsOf(table);
    // The placed table first, then the overlay, which reuses the table's own sprite in another
    // colour.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(draws[0].color[3], 1.0f);
    EXPECT_NEAR(draws[1].color[1], 0.686, 1e-3);  // green overlay at full flash
    EXPECT_NEAR(draws[1].color[3], 0.75, 1e-6);

    // The flash fades out by 0.01 per frame at 60 frames per second.
    for (int i = 0; i < 50; i++) grid.step();
    clearRecordedDraws();
    grid.draw();
    draws = drawsOf(table);
    ASSERT_EQ(draws.size(), 2u);
    // Fifty steps leave the flash at 0.5, and the overlay's alpha is 0.75 times the flash.
    EXPECT_NEAR(draws[1].color[3], 0.75 * 0.5, 1e-6);
    // That makes 110 steps, past the 100 the flash lasts. The overlay must then be skipped
    // altogether, leaving only the table.
    for (int i = 0; i < 60; i++) grid.step();
    clearRecordedDraws();
    grid.draw();
    EXPECT_EQ(drawsOf(table).size(), 1u);

    // Hovering a free cell previews the table in white at 0.35; hovering
    // the wife shows her in black (she cannot be replaced).
    grid.pointerMove((float)(0.875 * 8 - 5.25), (float)(0.875 * 8 - 5.25));
    clearRecordedDraws();
    grid.draw();
    draws = drawsOf(table);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(near(draws[1].center, grid.getTilePos(8 + 8 * 13)));
    EXPECT_FLOAT_EQ(draws[1].color[0], 1.0f);
    EXPECT_FLOAT_EQ(draws[1].color[3], 0.35f);

    // Index 100 is column 9 of row 7, which puts the pointer at (2.625, 0.875).
    grid.pointerMove((float)(0.875 * (100 % 13) - 5.25), (float)(0.875 * (100 / 13) - 5.25));
    clearRecordedDraws();
    grid.draw();
    // The sprite handle depends on the orientation the grid works out for the cell, so it is asked
    // for rather than assumed.
    int o = grid.getOrientationIndex(100, 20, 0);
    std::vector<RecordedDraw> wife = drawsOf(getObjectSprite(20, o, 0));
    ASSERT_EQ(wife.size(), 2u);
    EXPECT_FLOAT_EQ(wife[1].color[0], 0.0f);
    EXPECT_FLOAT_EQ(wife[1].color[3], 0.35f);
}

// Swaps the two global fonts for test ones and puts them back at the end. The checks in between
// are EXPECTs, which carry on after a failure, so the restore is still reached.
TEST(GridDraw, BalanceLineColours) {
    Font *savedMain = mainFont, *savedNumbers = numbersFontFixed;
    mainFont = new Font("font_8_16.tga", 1, 4, false, 1.0, 0);
    numbersFontFixed = new Font("font_8_16.tga", 1, 4, true, 1.0, 0);
    // costLine says whether a cost is drawn at all, and red whether it exceeds the balance. A cost
    // equal to the balance is affordable, so 100 of 100 is green, and a cost of 0 draws no
    // coloured glyph.
    struct Case {
        int balance, cost;
        bool costLine, red;
    } cases[] = {{100, 150, true, true},
                 {200, 150, true, false},
                 {100, 0, false, false},
                 {100, 100, true, false}};
    for (const Case &c : cases) {
        clearRecordedDraws();
        drawBalance(c.balance, c.cost);
        int red = 0, green = 0;
        for (const RecordedDraw &d : recordedSpriteDraws) {
            // Glyphs are sorted by colour alone. Those of the balance itself must fall in neither
            // group, or the total of five below would not hold.
            if (d.color[0] == 1.0f && d.color[1] == 0.0f) red++;
            if (d.color[0] < 0.1f && d.color[1] > 0.6f) green++;
        }
        EXPECT_EQ(red > 0, c.costLine && c.red) << c.balance << " " << c.cost;
        EXPECT_EQ(green > 0, c.costLine && !c.red) << c.balance << " " << c.cost;
        if (c.costLine) {
            EXPECT_EQ(red + green, 5);  // "-$" and three digits
        }
    }
    delete mainFont;
    delete numbersFontFixed;
    mainFont = savedMain;
    numbersFontFixed = savedNumbers;
}

namespace {

// A robbery grid's view of the fades.
class FadingGrid : public HouseGridDisplay {
  public:
    FadingGrid() : HouseGridDisplay(0, 0) {}
    void setFade(int inFull, float inFade) { mHouseMapCellFades[inFull] = inFade; }
    void setFadesOff(char inOff) { mDoNotApplyFades = inOff; }
};

// Works like floorMap for any side: the index is x + inD * y, so the same cell has another number
// on a map of another size.
std::string sideMap(int inD, std::vector<std::pair<int, std::string>> inCells) {
    std::vector<std::string> cells(inD * inD, "0");
    for (auto &c : inCells) cells[c.first] = c.second;
    std::string text;
    for (int i = 0; i < inD * inD; i++) text += (i > 0 ? "#" : "") + cells[i];
    return text;
}

}  // namespace

TEST(GridDraw, FadesUnlessSwitchedOffOrNeverFading) {
    FadingGrid grid;
    // A table and a lit lamp (never fades) side by side.
    grid.setHouseMap(floorMap({{79, "999"}, {40, "30"}, {41, "51:2"}}).c_str());
    grid.setFade(40, 0.25f);
    grid.setFade(41, 0.25f);
    SpriteHandle table = getObjectSprite(30, 0, 0);
    SpriteHandle lamp = getObjectSprite(51, 0, 2);
    // The lamp can show the exemption only if the loaded data gives state 2 this property.
    ASSERT_TRUE(isPropertySet(51, 2, neverFade));
    // With fades applied the table drops to 0.25 while the lamp stays at 1; with them switched off
    // both are drawn at 1.
    for (bool off : {false, true}) {
        grid.setFadesOff(off);
        clearRecordedDraws();
        grid.draw();
        std::vector<RecordedDraw> t = drawsOf(table), l = drawsOf(lamp);
        ASSERT_EQ(t.size(), 1u);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_FLOAT_EQ(t[0].color[3], off ? 1.0f : 0.25f);
        EXPECT_FLOAT_EQ(l[0].color[3], 1.0f);
    }
}

TEST(GridDraw, RowsJustOutsideTheWindow) {
    HouseGridDisplay grid(0, 0);
    // D = 15, window at (1, 1): full rows 0 and 14 lie just outside it.
    int d = 15;
    grid.setHouseMap(sideMap(d, {{2 + 7 * d, "999"},
                                 {3 + 14 * d, "30"},  // above: drawn
                                 {4 + 0 * d, "30"},   // below, one orientation: not drawn
                                 {5 + 0 * d, "2"},    // below, a wall: drawn
                                 {0 + 0 * d, "2"}})   // below but left of the window
                         .c_str());
    // (15 - 13) / 2 = 1, so the window covers rows and columns 1 to 13, and the cells chosen above
    // rely on that.
    ASSERT_EQ(grid.getVisibleOffsetY(), 1);
    clearRecordedDraws();
    grid.draw();
    SpriteHandle table = getObjectSprite(30, 0, 0);
    std::vector<RecordedDraw> tables = drawsOf(table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_TRUE(near(tables[0].center, grid.getTilePosFull(3 + 14 * d)));
    int walls = 0;
    for (const RecordedDraw &sd : recordedSpriteDraws) {
        // A wall's sprite depends on its neighbours, so it is recognised by its place, its scale
        // and not being the floor. 1/32 is exact in binary, which lets the zoom be compared with
        // ==.
        if (near(sd.center, grid.getTilePosFull(5)) && sd.zoom == 1.0 / 32 &&
            sd.spriteInfo != getObjectSprite(0, 0, 0)) {
            walls++;
        }
        // Column 0 lies left of the window, so here even a wall must not be drawn.
        EXPECT_FALSE(near(sd.center, grid.getTilePosFull(0)) && sd.zoom == 1.0 / 32);
    }
    EXPECT_EQ(walls, 1);
}
