// The robber's edit walk, key repeat, scrolling, large maps, orientation
// rules and the whole-map snapshot.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "elements/houseObjects.h"
#include "grid/HouseGridDisplay.h"
#include "gridTestSupport.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/graphics/Image.h"
#include "shell/shellState.h"

namespace {

const int leftCode = 100, upCode = 101, rightCode = 102, downCode = 103;

// Records robberTriedToLeave, as the robbery grid would react to it.
class LeavingGrid : public HouseGridDisplay {
  public:
    LeavingGrid() : HouseGridDisplay(0, 0) {}
    void robberTriedToLeave() override { leaveCount++; }
    int leaveCount = 0;
};

struct Counter : public ActionListener {
    int count = 0;
    void actionPerformed(GUIComponent *) override { count++; }
};

}  // namespace

TEST(RobberWalk, StepsAroundObstaclesAndNotifies) {
    LeavingGrid grid;
    Counter changes;
    grid.addActionListener(&changes);
    // Start 78 (0,6); a table east at 79+1, a pit north of the start.
    grid.setHouseMap(floorMap(13, {{100, "999"}, {80, "30"}, {91, "40"}}).c_str());
    EXPECT_EQ(grid.getRobberIndex(), 78);

    grid.specialKeyDown(rightCode);
    grid.specialKeyUp(rightCode);
    EXPECT_EQ(grid.getRobberIndex(), 79);
    EXPECT_TRUE(grid.wasLastActionPlayerMotion());
    EXPECT_FALSE(grid.didLastActionChangeDiff());
    EXPECT_EQ(changes.count, 1);

    grid.specialKeyDown(rightCode);  // the table blocks
    grid.specialKeyUp(rightCode);
    EXPECT_EQ(grid.getRobberIndex(), 79);
    EXPECT_EQ(changes.count, 1);

    grid.keyDown('a');  // the letter keys walk too
    grid.keyUp('a');
    EXPECT_EQ(grid.getRobberIndex(), 78);
    grid.keyDown('W');  // a pit is deadly: the editor's robber refuses it
    grid.keyUp('W');
    EXPECT_EQ(grid.getRobberIndex(), 78);
    grid.keyDown('s');
    grid.keyUp('s');
    EXPECT_EQ(grid.getRobberIndex(), 65);

    // Leaving at the start tile asks the subclass; the robber stays.
    grid.keyDown('w');
    grid.keyUp('w');
    EXPECT_EQ(grid.getRobberIndex(), 78);
    grid.specialKeyDown(leftCode);
    grid.specialKeyUp(leftCode);
    EXPECT_EQ(grid.leaveCount, 1);
    EXPECT_EQ(grid.getRobberIndex(), 78);
    EXPECT_FALSE(grid.didForbiddenMoveHappen());

    // Key codes outside the held-key table are ignored.
    grid.specialKeyDown(-1);
    grid.specialKeyDown(120);
    grid.specialKeyDown(100000);
    grid.specialKeyUp(5000);
    grid.keyDown(0xff);
    EXPECT_EQ(grid.getRobberIndex(), 78);
}

TEST(RobberWalk, HeldKeyRepeatsAtSixtyAndThirtyFrames) {
    double savedFactor = frameRateFactor;
    for (int fps : {60, 30}) {
        frameRateFactor = 60.0 / fps;
        HouseGridDisplay grid(0, 0);
        // D = 16: the start tile's east neighbour is in the window.
        grid.setHouseMap(floorMap(16, {{1, "999"}}).c_str());
        int start = grid.getRobberIndex();
        grid.specialKeyDown(rightCode);
        std::vector<int> moveFrames;
        int last = grid.getRobberIndex();
        int frames = fps * 2;  // two seconds held
        for (int frame = 1; frame <= frames; frame++) {
            grid.step();
            if (grid.getRobberIndex() != last) {
                moveFrames.push_back(frame);
                last = grid.getRobberIndex();
            }
        }
        grid.specialKeyUp(rightCode);
        for (int i = 0; i < 10; i++) grid.step();
        EXPECT_EQ(grid.getRobberIndex(), last) << "released keys do not repeat";

        // The first repeat after half a second, then every 8/60 s.
        int first = (int)lrint(30 / frameRateFactor);
        int every = (int)lrint(8 / frameRateFactor);
        ASSERT_FALSE(moveFrames.empty());
        EXPECT_EQ(moveFrames[0], first) << fps;
        for (size_t i = 1; i < moveFrames.size(); i++) {
            EXPECT_EQ(moveFrames[i] - moveFrames[i - 1], every) << fps;
        }
        // Time, not frames, decides how far he got.
        int expectedMoves = 1 + 1 + (frames - first) / every;
        EXPECT_EQ(grid.getRobberIndex() - start, expectedMoves) << fps;
    }
    frameRateFactor = savedFactor;
}

TEST(RobberWalk, AccelerationHalvesTheRepeatAfterASecond) {
    HouseGridDisplay grid(0, 0);
    grid.setKeyRepeat(true, true, 4);
    grid.setHouseMap(floorMap(16, {{1, "999"}}).c_str());
    grid.specialKeyDown(rightCode);
    std::vector<int> gaps;
    int last = grid.getRobberIndex(), lastFrame = 0;
    for (int frame = 1; frame <= 70; frame++) {
        grid.step();
        if (grid.getRobberIndex() != last) {
            if (lastFrame > 0) gaps.push_back(frame - lastFrame);
            lastFrame = frame;
            last = grid.getRobberIndex();
        }
    }
    ASSERT_GT(gaps.size(), 4u);
    EXPECT_EQ(gaps.front(), 4);
    EXPECT_EQ(gaps.back(), 2);
}

TEST(RobberWalk, WalkScrollsTheWindowAndStopsAtTheEdge) {
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(floorMap(15, {{1, "999"}}).c_str());
    // D = 15: window at (1, 1); the start tile (0, 7) lies left of it.
    EXPECT_EQ(grid.getVisibleOffsetX(), 1);
    EXPECT_EQ(grid.fullToSub(grid.getStartIndex()), -1);
    grid.specialKeyDown(upCode);  // (0, 8) is outside the window: refused
    grid.specialKeyUp(upCode);
    EXPECT_EQ(grid.getRobberIndex(), grid.getStartIndex());
    EXPECT_TRUE(grid.didForbiddenMoveHappen());

    grid.specialKeyDown(rightCode);  // (1, 7) is window column 0: scroll left
    grid.specialKeyUp(rightCode);
    EXPECT_EQ(grid.getRobberIndex(), 1 + 7 * 15);
    EXPECT_EQ(grid.getVisibleOffsetX(), 0);
    for (int i = 0; i < 13; i++) {
        grid.specialKeyDown(rightCode);
        grid.specialKeyUp(rightCode);
    }
    EXPECT_EQ(grid.getRobberIndex(), 14 + 7 * 15);
    EXPECT_EQ(grid.getVisibleOffsetX(), 2);
    EXPECT_NE(grid.fullToSub(grid.getRobberIndex()), -1);
}

TEST(RobberWalk, LargeMapsOpenAtTheWestWallSoTheRobberCanWalk) {
    for (int d : {17, 64, 255}) {
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(floorMap(d, {{1, "999"}}).c_str());
        EXPECT_EQ(grid.getVisibleOffsetX(), 0) << d;
        int startSub = grid.fullToSub(grid.getStartIndex());
        EXPECT_GE(startSub, 0) << d;
        EXPECT_EQ(startSub % 13, 0) << d;  // in view, in the window's first column
        grid.specialKeyDown(rightCode);
        grid.specialKeyUp(rightCode);
        EXPECT_EQ(grid.getRobberIndex(), grid.getStartIndex() + 1) << d;
        EXPECT_FALSE(grid.didForbiddenMoveHappen()) << d;
        // Drawing and hovering such a map stays inside the arrays.
        grid.draw();
        grid.pointerMove(-5.25, 0);
        grid.pointerDown(-5.25, 0);
        grid.pointerUp(-5.25, 0);
    }
}

// ---------------------------------------------------------------------------
// Orientation

TEST(Orientation, RulesByNumberOfOrientations) {
    ASSERT_EQ(getNumOrientations(2, 0), 16);
    ASSERT_EQ(getNumOrientations(10, 0), 2);
    ASSERT_EQ(getNumOrientations(45, 0), 4);
    ASSERT_EQ(getNumOrientations(52, 0), 4);
    struct Case {
        const char *name;
        std::vector<std::pair<int, std::string>> cells;
        int cell;
        int expected;
    } cases[] = {
        // A straight run of three walls east-west: 2 + 8 in the middle.
        {"run middle", {{40, "2"}, {41, "2"}, {42, "2"}}, 41, 10},
        {"run west end", {{40, "2"}, {41, "2"}, {42, "2"}}, 40, 2},
        {"run east end", {{40, "2"}, {41, "2"}, {42, "2"}}, 42, 8},
        {"lone wall", {{40, "2"}}, 40, 0},
        {"cross", {{41, "2"}, {40, "2"}, {42, "2"}, {28, "2"}, {54, "2"}}, 41, 15},
        // Walls of other kinds join through their group lists; a rubble
        // state (one orientation) does not.
        {"steel joins brick", {{40, "3"}, {41, "2"}}, 41, 8},
        {"rubble does not join", {{40, "2:2"}, {41, "2"}}, 41, 0},
        {"wall at the map edge", {{0, "2"}, {1, "2"}}, 0, 2},
        // Two-orientation doors between walls.
        {"door walls north south", {{41, "10"}, {28, "2"}, {54, "2"}}, 41, 0},
        {"door walls east west", {{41, "10"}, {40, "2"}, {42, "2"}}, 41, 1},
        {"door wall south only", {{41, "10"}, {28, "2"}}, 41, 0},
        {"door wall east only", {{41, "10"}, {42, "2"}}, 41, 1},
        {"door next to structural door", {{41, "10"}, {42, "10"}}, 41, 1},
        {"door alone", {{41, "10"}}, 41, 1},
        // Player-facing objects, robber on the start tile (0, 6) = 78.
        {"dog two east of robber", {{80, "45"}}, 80, 3},
        {"parrot two east of robber", {{80, "52"}}, 80, 1},
        {"dog north of robber", {{104, "45"}}, 104, 2},
        {"dog south of robber", {{52, "45"}}, 52, 0},
        {"dog diagonal, equal", {{66, "45"}}, 66, 0},  // |dy| == |dx|: vertical rule
        {"parrot north of robber", {{104, "52"}}, 104, 0},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int, std::string>> cells = c.cells;
        cells.push_back({168, "999"});
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(floorMap(13, cells).c_str());
        EXPECT_EQ(
            grid.getOrientationIndex(c.cell, grid.getCellID(c.cell), grid.getCellState(c.cell)),
            c.expected)
            << c.name;
    }
}

TEST(Orientation, FacingObjectOnTheRobbersCell) {
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(floorMap(13, {{168, "999"}}).c_str());
    // Nothing stands there really; the rule only needs the robber's cell.
    EXPECT_EQ(grid.getOrientationIndex(78, 45, 0), 1);  // orientation 1 at the start
    grid.specialKeyDown(upCode);
    grid.specialKeyUp(upCode);
    EXPECT_EQ(grid.getOrientationIndex(91, 45, 0), 1);  // facing up: 1
    grid.specialKeyDown(rightCode);
    grid.specialKeyUp(rightCode);
    grid.specialKeyDown(leftCode);
    grid.specialKeyUp(leftCode);
    EXPECT_EQ(grid.getOrientationIndex(91, 45, 0), 3);  // facing left: 3
}

// ---------------------------------------------------------------------------
// Snapshot

namespace {

struct TempDir {
    std::string path, old;
    TempDir() {
        char buffer[] = "/tmp/gridShotsXXXXXX";
        path = mkdtemp(buffer);
        char cwd[4096];
        old = getcwd(cwd, sizeof(cwd));
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~TempDir() {
        EXPECT_EQ(chdir(old.c_str()), 0);
        std::string command = "rm -rf '" + path + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
};

}  // namespace

TEST(MapSnapshot, BlocksCoverTheMapAndFilesCountUp) {
    TempDir dir;
    ASSERT_EQ(mkdir("mapShots", 0755), 0);
    FILE *f = fopen("mapShots/map00041.tga", "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    f = fopen("mapShots/mapXY.tga", "w");
    fclose(f);

    struct Case {
        int d, blockSize;
    } cases[] = {{13, 13}, {26, 13}, {24, 12}, {17, 1}};
    int expectedNumber = 42;
    for (const Case &c : cases) {
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(floorMap(c.d, {{1, "999"}}).c_str());
        grid.setVisibleOffset(0, c.d - 13);
        testScreenGrabs.clear();
        ASSERT_TRUE(grid.saveWholeMapImage()) << c.d;
        int blocks = c.d / c.blockSize;
        ASSERT_EQ((int)testScreenGrabs.size(), blocks * blocks) << c.d;
        for (const ScreenGrab &g : testScreenGrabs) {
            EXPECT_DOUBLE_EQ(g.width, c.blockSize * 0.875);
            // Every grab lies inside the drawn window.
            EXPECT_GE(g.x, -5.6875 - 1e-9);
            EXPECT_LE(g.x + g.width, 5.6875 + 1e-9);
            EXPECT_GE(g.y, -5.6875 - 1e-9);
            EXPECT_LE(g.y + g.height, 5.6875 + 1e-9);
        }
        // The window and hover are restored.
        EXPECT_EQ(grid.getVisibleOffsetX(), 0);
        EXPECT_EQ(grid.getVisibleOffsetY(), c.d - 13);

        char name[64];
        snprintf(name, sizeof(name), "mapShots/map%05d.tga", expectedNumber++);
        Image *image = readTGAFileBase(name);
        ASSERT_NE(image, nullptr) << name;
        int side = (int)(c.blockSize * 0.875 * 16 + 0.5) * blocks;
        EXPECT_EQ(image->getWidth(), side);
        EXPECT_EQ(image->getHeight(), side);
        delete image;
    }
}

TEST(WallShadow, ShadowMakersDarkenTheirBlockAndTheEdgesCreepIn) {
    HouseGridDisplay grid(0, 0);
    // A bookshelf (shadow-making) at window cell (3, 9); the rest empty.
    grid.setHouseMap(floorMap(13, {{79, "999"}, {3 + 9 * 13, "31"}}).c_str());
    const unsigned char *pixels = grid.getWallShadowPixels();
    ASSERT_NE(pixels, nullptr);
    auto at = [&](int x, int y) { return (int)pixels[y * 128 + x]; };
    // Margins stay solid.
    EXPECT_EQ(at(0, 0), 255);
    EXPECT_EQ(at(127, 127), 255);
    EXPECT_EQ(at(11, 64), 255);
    // Image row of window row 9 is 8 * (12 - 9) = 24 below the margin.
    int bx = 12 + 8 * 3 + 4, by = 12 + 8 * 3 + 4;
    EXPECT_GT(at(bx, by), 200);
    // Empty floor in the middle of the window casts nothing.
    EXPECT_EQ(at(12 + 8 * 8 + 4, 12 + 8 * 8 + 4), 0);
    // Next to the window edge the margin's shadow creeps in, fading inwards.
    EXPECT_GT(at(12, 64), at(16, 64));
    EXPECT_GT(at(16, 64), 0);

    // Erasing the bookshelf clears its block once redrawn.
    grid.resetToggledStates(0);
    std::string map = floorMap(13, {{79, "999"}});
    grid.setHouseMap(map.c_str());
    pixels = grid.getWallShadowPixels();
    EXPECT_EQ(pixels[by * 128 + bx], 0);
}
