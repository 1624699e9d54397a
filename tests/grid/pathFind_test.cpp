/*
 * Checks pathFind against hand-drawn grids with known routes and against random grids measured by
 * a separate breadth-first search. A drawing goes through parse into a Grid, run hands the Grid to
 * pathFind and copies the answer into a Result, and the tests compare Results. The random test
 * fills its Grid directly and asks bfsDistance for the expected step count. Parser, searches and
 * checks all rely on the same cell index, x + y * w.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "model/pathFind.h"

namespace {

// Grids are drawn top row first (largest y) so they read like the house.
struct Grid {
    int w = 0, h = 0;
    std::vector<char> blocked;  // index x + y * w
    GridPos start{}, goal{};
};

// The first row sets the width, so there must be at least one row and none may be shorter than the
// first. A drawing without S or G leaves that position at (0, 0).
Grid parse(const std::vector<std::string> &inRows) {
    Grid g;
    g.h = (int)inRows.size();
    g.w = (int)inRows[0].size();
    g.blocked.assign(g.w * g.h, 0);
    for (int r = 0; r < g.h; r++) {
        // Row 0 of the drawing is the highest y: with three rows, r = 0 becomes y = 2 and r = 2
        // becomes y = 0.
        int y = g.h - 1 - r;
        for (int x = 0; x < g.w; x++) {
            char c = inRows[r][x];
            g.blocked[x + y * g.w] = (c == '#' || c == 'B');
            if (c == 'S' || c == 'B') g.start = {x, y};
            if (c == 'G') g.goal = {x, y};
        }
    }
    return g;
}

struct Result {
    bool found;
    std::vector<std::pair<int, int>> path;
};

// Copies the map into a bool array for pathFind and the path into a vector, so callers need not
// free anything. The odd starting length of -7 shows whether a failed search wrote to its outputs.
Result run(const Grid &g) {
    bool *blocked = new bool[g.w * g.h];
    for (int i = 0; i < g.w * g.h; i++) blocked[i] = g.blocked[i];
    int length = -7;
    GridPos *path = nullptr;
    Result r;
    r.found = pathFind(g.h, g.w, blocked, g.start, g.goal, &length, &path);
    if (r.found) {
        for (int i = 0; i < length; i++) r.path.push_back({path[i].x, path[i].y});
    } else {
        EXPECT_EQ(length, -7) << "outputs must stay untouched on failure";
        EXPECT_EQ(path, nullptr);
    }
    // The path array is the caller's to free; after a failure it is still null, which delete[]
    // accepts.
    delete[] path;
    delete[] blocked;
    return r;
}

// Independent oracle: breadth-first distance, -1 when unreachable.
int bfsDistance(const Grid &g) {
    // The -1 marks a cell as unvisited and is also the answer for a goal the search never reached,
    // which includes a blocked goal.
    std::vector<int> dist(g.w * g.h, -1);
    std::deque<GridPos> q{g.start};
    dist[g.start.x + g.start.y * g.w] = 0;
    while (!q.empty()) {
        GridPos p = q.front();
        q.pop_front();
        const int dx[] = {0, 0, -1, 1}, dy[] = {-1, 1, 0, 0};
        for (int k = 0; k < 4; k++) {
            GridPos n{p.x + dx[k], p.y + dy[k]};
            if (n.x < 0 || n.y < 0 || n.x >= g.w || n.y >= g.h) continue;
            int i = n.x + n.y * g.w;
            if (g.blocked[i] || dist[i] != -1) continue;
            dist[i] = dist[p.x + p.y * g.w] + 1;
            q.push_back(n);
        }
    }
    return dist[g.goal.x + g.goal.y * g.w];
}

}  // namespace

TEST(PathFind, FixedCases) {
    using P = std::vector<std::pair<int, int>>;
    struct Case {
        const char *name;
        std::vector<std::string> rows;
        bool found;
        P path;
    } cases[] = {
        {"corridor", {"S.G"}, true, {{0, 0}, {1, 0}, {2, 0}}},
        // Equal routes round the pillar: the southern one (y - 1 first) wins.
        {"tie goes south", {"...", "S#G", "..."}, true, {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}}},
        {"enclosed goal", {".#.", "S#G", ".#."}, false, {}},
        {"goal walled in on all sides", {"..#..", ".#G#.", "S.#.."}, false, {}},
        // The start cell is never tested against the blocked map.
        {"blocked start", {"B.G"}, true, {{0, 0}, {1, 0}, {2, 0}}},
        {"detour",
         {"....", ".##.", "S#G."},
         true,
         {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {3, 0}, {2, 0}}},
    };
    for (const Case &c : cases) {
        Result r = run(parse(c.rows));
        EXPECT_EQ(r.found, c.found) << c.name;
        EXPECT_EQ(r.path, c.path) << c.name;
    }
}

// Success alone does not promise an array: here the result is true with length 0 and a null path.
// Calling pathFind directly keeps the raw pointer visible, which run would hide.
TEST(PathFind, StartEqualsGoalHasNoPath) {
    bool blocked[1] = {false};
    int length = -1;
    GridPos *path = nullptr;
    EXPECT_TRUE(pathFind(1, 1, blocked, {0, 0}, {0, 0}, &length, &path));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(path, nullptr);
}

TEST(PathFind, BlockedGoalIsNeverEntered) {
    Grid g = parse({"S.G"});
    // Index 2 is the goal, (2, 0). It is blocked after parsing because the drawing has no letter
    // for a blocked goal.
    g.blocked[2] = 1;
    EXPECT_FALSE(run(g).found);
}

// Over many random grids the path is as short as breadth-first search says,
// steps one cell at a time, avoids blocked cells and is the same every run.
TEST(PathFind, AgreesWithBreadthFirstSearch) {
    // The fixed seed gives the same grids on each run, so a reported trial number can be
    // reproduced.
    std::mt19937 random(1234);
    for (int trial = 0; trial < 400; trial++) {
        Grid g;
        g.w = 2 + (int)(random() % 20);
        g.h = 2 + (int)(random() % 20);
        g.blocked.resize(g.w * g.h);
        for (char &b : g.blocked) b = (random() % 100) < 30;
        g.start = {(int)(random() % g.w), (int)(random() % g.h)};
        g.goal = {(int)(random() % g.w), (int)(random() % g.h)};
        // With start on goal the path length is 0, not distance + 1, so the size check below would
        // not hold.
        if (g.start.x == g.goal.x && g.start.y == g.goal.y) continue;
        g.blocked[g.start.x + g.start.y * g.w] = 0;

        int expected = bfsDistance(g);
        Result r = run(g);
        ASSERT_EQ(r.found, expected != -1) << "trial " << trial;
        if (!r.found) continue;
        // The path counts cells and the search counts steps: "S.G" is 2 steps but 3 cells.
        ASSERT_EQ((int)r.path.size(), expected + 1) << "trial " << trial;
        EXPECT_EQ(r.path.front(), std::make_pair(g.start.x, g.start.y));
        EXPECT_EQ(r.path.back(), std::make_pair(g.goal.x, g.goal.y));
        for (size_t i = 1; i < r.path.size(); i++) {
            // A sum of exactly 1 rules out diagonal steps, jumps and repeated cells.
            int step = abs(r.path[i].first - r.path[i - 1].first) +
                       abs(r.path[i].second - r.path[i - 1].second);
            ASSERT_EQ(step, 1);
            ASSERT_FALSE(g.blocked[r.path[i].first + r.path[i].second * g.w]);
        }
        EXPECT_EQ(run(g).path, r.path) << "deterministic";
    }
}
