/*
 * Works out what the robber sees in a square window of tiles, each split into four vis cells, and
 * eases and draws the shroud that covers the rest. Both visibility functions start from
 * sightRaysAndTiles and then go through the same numbered steps, one cell by cell and the other on
 * rows held as bit masks, so a change to a step belongs in both. The easing functions move the
 * caller's byte maps towards boolean targets, a little per call, and renderShroud turns those
 * bytes into a blurred canvas. Tile rows count upwards but vis rows downwards, so conversions
 * between them flip the row.
 */
#include "sim/robberyVisibility.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "ostrakit/graphics/filters/FastBoxBlurFilter.h"

static inline int tileIndex(int inCol, int inRow) { return inCol + inRow * kVisTiles; }
static inline int visIndex(int inU, int inV) { return inU + inV * kVisCells; }
// Tile of a vis cell given in storage coordinates (v downwards).
static inline int tileOfVis(int inU, int inV) {
    // With 26 vis rows, u = 5 and v = 3 give column 2 and row (25 - 3) / 2 = 11.
    return tileIndex(inU / 2, (kVisCells - 1 - inV) / 2);
}

// Integer square root, truncated.
static long long isqrtLL(long long inValue) {
    if (inValue <= 0) {
        return 0;
    }
    long long r = (long long)sqrt((double)inValue);
    // The floating-point root is only a first guess; these two loops correct it to the exact
    // integer, so its rounding cannot change the number of ray steps.
    while (r * r > inValue) {
        r--;
    }
    while ((r + 1) * (r + 1) <= inValue) {
        r++;
    }
    return r;
}

bool rayBlockedBySteps(const bool *inBlocking, int inRobberCol, int inRobberRow, int inU, int inV) {
    // A tile is 2520 units wide and a vis cell 1260. The eye therefore sits at the centre of its
    // tile and the target at the centre of its cell, both in whole numbers.
    const long long eyeX = (2 * inRobberCol + 1) * 1260LL, eyeY = (2 * inRobberRow + 1) * 1260LL;
    int y = kVisCells - 1 - inV;
    long long tx = 630 + 1260LL * inU, ty = 630 + 1260LL * y;
    int tCol = inU / 2, tRow = y / 2;
    long long dX = tx - eyeX, dY = ty - eyeY;
    long long dist = isqrtLL(dX * dX + dY * dY);
    // Roughly one sample per 356 units. The four cells of the robber's own tile lie 890 units
    // away, so n is 2 and the loop is not entered; an n below 3 never reaches the divisions by n.
    long long n = dist / 356;
    int excused = 0;
    for (long long s = 1; s < n - 1; s++) {
        long long sx = eyeX + dX * s / n;
        long long sy = eyeY + dY * s / n;
        int sCol = (int)(sx / 2520), sRow = (int)(sy / 2520);
        // The first two samples inside the target's own tile are excused, later ones are tested.
        // From tile (0, 0) to u = 5 in the bottom row, n is 16 and samples 11 to 14 fall in tile
        // (2, 0): 11 and 12 pass, 13 and 14 are hit if that tile blocks. For u = 4 no tested
        // sample gets that far, so the near half of a wall can be reached while its far half is
        // not.
        if (sCol == tCol && sRow == tRow && excused < 2) {
            excused++;
        } else if (sCol >= 0 && sCol < kVisTiles && sRow >= 0 && sRow < kVisTiles &&
                   inBlocking[tileIndex(sCol, sRow)]) {
            return true;
        }
    }
    return false;
}

// Which tiles a ray's steps test does not depend on the house, only on the
// robber's tile and the target vis cell: a ray is hit exactly when one of
// the tiles it tests blocks.  So the steps are walked once per (robber tile,
// vis cell) and kept as tile masks.
static void buildRayTileMasks(int inRobberCol, int inRobberRow, RayTileMask *outMasks) {
    const long long eyeX = (2 * inRobberCol + 1) * 1260LL, eyeY = (2 * inRobberRow + 1) * 1260LL;
    // This has to stay the same walk as in rayBlockedBySteps, down to the excused samples.
    // Excusing depends on geometry alone, which is why it can be settled before the house is
    // known.
    for (int v = 0; v < kVisCells; v++) {
        int y = kVisCells - 1 - v;
        for (int u = 0; u < kVisCells; u++) {
            RayTileMask &mask = outMasks[u + v * kVisCells];
            mask.bits[0] = mask.bits[1] = mask.bits[2] = 0;
            long long tx = 630 + 1260LL * u, ty = 630 + 1260LL * y;
            int tCol = u / 2, tRow = y / 2;
            long long dX = tx - eyeX, dY = ty - eyeY;
            long long dist = isqrtLL(dX * dX + dY * dY);
            long long n = dist / 356;
            int excused = 0;
            for (long long s = 1; s < n - 1; s++) {
                long long sx = eyeX + dX * s / n;
                long long sy = eyeY + dY * s / n;
                int sCol = (int)(sx / 2520), sRow = (int)(sy / 2520);
                if (sCol == tCol && sRow == tRow && excused < 2) {
                    excused++;
                } else if (sCol >= 0 && sCol < kVisTiles && sRow >= 0 && sRow < kVisTiles) {
                    int t = tileIndex(sCol, sRow);
                    // The 169 tiles are spread over three 64-bit words; tile 100 is bit 36 of word
                    // 1.
                    mask.bits[t >> 6] |= (uint64_t)1 << (t & 63);
                }
            }
        }
    }
}

// Returns the masks of one robber tile, one per vis cell in visIndex order. The tile is not
// checked here, so it must lie inside the window. The pointer stays valid because the table does
// not change once built, and the first call pays for walking all its rays.
const RayTileMask *getRayTileMasks(int inRobberCol, int inRobberRow) {
    // Built once for all 169 robber tiles (2.7 MB), thread-safe.
    static const std::vector<RayTileMask> sTable = [] {
        std::vector<RayTileMask> table((size_t)kNumVisTiles * kNumVisCells);
        for (int r = 0; r < kVisTiles; r++) {
            for (int c = 0; c < kVisTiles; c++) {
                buildRayTileMasks(c, r, &table[(size_t)tileIndex(c, r) * kNumVisCells]);
            }
        }
        return table;
    }();
    return &sTable[(size_t)tileIndex(inRobberCol, inRobberRow) * kNumVisCells];
}

// Steps shared by both versions: the blocking map with its corner leaks, the
// rays, and the tiles connected to the robber's.  False when the robber is
// outside the window.
struct SightWork {
    // The vision-blocking tiles plus the open tiles closed by corner leaks.
    bool blocking[kNumVisTiles];
    bool vis[kNumVisCells];
    // Wall cells that are to be shown although vis is false for them; they join the target in step
    // 9.
    bool queued[kNumVisCells];
    // Visible vis cells per tile, 0 to 4. Blocking tiles stay at 0 even when they are seen.
    int hitCount[kNumVisTiles];
    bool seen[kNumVisTiles];
};

// outWork is filled only when this returns true. It is computed in local arrays and copied out at
// the end.
static bool sightRaysAndTiles(const VisibilityInput &inInput, SightWork *outWork) {
    const int rX = inInput.robberCol, rY = inInput.robberRow;
    if (rX < 0 || rX >= kVisTiles || rY < 0 || rY >= kVisTiles) {
        return false;
    }
    const bool *vb = inInput.visionBlocking;
    // Tiles outside the window count as open, so a robber in column 0 is not between walls
    // sideways, whatever stands to the right.
    auto vbAt = [&](int inCol, int inRow) {
        return inCol >= 0 && inCol < kVisTiles && inRow >= 0 && inRow < kVisTiles &&
               vb[tileIndex(inCol, inRow)];
    };

    // 1. Between walls.
    bool betweenWalls =
        (vbAt(rX - 1, rY) && vbAt(rX + 1, rY)) || (vbAt(rX, rY - 1) && vbAt(rX, rY + 1));

    // 2. Blocking map; 3. corner leaks close the gap on the far side.
    bool blocking[kNumVisTiles];
    memcpy(blocking, vb, sizeof(blocking));
    // One leak at most for each of the 12 x 12 squares of four tiles, as the two cases exclude
    // each other.
    cornerLeak leaks[144];
    int numLeaks = 0;
    for (int y = 0; y < kVisTiles - 1; y++) {
        for (int x = 0; x < kVisTiles - 1; x++) {
            bool ll = vb[tileIndex(x, y)], lr = vb[tileIndex(x + 1, y)];
            bool ul = vb[tileIndex(x, y + 1)], ur = vb[tileIndex(x + 1, y + 1)];
            // Two walls that touch only at a corner, with both other tiles open, would let rays
            // slip between them. The pair a and b are the two open tiles, a being the left one.
            // Leaks are looked up in vb rather than blocking, so closing one does not create
            // another.
            if (ll && ur && !ul && !lr) {
                leaks[numLeaks++] = {{x, y + 1}, {x + 1, y}, 1};
            } else if (ul && lr && !ll && !ur) {
                leaks[numLeaks++] = {{x, y}, {x + 1, y + 1}, 2};
            }
        }
    }
    for (int i = 0; i < numLeaks; i++) {
        const cornerLeak &l = leaks[i];
        if (l.caseType == 1) {
            // With walls at (4, 4) and (5, 5), a is (4, 5) and b is (5, 4): a robber at (2, 7) is
            // on a's side, so b is closed. A robber on neither side closes nothing, and the
            // robber's own tile cannot be the one closed.
            if (rX <= l.a.x && rY >= l.a.y) {
                blocking[tileIndex(l.b.x, l.b.y)] = true;
            } else if (rX >= l.b.x && rY <= l.b.y) {
                blocking[tileIndex(l.a.x, l.a.y)] = true;
            }
        } else {
            if (rX <= l.a.x && rY <= l.a.y) {
                blocking[tileIndex(l.b.x, l.b.y)] = true;
            } else if (rX >= l.b.x && rY >= l.b.y) {
                blocking[tileIndex(l.a.x, l.a.y)] = true;
            }
        }
    }

    // 4. Rays from the eye to the centre of every vis cell.
    bool vis[kNumVisCells];
    bool queued[kNumVisCells];
    int hitCount[kNumVisTiles];
    bool seen[kNumVisTiles];
    memset(vis, 0, sizeof(vis));
    memset(queued, 0, sizeof(queued));
    memset(hitCount, 0, sizeof(hitCount));
    memset(seen, 0, sizeof(seen));
    uint64_t blockingBits[3] = {0, 0, 0};
    for (int t = 0; t < kNumVisTiles; t++) {
        if (blocking[t]) {
            blockingBits[t >> 6] |= (uint64_t)1 << (t & 63);
        }
    }
    const RayTileMask *rays = getRayTileMasks(rX, rY);
    for (int v = 0; v < kVisCells; v++) {
        int y = kVisCells - 1 - v;
        for (int u = 0; u < kVisCells; u++) {
            const RayTileMask &ray = rays[u + v * kVisCells];
            // A ray is hit when any tile it tests is blocking, which three ANDs answer without
            // walking the steps again.
            if ((ray.bits[0] & blockingBits[0]) | (ray.bits[1] & blockingBits[1]) |
                (ray.bits[2] & blockingBits[2])) {
                continue;
            }
            int tCol = u / 2, tRow = y / 2;
            int vi = visIndex(u, v);
            int t = tileIndex(tCol, tRow);
            vis[vi] = true;
            hitCount[t]++;
            // A real wall reached by a ray counts as seen. An open tile that is merely closed by a
            // corner leak does not, which keeps the far side of the leak dark.
            if (!blocking[t] || vb[t]) {
                seen[t] = true;
            }
            // Cells of blocking tiles are taken back at once, so vis and hitCount describe open
            // ground only and later floods cannot run through walls.
            if (blocking[t]) {
                vis[vi] = false;
                hitCount[t]--;
                int dc = tCol - rX, dr = tRow - rY;
                bool near = dc >= -1 && dc <= 1 && dr >= -1 && dr <= 1;
                // Between two walls, the walls touching the robber's tile, diagonals included, are
                // queued for showing; elsewhere that takes a thinShroud tile.
                if (betweenWalls && vb[t] && near) {
                    queued[vi] = true;
                } else if (inInput.thinShroud[t]) {
                    queued[vi] = true;
                }
            }
        }
    }

    // 5. Tiles connected to the robber's through seen open tiles.
    bool reached[kNumVisTiles];
    memset(reached, 0, sizeof(reached));
    int stack[kNumVisTiles * 4 + 1];
    int top = 0;
    int start = tileIndex(rX, rY);
    reached[start] = true;
    stack[top++] = start;
    while (top > 0) {
        int t = stack[--top];
        int c = t % kVisTiles, r = t / kVisTiles;
        const int nc[4] = {c, c, c - 1, c + 1};
        const int nr[4] = {r - 1, r + 1, r, r};
        for (int k = 0; k < 4; k++) {
            if (nc[k] < 0 || nc[k] >= kVisTiles || nr[k] < 0 || nr[k] >= kVisTiles) {
                continue;
            }
            int n = tileIndex(nc[k], nr[k]);
            if (reached[n]) {
                continue;
            }
            // Marked before the push, so a tile enters the stack once at most. Walls are marked as
            // reached but not pushed: a wall beside connected ground is kept, while nothing
            // spreads beyond it.
            reached[n] = true;
            if (seen[n] && !blocking[n] && !vb[n]) {
                stack[top++] = n;
            }
        }
    }
    for (int t = 0; t < kNumVisTiles; t++) {
        // A seen tile without a side-by-side path to the robber, such as ground glimpsed only
        // across a diagonal, goes dark with its four cells. hitCount can stay as it is, since step
        // 6 lowers it only for cells that are still visible.
        if (seen[t] && !reached[t]) {
            seen[t] = false;
            int c = t % kVisTiles, r = t / kVisTiles;
            for (int du = 0; du < 2; du++) {
                for (int dv = 0; dv < 2; dv++) {
                    int u = 2 * c + du;
                    // The row flip again: tile row 2 covers the vis rows 21 and 20.
                    int v = kVisCells - 1 - (2 * r + dv);
                    vis[visIndex(u, v)] = false;
                }
            }
        }
    }

    memcpy(outWork->blocking, blocking, sizeof(blocking));
    memcpy(outWork->vis, vis, sizeof(vis));
    memcpy(outWork->queued, queued, sizeof(queued));
    memcpy(outWork->hitCount, hitCount, sizeof(hitCount));
    memcpy(outWork->seen, seen, sizeof(seen));
    return true;
}

// Does each step with plain loops over cells, which makes it the easier version to read beside
// computeRobberVisibility. A robber outside the window gives a result that is false throughout.
void computeRobberVisibilityPlain(const VisibilityInput &inInput, VisibilityResult *outResult) {
    VisibilityResult &out = *outResult;
    memset(&out, 0, sizeof(out));
    SightWork w;
    if (!sightRaysAndTiles(inInput, &w)) {
        return;
    }
    const int rX = inInput.robberCol, rY = inInput.robberRow;
    const bool *blocking = w.blocking;
    bool *vis = w.vis;
    const bool *queued = w.queued;
    int *hitCount = w.hitCount;
    bool *seen = w.seen;
    int top = 0;

    // 6. Vis cells connected to the robber's vis cell through visible ones.
    bool marked[kNumVisCells];
    memset(marked, 0, sizeof(marked));
    int visStack[kNumVisCells * 4 + 1];
    top = 0;
    // The lower left of the four cells in the robber's tile. It is marked without a look at vis,
    // so the flood starts even if that cell is dark.
    int visStart = visIndex(2 * rX, kVisCells - 1 - 2 * rY);
    marked[visStart] = true;
    visStack[top++] = visStart;
    while (top > 0) {
        int c = visStack[--top];
        int u = c % kVisCells, v = c / kVisCells;
        const int nu[4] = {u, u, u - 1, u + 1};
        const int nv[4] = {v + 1, v - 1, v, v};
        for (int k = 0; k < 4; k++) {
            if (nu[k] < 0 || nu[k] >= kVisCells || nv[k] < 0 || nv[k] >= kVisCells) {
                continue;
            }
            int n = visIndex(nu[k], nv[k]);
            // Visibility is tested before marking, so each cell is pushed once at most and the
            // stack cannot overflow.
            if (!marked[n] && vis[n]) {
                marked[n] = true;
                visStack[top++] = n;
            }
        }
    }
    for (int c = 0; c < kNumVisCells; c++) {
        if (vis[c] && !marked[c]) {
            vis[c] = false;
            int t = tileOfVis(c % kVisCells, c / kVisCells);
            // A tile stays seen while at least one of its cells is connected: with a count of 2 it
            // goes dark when the second one is lost. Walls have no visible cells and so are not
            // touched here.
            hitCount[t]--;
            if (seen[t] && hitCount[t] == 0) {
                seen[t] = false;
            }
        }
    }

    // 7. Notch filling into a copy.
    bool T[kNumVisCells];
    memcpy(T, vis, sizeof(T));
    // Tests read vis and fills go to T, so one filled notch cannot set off the next, and the scan
    // order does not matter.
    auto V = [&](int inU, int inV) { return vis[visIndex(inU, inV)]; };
    // The patterns reach from one cell before to three cells after, so with 26 cells the range 1
    // to 22 keeps them inside the grid.
    for (int v = 1; v <= 22; v++) {
        for (int u = 1; u <= 22; u++) {
            // A dark slit two cells tall, closed by three dark cells above and below. With u = 7
            // and v = 10, the cells 6 to 8 of rows 10 and 13 must be dark.
            if (!V(u - 1, v) && !V(u, v) && !V(u + 1, v) && !V(u - 1, v + 3) && !V(u, v + 3) &&
                !V(u + 1, v + 3)) {
                bool fill = true;
                for (int row = v + 1; row <= v + 2; row++) {
                    // Both middle cells must be dark with light on at least one side, which may
                    // differ between the two rows. In the example, cells (7, 11) and (7, 12) are
                    // then lit.
                    if (V(u, row) || !(V(u - 1, row) || V(u + 1, row))) {
                        fill = false;
                    }
                }
                if (fill) {
                    T[visIndex(u, v + 1)] = true;
                    T[visIndex(u, v + 2)] = true;
                }
            }
            // The same pattern turned on its side: columns u and u + 3 are dark, and the two cells
            // between them have light above or below.
            if (!V(u, v - 1) && !V(u, v) && !V(u, v + 1) && !V(u + 3, v - 1) && !V(u + 3, v) &&
                !V(u + 3, v + 1)) {
                bool fill = true;
                for (int col = u + 1; col <= u + 2; col++) {
                    if (V(col, v) || !(V(col, v - 1) || V(col, v + 1))) {
                        fill = false;
                    }
                }
                if (fill) {
                    T[visIndex(u + 1, v)] = true;
                    T[visIndex(u + 2, v)] = true;
                }
            }
        }
    }

    // 8. Under-slip target: widened three times (rows as bit masks).
    uint32_t slipRows[kVisCells];
    for (int v = 0; v < kVisCells; v++) {
        uint32_t bits = 0;
        for (int u = 0; u < kVisCells; u++) {
            // Taken from vis and not from T, so filled notches and queued walls do not widen the
            // under-slip.
            bits |= (uint32_t)vis[visIndex(u, v)] << u;
        }
        slipRows[v] = bits;
    }
    const uint32_t rowMask = (1u << kVisCells) - 1;
    for (int round = 0; round < 3; round++) {
        // Each round writes to a fresh copy, so light spreads exactly one cell per round in four
        // directions. After three rounds a cell is set if a visible one is within three such
        // steps, also around corners.
        uint32_t wider[kVisCells];
        for (int v = 0; v < kVisCells; v++) {
            uint32_t r = slipRows[v];
            uint32_t w = r | (r << 1) | (r >> 1);
            if (v > 0) w |= slipRows[v - 1];
            if (v < kVisCells - 1) w |= slipRows[v + 1];
            wider[v] = w & rowMask;
        }
        memcpy(slipRows, wider, sizeof(slipRows));
    }
    bool slip[kNumVisCells];
    for (int v = 0; v < kVisCells; v++) {
        for (int u = 0; u < kVisCells; u++) {
            slip[visIndex(u, v)] = (slipRows[v] >> u) & 1;
        }
    }

    // 9. Visible target, with the queued wall faces.
    bool target[kNumVisCells];
    for (int c = 0; c < kNumVisCells; c++) {
        // Queued wall cells join only now, so they took no part in the flood, the notches or the
        // under-slip.
        target[c] = T[c] || queued[c];
    }

    // 10. Half-cell shift on open ground.
    bool S[kNumVisCells];
    memcpy(S, target, sizeof(S));
    for (int v = 0; v < kVisCells; v++) {
        for (int u = 0; u < kVisCells; u++) {
            // Only dark cells on open ground act here, and they read target rather than S, so an
            // edge moves by one cell and no further.
            if (target[visIndex(u, v)] || blocking[tileOfVis(u, v)]) {
                continue;
            }
            // Light is pushed down one row at open edges, which cancels step 11 there. Lit rows 10
            // to 12 with open dark ground around become 11 to 13 and end at 10 to 12 again; with
            // dark walls around they stay put here and end at 9 to 11.
            if (v > 0 && target[visIndex(u, v - 1)]) {
                S[visIndex(u, v)] = true;
            }
            if (v < kVisCells - 1 && target[visIndex(u, v + 1)]) {
                S[visIndex(u, v + 1)] = false;
            }
        }
    }

    // 11. Both targets move up one vis row.
    for (int r = 0; r < kVisCells - 1; r++) {
        // Going from low to high r reads each row before it is overwritten. The last row has
        // nothing below it and keeps its value.
        memcpy(&S[r * kVisCells], &S[(r + 1) * kVisCells], sizeof(bool) * kVisCells);
        memcpy(&slip[r * kVisCells], &slip[(r + 1) * kVisCells], sizeof(bool) * kVisCells);
    }
    memcpy(out.targetVisible, S, sizeof(S));
    memcpy(out.targetUnderSlip, slip, sizeof(slip));

    // 12. Punch-through.
    for (int t = 0; t < kNumVisTiles; t++) {
        out.tileVisible[t] = seen[t];
        // Being punchable is not enough; a tile the robber does not see gets no punch-through.
        out.targetPunchThrough[t] = seen[t] && inInput.punchable[t];
    }
}

// Rows of vis cells as bit masks: bit u of row v.
static const uint32_t kRowMask = (1u << kVisCells) - 1;

// Every bit of inRow reachable from inSeed through set bits, sideways.
static inline uint32_t fillRow(uint32_t inSeed, uint32_t inRow) {
    // Spreads by doubling: jumps of 1, 2, 4, 8 and 16 places cover a whole row. A seed of binary
    // 0000010 in the row 0110111 gives 0000111, stopped by the gap at bit 3.
    uint32_t x = inSeed & inRow;
    uint32_t m = inRow;
    uint32_t l = x;
    l |= (l << 1) & m;
    // m now keeps only cells whose neighbour on the side of the seed is set as well, so the next,
    // longer jump cannot leap over a gap. Each narrowing below does this for twice the distance.
    m &= m << 1;
    l |= (l << 2) & m;
    m &= m << 2;
    l |= (l << 4) & m;
    m &= m << 4;
    l |= (l << 8) & m;
    m &= m << 8;
    l |= (l << 16) & m;
    // The narrowed mask served the upward direction only, so the downward one starts from the full
    // row.
    m = inRow;
    uint32_t r = x;
    r |= (r >> 1) & m;
    m &= m >> 1;
    r |= (r >> 2) & m;
    m &= m >> 2;
    r |= (r >> 4) & m;
    m &= m >> 4;
    r |= (r >> 8) & m;
    m &= m >> 8;
    r |= (r >> 16) & m;
    return l | r;
}

// Does the steps of computeRobberVisibilityPlain on whole rows at a time, each vis row fitting in
// one 32-bit word. Shifts can set bits past the last column, so results are trimmed with kRowMask
// or inner where that would matter.
void computeRobberVisibility(const VisibilityInput &inInput, VisibilityResult *outResult) {
    VisibilityResult &out = *outResult;
    memset(&out, 0, sizeof(out));
    SightWork w;
    if (!sightRaysAndTiles(inInput, &w)) {
        return;
    }
    const int rX = inInput.robberCol, rY = inInput.robberRow;

    uint32_t V[kVisCells], Q[kVisCells], B[kVisCells];
    for (int v = 0; v < kVisCells; v++) {
        uint32_t vis = 0, queued = 0, blocked = 0;
        int tileRow = (kVisCells - 1 - v) / 2;
        for (int u = 0; u < kVisCells; u++) {
            vis |= (uint32_t)w.vis[visIndex(u, v)] << u;
            queued |= (uint32_t)w.queued[visIndex(u, v)] << u;
            // Both cells of a tile get the tile's blocking flag, which puts B on the same grid as
            // V and Q.
            blocked |= (uint32_t)w.blocking[tileIndex(u / 2, tileRow)] << u;
        }
        V[v] = vis;
        Q[v] = queued;
        B[v] = blocked;
    }

    // 6. Vis cells connected to the robber's vis cell through visible ones.
    uint32_t M[kVisCells];
    memset(M, 0, sizeof(M));
    // The robber's own vis cell is marked even when it is not visible, and
    // its neighbours are reached from it.
    int startV = kVisCells - 1 - 2 * rY;
    const uint32_t startBit = 1u << (2 * rX);
    const uint32_t startReach = (startBit | (startBit << 1) | (startBit >> 1)) & kRowMask;
    M[startV] = startBit | fillRow(startReach, V[startV]);
    bool changed = true;
    // Sweeps down and then up until nothing changes, as a winding passage may need several rounds.
    // Bits are only ever added to M, so the loop ends.
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; pass++) {
            for (int k = 0; k < kVisCells; k++) {
                int v = pass == 0 ? k : kVisCells - 1 - k;
                uint32_t seed = M[v];
                if (v > 0) seed |= M[v - 1] & V[v];
                if (v < kVisCells - 1) seed |= M[v + 1] & V[v];
                if (v == startV) seed |= startReach;
                // startBit is put back by hand, because fillRow drops a seed that is not set in
                // the visible row.
                uint32_t grown = (v == startV ? startBit : 0) | fillRow(seed, V[v]);
                if (grown != M[v]) {
                    M[v] = grown;
                    changed = true;
                }
            }
        }
    }
    for (int v = 0; v < kVisCells; v++) {
        uint32_t lost = V[v] & ~M[v];
        V[v] &= M[v];
        // Visits just the cells that were cut off. The loop condition matters for __builtin_ctz,
        // whose result is undefined for 0, and the subtraction below clears the bit just handled.
        while (lost != 0) {
            int u = __builtin_ctz(lost);
            lost &= lost - 1;
            int t = tileOfVis(u, v);
            w.hitCount[t]--;
            if (w.seen[t] && w.hitCount[t] == 0) {
                w.seen[t] = false;
            }
        }
    }

    // 7. Notch filling into a copy.
    uint32_t T[kVisCells];
    memcpy(T, V, sizeof(T));
    const uint32_t inner = ((1u << 23) - 1) & ~1u;  // u = 1..22
    auto around = [&](uint32_t inRow) { return inRow | (inRow << 1) | (inRow >> 1); };
    // Set where a cell is dark and has light to its left or right, which is the test for a middle
    // cell of a slit.
    auto side = [&](uint32_t inRow) { return ~inRow & ((inRow << 1) | (inRow >> 1)); };
    for (int v = 1; v <= 22; v++) {
        // Bit u is set when the tall slit with its upper end at (u, v) passes all tests.
        // Everything is read from V while T takes the fills, as in the plain version.
        uint32_t down = ~around(V[v]) & ~around(V[v + 3]) & side(V[v + 1]) & side(V[v + 2]) & inner;
        T[v + 1] |= down;
        T[v + 2] |= down;
        // Columns that are dark in all three rows; they can serve as an end of a wide slit.
        uint32_t column = ~(V[v - 1] | V[v] | V[v + 1]);
        uint32_t gap = ~V[v] & (V[v - 1] | V[v + 1]);
        // Bit u stands for the left end: the right end is three bits higher and the two gap cells
        // one and two bits higher, so the shifts bring all four onto bit u. For u = 7 the cells 8
        // and 9 are lit.
        uint32_t across = column & (column >> 3) & (gap >> 1) & (gap >> 2) & inner;
        T[v] |= ((across << 1) | (across << 2)) & kRowMask;
    }

    // 8. Under-slip target: widened three times.
    uint32_t slip[kVisCells];
    // Starts from V, before the notch fills, as in the plain version.
    memcpy(slip, V, sizeof(slip));
    for (int round = 0; round < 3; round++) {
        uint32_t wider[kVisCells];
        for (int v = 0; v < kVisCells; v++) {
            uint32_t r = slip[v];
            uint32_t x = r | (r << 1) | (r >> 1);
            if (v > 0) x |= slip[v - 1];
            if (v < kVisCells - 1) x |= slip[v + 1];
            wider[v] = x & kRowMask;
        }
        memcpy(slip, wider, sizeof(slip));
    }

    // 9. Visible target, with the queued wall faces; 10. half-cell shift.
    uint32_t target[kVisCells], S[kVisCells];
    for (int v = 0; v < kVisCells; v++) {
        target[v] = (T[v] | Q[v]) & kRowMask;
    }
    memcpy(S, target, sizeof(S));
    for (int v = 0; v < kVisCells; v++) {
        // Dark cells on open ground, the only ones that may shift an edge.
        uint32_t open = ~target[v] & ~B[v] & kRowMask;
        if (v > 0) S[v] |= open & target[v - 1];
        // This clears bits that are lit in target, while the line above sets bits that are dark in
        // it, so neither undoes the other as v advances.
        if (v < kVisCells - 1) S[v + 1] &= ~(open & target[v + 1]);
    }

    // 11. Both targets move up one vis row.
    for (int r = 0; r < kVisCells - 1; r++) {
        // Rows are read before they are overwritten, and the last row keeps its value.
        S[r] = S[r + 1];
        slip[r] = slip[r + 1];
    }
    for (int v = 0; v < kVisCells; v++) {
        for (int u = 0; u < kVisCells; u++) {
            out.targetVisible[visIndex(u, v)] = (S[v] >> u) & 1;
            out.targetUnderSlip[visIndex(u, v)] = (slip[v] >> u) & 1;
        }
    }

    // 12. Punch-through.
    for (int t = 0; t < kNumVisTiles; t++) {
        out.tileVisible[t] = w.seen[t];
        out.targetPunchThrough[t] = w.seen[t] && inInput.punchable[t];
    }
}
// Moves each tile's value towards 0 where punch-through is wanted and towards 255 elsewhere. At a
// factor of 1, going from 255 to 0 takes 13 calls and coming back takes 51. On the vault every
// tile is set to 255 at once.
void easePunchThrough(uint8_t *ioPunchThrough, const bool *inTarget, bool inRobberOnVault,
                      double inFrameRateFactor) {
    int down = (int)lrint(20 * inFrameRateFactor);
    int up = (int)lrint(5 * inFrameRateFactor);
    for (int t = 0; t < kNumVisTiles; t++) {
        // An int, so that 10 - 20 can be clamped to 0 where a uint8_t would wrap round to 246.
        int value = ioPunchThrough[t];
        if (inRobberOnVault) {
            value = 255;
        } else if (inTarget[t] && value != 0) {
            value -= down;
            if (value < 0) value = 0;
        } else if (!inTarget[t] && value != 255) {
            value += up;
            if (value > 255) value = 255;
        }
        ioPunchThrough[t] = (uint8_t)value;
    }
}

// ioVisibleMap carries the easing from one call to the next, while the canvas is drawn afresh each
// time. Easing comes first, so the canvas shows this call's values.
void easeAndRenderShroud(uint8_t *ioVisibleMap, const bool *inTargetVisibleMap,
                         const uint8_t *inPunchThrough, bool inRobberOnVault, int inBlowUpFactor,
                         uint8_t inBorderFill, int inChangeRateReveal, int inChangeRateHide,
                         int inNumBlurRounds, double inFrameRateFactor,
                         uint8_t outCanvas[kShroudCanvas * kShroudCanvas]) {
    easeShroud(ioVisibleMap, inTargetVisibleMap, inRobberOnVault, inChangeRateReveal,
               inChangeRateHide, inFrameRateFactor);
    renderShroud(ioVisibleMap, inPunchThrough, inBlowUpFactor, inBorderFill, inNumBlurRounds,
                 outCanvas);
}

void easeShroud(uint8_t *ioVisibleMap, const bool *inTargetVisibleMap, bool inRobberOnVault,
                int inChangeRateReveal, int inChangeRateHide, double inFrameRateFactor) {
    // Rates are per call at a factor of 1 and are rounded to whole steps. A longer frame, with a
    // factor of 2, turns a rate of 15 into 30.
    int reveal = (int)lrint(inChangeRateReveal * inFrameRateFactor);
    int hide = (int)lrint(inChangeRateHide * inFrameRateFactor);
    for (int c = 0; c < kNumVisCells; c++) {
        int value = ioVisibleMap[c];
        if (inRobberOnVault) {
            value = 255;
        } else if (inTargetVisibleMap[c] && value != 0) {
            // 0 is a fully revealed cell and 255 a fully hidden one. The clamps let any rate end
            // exactly on these values, where the cell then rests.
            value -= reveal;
            if (value < 0) value = 0;
        } else if (!inTargetVisibleMap[c] && value != 255) {
            value += hide;
            if (value > 255) value = 255;
        }
        ioVisibleMap[c] = (uint8_t)value;
    }
}

void renderShroud(const uint8_t *inVisibleMap, const uint8_t *inPunchThrough, int inBlowUpFactor,
                  uint8_t inBorderFill, int inNumBlurRounds,
                  uint8_t outCanvas[kShroudCanvas * kShroudCanvas]) {
    // Factors other than 1 and 2 are treated as 2. The 26 cells then take 26 or 52 pixels a side,
    // centred on the canvas.
    if (inBlowUpFactor < 1 || inBlowUpFactor > 2) {
        inBlowUpFactor = 2;
    }
    const int W = kShroudCanvas;
    const int content = kVisCells * inBlowUpFactor;
    const int border = (W - content) / 2;
    memset(outCanvas, inBorderFill, W * W);
    for (int v = 0; v < kVisCells; v++) {
        for (int u = 0; u < kVisCells; u++) {
            uint8_t value = inVisibleMap[visIndex(u, v)];
            for (int by = 0; by < inBlowUpFactor; by++) {
                uint8_t *row = &outCanvas[(border + v * inBlowUpFactor + by) * W + border +
                                          u * inBlowUpFactor];
                memset(row, value, inBlowUpFactor);
            }
        }
    }

    // Every canvas pixel but the outermost ring.
    static const std::vector<int> sInterior = [] {
        std::vector<int> v;
        // Every listed pixel has all eight of its neighbours on the canvas. The ring itself is not
        // handed to the blur.
        for (int y = 1; y < kShroudCanvas - 1; y++) {
            for (int x = 1; x < kShroudCanvas - 1; x++) {
                v.push_back(x + y * kShroudCanvas);
            }
        }
        return v;
    }();
    // Must equal the length of sInterior, since the filter gets a bare pointer and this count.
    const int numInterior = (W - 2) * (W - 2);
    FastBoxBlurFilter blur;
    // The blur is split around the punch-through: 8 rounds become 2 before and 6 after, and 5 or
    // fewer all run after it.
    int firstRounds = inNumBlurRounds / 2 - 2;
    if (firstRounds < 0) firstRounds = 0;
    for (int i = 0; i < firstRounds; i++) {
        blur.applySubRegion(outCanvas, sInterior.data(), numInterior, W, W);
    }

    const int block = 2 * inBlowUpFactor;
    for (int t = 0; t < kNumVisTiles; t++) {
        uint8_t bound = inPunchThrough[t];
        // A bound of 255 could not lower any pixel, so the tile is skipped.
        if (bound >= 255) {
            continue;
        }
        int col = t % kVisTiles, row = t / kVisTiles;
        int x0 = border + col * block;
        // Tile rows count upwards and canvas rows downwards, so the highest tile row begins right
        // at the border.
        int y0 = border + (kVisTiles - 1 - row) * block;
        for (int y = y0; y < y0 + block; y++) {
            for (int x = x0; x < x0 + block; x++) {
                // The bound is a ceiling: darker pixels come down to it, and pixels already below
                // it keep their value.
                if (outCanvas[y * W + x] > bound) {
                    outCanvas[y * W + x] = bound;
                }
            }
        }
    }

    // The remaining rounds bring the total to inNumBlurRounds and soften the hard edges that the
    // capped tiles have left.
    for (int i = firstRounds; i < inNumBlurRounds; i++) {
        blur.applySubRegion(outCanvas, sInterior.data(), numInterior, W, W);
    }

    // The outer five pixels on every side end at 0, whatever inBorderFill and the blur put there,
    // so this has to come last.
    for (int y = 0; y < W; y++) {
        for (int x = 0; x < W; x++) {
            if (x <= 4 || x >= W - 5 || y <= 4 || y >= W - 5) {
                outCanvas[y * W + x] = 0;
            }
        }
    }
}
