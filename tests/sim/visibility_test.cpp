// Line of sight, floods and shroud over hand-drawn 13 x 13 windows.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>

#include "sim/robberyVisibility.h"

namespace {

// Rows are given top (row 12) first: '#' wall, 'w' thin-shroud window,
// 'p' a living pet, 'R' the robber, anything else open floor.
VisibilityInput drawWindow(const char *const inRows[13]) {
    VisibilityInput in;
    memset(&in, 0, sizeof(in));
    for (int line = 0; line < 13; line++) {
        int row = 12 - line;
        for (int col = 0; col < 13; col++) {
            char c = inRows[line][col];
            int t = col + row * 13;
            in.visionBlocking[t] = c == '#' || c == 'w';
            in.thinShroud[t] = c == 'w';
            in.punchable[t] = c == 'p';
            if (c == 'R') {
                in.robberCol = col;
                in.robberRow = row;
            }
        }
    }
    return in;
}

bool seen(const VisibilityResult &inR, int inCol, int inRow) {
    return inR.tileVisible[inCol + inRow * 13];
}

// Top vis row of a tile after the final one-row move (it shows the tile's
// own lower half as computed): some of it is clear.
bool upperHalfClear(const VisibilityResult &inR, int inCol, int inRow) {
    int v = 25 - (2 * inRow + 1);
    return inR.targetVisible[2 * inCol + v * 26] || inR.targetVisible[2 * inCol + 1 + v * 26];
}

TEST(LineOfSight, OpenRoomSeesEverything) {
    const char *rows[13] = {".............", ".............", ".............", ".............",
                            ".............", ".............", "......R......", ".............",
                            ".............", ".............", ".............", ".............",
                            "............."};
    VisibilityResult r;
    computeRobberVisibility(drawWindow(rows), &r);
    for (int t = 0; t < 169; t++) {
        EXPECT_TRUE(r.tileVisible[t]) << t;
    }
    int visibleCells = 0;
    for (int c = 0; c < 676; c++) {
        visibleCells += r.targetVisible[c];
        EXPECT_TRUE(r.targetUnderSlip[c]);
    }
    EXPECT_GT(visibleCells, 600);
}

TEST(LineOfSight, WallsAreSeenButKeepTheirShroudUnlessThin) {
    const char *rows[13] = {".............", ".............", ".............", ".............",
                            ".............", "...###w###...", "......R......", ".............",
                            ".............", ".............", ".............", ".............",
                            "............."};
    VisibilityResult r;
    computeRobberVisibility(drawWindow(rows), &r);
    EXPECT_TRUE(seen(r, 5, 7));  // a wall tile itself
    EXPECT_TRUE(seen(r, 7, 7));
    EXPECT_TRUE(seen(r, 6, 7));  // the window
    EXPECT_FALSE(upperHalfClear(r, 5, 7));
    EXPECT_FALSE(upperHalfClear(r, 7, 7));
    EXPECT_TRUE(upperHalfClear(r, 6, 7));
    // Behind the wall: nothing.
    for (int col = 3; col <= 9; col++) {
        EXPECT_FALSE(seen(r, col, 9)) << col;
    }
}

TEST(LineOfSight, RobberBetweenWallsSeesTheWallFacesBesideHim) {
    const char *rows[13] = {".............", ".............", ".............", ".............",
                            ".............", ".....#.#.....", ".....#R#.....", ".....#.#.....",
                            ".............", ".............", ".............", ".............",
                            "............."};
    VisibilityResult r;
    computeRobberVisibility(drawWindow(rows), &r);
    EXPECT_TRUE(upperHalfClear(r, 5, 6));
    EXPECT_TRUE(upperHalfClear(r, 7, 6));
    // Two tiles away the same wall keeps its shroud.
    const char *far[13] = {".............", ".............", ".............", ".............",
                           ".............", ".............", "....#.R.#....", ".............",
                           ".............", ".............", ".............", ".............",
                           "............."};
    computeRobberVisibility(drawWindow(far), &r);
    EXPECT_FALSE(upperHalfClear(r, 4, 6));
}

TEST(LineOfSight, CornerGapDoesNotLeak) {
    // Walls at (6,7) and (7,8) touch only at a corner; the robber at (5,9)
    // looks south-east through the gap towards (8,6).
    const char *rows[13] = {".............", ".............", ".............", "....#########",
                            ".....R.......", ".......#.....", "......#......", "#######......",
                            ".............", ".............", ".............", ".............",
                            "............."};
    VisibilityInput in = drawWindow(rows);
    VisibilityResult r;
    computeRobberVisibility(in, &r);
    EXPECT_FALSE(seen(r, 8, 6));
    EXPECT_FALSE(seen(r, 9, 5));
    // Remove one of the two walls and the view opens.
    in.visionBlocking[7 + 7 * 13] = false;
    computeRobberVisibility(in, &r);
    EXPECT_TRUE(seen(r, 8, 6));
}

TEST(LineOfSight, SeenTilesAreAlwaysConnectedToTheRobber) {
    // Property over random houses: every seen open tile is reachable from
    // the robber through seen open tiles.
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 400; trial++) {
        VisibilityInput in;
        memset(&in, 0, sizeof(in));
        for (int t = 0; t < 169; t++) {
            in.visionBlocking[t] = (rng() % 100) < 35;
        }
        in.robberCol = rng() % 13;
        in.robberRow = rng() % 13;
        in.visionBlocking[in.robberCol + in.robberRow * 13] = false;
        VisibilityResult r;
        computeRobberVisibility(in, &r);
        bool reach[169] = {false};
        int stack[169 * 4], top = 0;
        int start = in.robberCol + in.robberRow * 13;
        reach[start] = true;
        stack[top++] = start;
        while (top > 0) {
            int t = stack[--top];
            int c = t % 13, w = t / 13;
            int nc[4] = {c - 1, c + 1, c, c}, nr[4] = {w, w, w - 1, w + 1};
            for (int k = 0; k < 4; k++) {
                if (nc[k] < 0 || nc[k] > 12 || nr[k] < 0 || nr[k] > 12) continue;
                int n = nc[k] + nr[k] * 13;
                if (!reach[n] && r.tileVisible[n] && !in.visionBlocking[n]) {
                    reach[n] = true;
                    stack[top++] = n;
                }
            }
        }
        EXPECT_TRUE(r.tileVisible[start]);
        for (int t = 0; t < 169; t++) {
            if (!r.tileVisible[t]) continue;
            if (!in.visionBlocking[t]) {
                EXPECT_TRUE(reach[t]) << "trial " << trial << " tile " << t;
            }
        }
    }
}

TEST(LineOfSight, TileSeenOnlyThroughAnUnconnectedGapIsDropped) {
    // A thick wall with one diagonal slit: rays from the robber slip
    // through at a shallow angle, but the open tiles between are hidden.
    const char *rows[13] = {".............", ".............", ".............", ".............",
                            "#############", "############.", "#.###########", "R............",
                            ".............", ".............", ".............", ".............",
                            "............."};
    VisibilityInput in = drawWindow(rows);
    VisibilityResult r;
    computeRobberVisibility(in, &r);
    // The lone open tile in the wall at (1,6) is next to the robber's row
    // through (1,5); the pocket beyond the wall is not connected.
    for (int col = 0; col < 13; col++) {
        for (int row = 9; row < 13; row++) {
            EXPECT_FALSE(seen(r, col, row)) << col << "," << row;
        }
    }
}

TEST(LineOfSight, LivingPetsPunchThroughTheShroud) {
    const char *rows[13] = {".............", ".............", ".............", ".............",
                            ".............", ".............", "......R..p...", ".............",
                            ".............", "#############", "......p......", ".............",
                            "............."};
    VisibilityInput in = drawWindow(rows);
    VisibilityResult r;
    computeRobberVisibility(in, &r);
    EXPECT_TRUE(r.targetPunchThrough[9 + 6 * 13]);
    EXPECT_FALSE(r.targetPunchThrough[6 + 2 * 13]);  // behind the wall, unseen
    // A dead pet is not punchable; the caller passes that through.
    in.punchable[9 + 6 * 13] = false;
    computeRobberVisibility(in, &r);
    EXPECT_FALSE(r.targetPunchThrough[9 + 6 * 13]);
}

TEST(Shroud, EasesTowardsTargetAndDarkensOnTheVault) {
    uint8_t shown[676];
    bool target[676];
    uint8_t punch[169];
    uint8_t canvas[64 * 64];
    memset(shown, 255, sizeof(shown));
    memset(target, 0, sizeof(target));
    memset(punch, 255, sizeof(punch));
    target[0] = true;
    easeAndRenderShroud(shown, target, punch, false, 2, 255, 20, 5, 10, 1.0, canvas);
    EXPECT_EQ(235, shown[0]);
    EXPECT_EQ(255, shown[1]);
    shown[1] = 100;
    easeAndRenderShroud(shown, target, punch, false, 2, 255, 20, 5, 10, 2.0, canvas);
    EXPECT_EQ(195, shown[0]);  // 30 fps: twice the step
    EXPECT_EQ(110, shown[1]);
    // Outside the window the canvas is cleared, inside it is dark.
    EXPECT_EQ(0, canvas[0]);
    EXPECT_EQ(0, canvas[4 * 64 + 30]);
    EXPECT_EQ(255, canvas[32 * 64 + 32]);
    // On the vault everything goes dark at once.
    memset(target, 1, sizeof(target));
    easeAndRenderShroud(shown, target, punch, true, 2, 255, 20, 5, 10, 1.0, canvas);
    for (int c = 0; c < 676; c++) {
        ASSERT_EQ(255, shown[c]);
    }
}

TEST(Shroud, PunchThroughClearsATileBlockAndEases) {
    uint8_t shown[676];
    bool target[676];
    uint8_t punch[169];
    bool punchTarget[169];
    uint8_t canvas[64 * 64];
    memset(shown, 255, sizeof(shown));
    memset(target, 0, sizeof(target));
    memset(punch, 255, sizeof(punch));
    memset(punchTarget, 0, sizeof(punchTarget));
    punchTarget[6 + 6 * 13] = true;
    easePunchThrough(punch, punchTarget, false, 1.0);
    EXPECT_EQ(235, punch[6 + 6 * 13]);
    EXPECT_EQ(255, punch[0]);
    punch[6 + 6 * 13] = 0;
    easeAndRenderShroud(shown, target, punch, false, 2, 255, 20, 5, 10, 1.0, canvas);
    // Centre tile (6,6): canvas block at x 6 + 24 .. 6 + 27, rows likewise.
    int centre = (6 + 25) * 64 + (6 + 25);
    // Seven blur rounds after the punch soften the 4 x 4 hole, but it stays
    // well below the surrounding darkness.
    EXPECT_LT(canvas[centre], 170);
    EXPECT_EQ(255, canvas[(6 + 4) * 64 + 6 + 4]);  // far corner stays dark
    punchTarget[6 + 6 * 13] = false;
    easePunchThrough(punch, punchTarget, false, 1.0);
    EXPECT_EQ(5, punch[6 + 6 * 13]);
    easePunchThrough(punch, punchTarget, true, 1.0);
    EXPECT_EQ(255, punch[6 + 6 * 13]);
}

}  // namespace

namespace {

TEST(LineOfSight, RayMasksMatchWalkingTheRays) {
    // The precomputed masks must answer exactly as walking each ray does,
    // for every robber tile, over random blocking maps.
    std::mt19937 rng(99);
    for (int trial = 0; trial < 12; trial++) {
        bool blocking[169];
        for (int t = 0; t < 169; t++) blocking[t] = (rng() % 100) < 30;
        for (int robber = 0; robber < 169; robber++) {
            int rc = robber % 13, rr = robber / 13;
            const RayTileMask *masks = getRayTileMasks(rc, rr);
            for (int c = 0; c < 676; c++) {
                bool byMask = false;
                for (int t = 0; t < 169; t++) {
                    if (blocking[t] && ((masks[c].bits[t >> 6] >> (t & 63)) & 1)) byMask = true;
                }
                ASSERT_EQ(rayBlockedBySteps(blocking, rc, rr, c % 26, c / 26), byMask)
                    << "robber " << robber << " cell " << c;
            }
        }
    }
}

}  // namespace

namespace {

TEST(LineOfSight, FastAndPlainVersionsAgree) {
    std::mt19937 rng(4242);
    for (int trial = 0; trial < 4000; trial++) {
        VisibilityInput in;
        memset(&in, 0, sizeof(in));
        int density = rng() % 60;
        for (int t = 0; t < 169; t++) {
            in.visionBlocking[t] = (int)(rng() % 100) < density;
            in.thinShroud[t] = in.visionBlocking[t] && rng() % 4 == 0;
            in.punchable[t] = rng() % 7 == 0;
        }
        in.robberCol = rng() % 13;
        in.robberRow = rng() % 13;
        if (rng() % 3) in.visionBlocking[in.robberCol + in.robberRow * 13] = false;
        VisibilityResult fast, plain;
        computeRobberVisibility(in, &fast);
        computeRobberVisibilityPlain(in, &plain);
        ASSERT_EQ(0, memcmp(fast.tileVisible, plain.tileVisible, sizeof(fast.tileVisible)))
            << trial;
        ASSERT_EQ(0, memcmp(fast.targetVisible, plain.targetVisible, sizeof(fast.targetVisible)))
            << trial;
        ASSERT_EQ(0,
                  memcmp(fast.targetUnderSlip, plain.targetUnderSlip, sizeof(fast.targetUnderSlip)))
            << trial;
        ASSERT_EQ(0, memcmp(fast.targetPunchThrough, plain.targetPunchThrough,
                            sizeof(fast.targetPunchThrough)))
            << trial;
    }
}

}  // namespace
