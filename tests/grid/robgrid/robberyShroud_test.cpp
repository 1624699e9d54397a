// The robbery grids' shroud and fades, stepped frame by frame beside a
// headless robbery as the grids step them.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "grid/RobberyShroud.h"
#include "sim/RobberyReplay.h"
#include "sim/RobberySimulation.h"
#include "sim/robberyVisibility.h"
#include "simTestHouses.h"

namespace {

struct Robbery {
    RobberySimulation sim;
    RobberyShroud shroud;
    TestHouse house;
    explicit Robbery(const TestHouse &inHouse) : sim(shippedRules()), shroud(&sim), house(inHouse) {
        sim.setMapListener(&shroud);
        sim.setHouseMap(house.map().c_str());
    }
    // Arrow keys by letter (L, R, U, D).
    void keys(const char *inKeys) {
        static const char kLetters[] = "LURD";
        for (const char *k = inKeys; *k; k++) {
            const char *at = strchr(kLetters, *k);
            if (at != nullptr) sim.specialKeyDown(kKeyLeft + (int)(at - kLetters));
        }
    }
    void frames(int inCount) {
        for (int f = 0; f < inCount; f++) shroud.stepFrame(1.0, nullptr, nullptr);
    }
};

TEST(RobberyShroud, NothingIsDrawnBeforeAMapIsSet) {
    RobberySimulation sim(shippedRules());
    RobberyShroud shroud(&sim);
    sim.setMapListener(&shroud);
    sim.moveRobber(1);
    uint8_t canvas[64 * 64];
    memset(canvas, 7, sizeof(canvas));
    shroud.stepFrame(1.0, canvas, nullptr);
    EXPECT_EQ(7, canvas[0]);  // no canvas rendered
    for (int c = 0; c < 676; c++) ASSERT_EQ(0, shroud.getVisibleMap()[c]);
}

TEST(RobberyShroud, TheWindowNeverLeavesTheMap) {
    TestHouse h(21);
    h.put(19, 10, oVault);
    Robbery r(h);
    r.keys("R");
    for (int xy : {100, -5, 8, -1, 9}) {
        // Seen cells fade in, and their neighbours a little, also those
        // just outside the window.
        r.frames(1);
        r.sim.setVisibleOffset(xy, -xy);
        // What left the window fades out at once.
        for (int i = 0; i < 21 * 21; i++) {
            if (r.sim.fullToSub(i) < 0) {
                ASSERT_EQ(0.0f, r.shroud.getCellFade(i)) << xy << " cell " << i;
                ASSERT_EQ(0.0f, r.shroud.getWorkingFade(i)) << xy << " cell " << i;
                ASSERT_EQ(0.0f, r.shroud.getMobileFade(i)) << xy << " cell " << i;
            }
        }
        // The fades and the sub-cells are read through the window (outside
        // the arrays before the clamp; ASan shows it).
        r.sim.recomputeVisibility();
        r.frames(1);
    }
}

TEST(RobberyShroud, VaultDarkensTheWholeWindow) {
    TestHouse h;
    h.put(2, 6, oVault);
    Robbery r(h);
    r.keys("R");
    r.frames(60);
    int clear = 0;
    for (int c = 0; c < 676; c++) clear += r.shroud.getVisibleMap()[c] < 255;
    EXPECT_GT(clear, 300);
    r.keys("R");
    ASSERT_EQ(1, r.sim.getSuccess());
    uint8_t canvas[64 * 64];
    r.shroud.stepFrame(1.0, canvas, nullptr);
    for (int c = 0; c < 676; c++) ASSERT_EQ(255, r.shroud.getVisibleMap()[c]);
    for (int t = 0; t < 169; t++) ASSERT_EQ(255, r.shroud.getPunchThroughMap()[t]);
}

// The canvases come from the maps as they stand after each frame's easing,
// also on the frames where a settled shroud is not rendered again.
TEST(RobberyShroud, CanvasesFollowTheMapsThroughSettlingAndMoves) {
    TestHouse h;
    h.put(6, 6, "80:3").put(11, 11, oVault).put(8, 1, oBrick).put(8, 2, oBrick);
    Robbery r(h);
    uint8_t main[64 * 64], slip[64 * 64], want[64 * 64];
    int settledFrames = 0;
    for (const char *keys : {"R", "R", "U", "", "L"}) {
        r.keys(keys);
        uint8_t before[64 * 64];
        bool first = true;
        for (int f = 0; f < 80; f++) {
            r.shroud.stepFrame(1.0, main, slip);
            renderShroud(r.shroud.getVisibleMap(), r.shroud.getPunchThroughMap(), 2, 255, 10, want);
            ASSERT_EQ(0, memcmp(main, want, sizeof(want))) << keys << " frame " << f;
            renderShroud(r.shroud.getVisibleUnderSlipMap(), r.shroud.getPunchThroughMap(), 2, 0, 6,
                         want);
            ASSERT_EQ(0, memcmp(slip, want, sizeof(want))) << keys << " frame " << f;
            if (!first && memcmp(before, main, sizeof(main)) == 0) settledFrames++;
            memcpy(before, main, sizeof(main));
            first = false;
        }
    }
    // The walk both moved the shroud and let it settle.
    EXPECT_GT(settledFrames, 100);
    EXPECT_LT(settledFrames, 5 * 79);
}

TEST(RobberyShroud, FadesFollowTheView) {
    TestHouse h;
    h.put(6, 6, "80:3").put(11, 11, oVault).put(8, 1, oBrick).put(8, 2, oBrick).put(9, 2, oBrick);
    h.put(7, 2, oBrick).put(8, 3, oBrick);
    Robbery r(h);
    r.keys("R");
    r.frames(30);
    EXPECT_GT(r.shroud.getCellFade(h.at(3, 6)), 0.5f);
    EXPECT_GT(r.shroud.getMobileFade(h.at(6, 6)), 0.5f);
    EXPECT_NEAR(0.0f, r.shroud.getWorkingFade(h.at(8, 1)), 1e-6);  // walled in, unseen
}

// What walks takes its fade along; every other cell keeps its own.  The
// walls make the robber's view change as he goes, so a mover's fade differs
// from the one of the cell it enters.
TEST(RobberyShroud, FadesWalkWithTheDogAndTheFleeingSon) {
    TestHouse h;
    // The dog comes out from behind a wall, through its gap at (7, 2).
    h.put(10, 2, oDog).put(6, 9, oSon).put(11, 11, oVault);
    for (int y = 1; y < 12; y++) {
        if (y != 2) h.put(7, y, oBrick);
    }
    // The son's way out passes walls that cut the robber's view.
    h.put(3, 4, oBrick).put(3, 8, oBrick).put(5, 3, oBrick).put(5, 9, oBrick).put(2, 7, oBrick);
    Robbery r(h);
    int dogMoves = 0, sonMoves = 0, dogTelling = 0, sonTelling = 0;
    const char *walk = "RDUDUDUDUDUDUDUD";
    for (int k = 0; walk[k] != '\0'; k++) {
        // Uneven frames between the moves: the fades stand at many values.
        r.frames(1 + k % 4);
        std::vector<int> mobilesBefore, floorBefore;
        std::vector<float> mobileFades, floorFades;
        for (int i = 0; i < 169; i++) {
            mobilesBefore.push_back(r.sim.getMobileID(i));
            floorBefore.push_back(r.sim.getCellID(i));
            mobileFades.push_back(r.shroud.getMobileFade(i));
            floorFades.push_back(r.shroud.getCellFade(i));
        }
        const char keys[2] = {walk[k], '\0'};
        r.keys(keys);
        int dogFrom = -1, dogTo = -1, sonFrom = -1, sonTo = -1;
        for (int i = 0; i < 169; i++) {
            if (mobilesBefore[i] == oDog && r.sim.getMobileID(i) != oDog) dogFrom = i;
            if (mobilesBefore[i] != oDog && r.sim.getMobileID(i) == oDog) dogTo = i;
            if (floorBefore[i] == oSon && r.sim.getCellID(i) != oSon) sonFrom = i;
            if (floorBefore[i] != oSon && r.sim.getCellID(i) == oSon) sonTo = i;
        }
        for (int i = 0; i < 169; i++) {
            float wantMobile = i == dogTo ? mobileFades[dogFrom] : mobileFades[i];
            float wantFloor = i == sonTo ? floorFades[sonFrom] : floorFades[i];
            ASSERT_EQ(wantMobile, r.shroud.getMobileFade(i)) << k << " cell " << i;
            ASSERT_EQ(wantFloor, r.shroud.getCellFade(i)) << k << " cell " << i;
        }
        if (dogTo != -1) {
            dogMoves++;
            dogTelling += mobileFades[dogFrom] != mobileFades[dogTo];
        }
        if (sonTo != -1) {
            sonMoves++;
            sonTelling += floorFades[sonFrom] != floorFades[sonTo];
        }
    }
    EXPECT_GE(dogMoves, 2);
    EXPECT_GE(sonMoves, 2);
    EXPECT_GE(dogTelling, 1);
    EXPECT_GE(sonTelling, 1);
}

TEST(RobberyShroud, ReplayPanningBackDropsTheEasedShroud) {
    TestHouse h(17);
    h.put(15, 8, oVault);
    RobberyReplay r(shippedRules());
    RobberyShroud shroud(&r);
    r.setMapListener(&shroud);
    r.setHouseMap(h.map().c_str());
    r.setMoveList("m137#m138#m139");
    r.takeStep();
    r.pressToggleVisibility();
    r.panKey(kKeyRight);
    r.panKey(kKeyUp);
    ASSERT_TRUE(r.isPanning());
    for (int f = 0; f < 20; f++) shroud.stepFrame(1.0, nullptr, nullptr);
    int clear = 0;
    for (int c = 0; c < 676; c++) clear += shroud.getVisibleMap()[c] < 255;
    EXPECT_GT(clear, 600);  // lifted: everything eases into view
    r.takeStep();
    EXPECT_FALSE(r.isPanning());
    for (int c = 0; c < 676; c++) ASSERT_EQ(255, shroud.getVisibleMap()[c]);
}

// A tape played to its end shows the house as it was left, the robber on
// the vault and all, until it is restarted; what the robber saw stays as
// it was (the replay is the live robbery, step by step).
TEST(RobberyShroud, TheEndOfATapeShowsTheHouseEvenOnTheVault) {
    TestHouse h;
    h.put(2, 6, oVault);
    RobberyReplay r(shippedRules());
    RobberyShroud shroud(&r);
    r.setMapListener(&shroud);
    r.setHouseMap(h.map().c_str());
    r.setMoveList("m79#m80");
    r.takeStep();
    EXPECT_FALSE(r.getTapeEnded());
    r.takeStep();
    ASSERT_EQ(1, r.getSuccess());
    EXPECT_TRUE(r.getTapeEnded());
    int seen = 0;
    for (int c = 0; c < 676; c++) seen += r.getTargetVisibleMap()[c];
    EXPECT_LT(seen, 676);
    // As the replay grid steps it at the end: nothing darkens, all shows.
    shroud.setDarkenOnVault(false);
    shroud.setRevealAll(true);
    shroud.setBlockFading(true);
    for (int f = 0; f < 20; f++) shroud.stepFrame(1.0, nullptr, nullptr);
    for (int c = 0; c < 676; c++) ASSERT_EQ(0, shroud.getVisibleMap()[c]) << c;
    for (int t = 0; t < 169; t++) ASSERT_EQ(255, shroud.getPunchThroughMap()[t]) << t;
    // The live robbery's grid keeps the darkening.
    shroud.setDarkenOnVault(true);
    shroud.setRevealAll(false);
    shroud.stepFrame(1.0, nullptr, nullptr);
    for (int c = 0; c < 676; c++) ASSERT_EQ(255, shroud.getVisibleMap()[c]) << c;

    r.pressRestart();
    EXPECT_FALSE(r.getTapeEnded());
}

}  // namespace
