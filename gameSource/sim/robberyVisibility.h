// What the robber sees of the 13 x 13 window, and the shroud drawn over the
// rest.  Tiles are indexed col + row * 13 with row 0 at the bottom; vis
// cells are half tiles, 26 x 26, stored top row first (u + v * 26).
//
// The line of sight is integer arithmetic only: it decides tool targets,
// visibility rules and when the family notices the robber.
#ifndef BRICKLORE_ROBBERY_VISIBILITY_H
#define BRICKLORE_ROBBERY_VISIBILITY_H

#include <stdint.h>

enum { kVisTiles = 13, kNumVisTiles = 169, kVisCells = 26, kNumVisCells = 676, kShroudCanvas = 64 };

struct VisibilityInput {
    bool visionBlocking[kNumVisTiles];  // floor object of the tile
    bool thinShroud[kNumVisTiles];
    bool punchable[kNumVisTiles];  // a living (non-stuck) mobile or a family member
    int robberCol, robberRow;
};

struct VisibilityResult {
    bool tileVisible[kNumVisTiles];
    bool targetVisible[kNumVisCells];
    bool targetUnderSlip[kNumVisCells];
    bool targetPunchThrough[kNumVisTiles];
};

struct intPair {
    int x;
    int y;
};

struct cornerLeak {
    intPair a;
    intPair b;
    int caseType;
};

void computeRobberVisibility(const VisibilityInput &inInput, VisibilityResult *outResult);
// The same computed cell by cell, step by step; slower, kept to check the
// bit-parallel version against.
void computeRobberVisibilityPlain(const VisibilityInput &inInput, VisibilityResult *outResult);

// The tiles a ray from the robber's tile to vis cell (u, v) tests: it is hit
// when any of them blocks.  One mask per vis cell, u + v * 26.
struct RayTileMask {
    uint64_t bits[3];
};
const RayTileMask *getRayTileMasks(int inRobberCol, int inRobberRow);
// The same ray walked step by step over a blocking map of 169 tiles.
bool rayBlockedBySteps(const bool *inBlocking, int inRobberCol, int inRobberRow, int inU, int inV);

// Eases the shown darkness of every vis cell towards its target and renders
// it into a 64 x 64 byte canvas (alpha of the shroud sprite), top row first.
// inPunchThrough holds one darkness bound per tile (255 none).
void easeAndRenderShroud(uint8_t *ioVisibleMap, const bool *inTargetVisibleMap,
                         const uint8_t *inPunchThrough, bool inRobberOnVault, int inBlowUpFactor,
                         uint8_t inBorderFill, int inChangeRateReveal, int inChangeRateHide,
                         int inNumBlurRounds, double inFrameRateFactor,
                         uint8_t outCanvas[kShroudCanvas * kShroudCanvas]);

// Its two halves: the easing, and the rendering, which depends on nothing
// but its arguments.
void easeShroud(uint8_t *ioVisibleMap, const bool *inTargetVisibleMap, bool inRobberOnVault,
                int inChangeRateReveal, int inChangeRateHide, double inFrameRateFactor);
void renderShroud(const uint8_t *inVisibleMap, const uint8_t *inPunchThrough, int inBlowUpFactor,
                  uint8_t inBorderFill, int inNumBlurRounds,
                  uint8_t outCanvas[kShroudCanvas * kShroudCanvas]);

// One frame of the punch-through bounds easing towards their targets.
void easePunchThrough(uint8_t *ioPunchThrough, const bool *inTarget, bool inRobberOnVault,
                      double inFrameRateFactor);

#endif
