/*
 * Turns what the simulation says is visible into gradual darkness and object fades. The listener
 * calls keep this state aligned when a map starts, the window shifts or objects move, and
 * stepFrame advances it once per frame. Darkness maps are indexed by window position, fades by
 * full-map cell, so a window shift moves the former and clears part of the latter. For floor
 * objects, stepFrame moves a working fade, propagateFades derives the shown fade from it and lends
 * it to neighbours, and setConnectedFade evens out joined pieces. mapStarted has to come before
 * the first stepFrame on a map, because it sizes the fade arrays.
 */
#include "grid/RobberyShroud.h"

#include <string.h>

using namespace simProp;

RobberyShroud::RobberyShroud(const RobberySimulation *inSim) : mSim(inSim), mBlockFading(false) {
    // A grid that never ran a robbery shows no shroud.
    memset(mVisibleMap, 0, sizeof(mVisibleMap));
    memset(mVisibleUnderSlipMap, 0, sizeof(mVisibleUnderSlipMap));
    memset(mPunchThroughMap, 255, sizeof(mPunchThroughMap));
}

// A new map starts fully dark with every object faded out, and nothing of the previous map's fades
// survives the resize.
void RobberyShroud::mapStarted() {
    int n = mSim->getNumMapSpots();
    memset(mVisibleMap, 255, sizeof(mVisibleMap));
    memset(mVisibleUnderSlipMap, 255, sizeof(mVisibleUnderSlipMap));
    memset(mPunchThroughMap, 255, sizeof(mPunchThroughMap));
    mCellFades.assign(n, 0.0f);
    mMobileFades.assign(n, 0.0f);
    mCellFadesWorking.assign(n, 0.0f);
}

// Takes the shift in tiles and moves the darkness with the house, so areas already revealed stay
// so on screen. Positions that come in from outside the old window start at 255.
void RobberyShroud::windowSet(int inDX, int inDY) {
    const int dx = inDX, dy = inDY;
    if (dx != 0 || dy != 0) {
        // The shift reads from copies, since writing in place would overwrite values still to be
        // read.
        uint8_t oldVis[kNumVisCells], oldSlip[kNumVisCells], oldPunch[kNumVisTiles];
        memcpy(oldVis, mVisibleMap, sizeof(oldVis));
        memcpy(oldSlip, mVisibleUnderSlipMap, sizeof(oldSlip));
        memcpy(oldPunch, mPunchThroughMap, sizeof(oldPunch));
        for (int v = 0; v < kVisCells; v++) {
            for (int u = 0; u < kVisCells; u++) {
                // There are two cells per tile, and cell rows run downwards while tile rows run
                // upwards, hence the minus. With dy 1, row 2 takes old row 0, and rows 0 and 1 are
                // new and dark.
                int ou = u + 2 * dx, ov = v - 2 * dy;
                bool inside = ou >= 0 && ou < kVisCells && ov >= 0 && ov < kVisCells;
                mVisibleMap[u + v * kVisCells] = inside ? oldVis[ou + ov * kVisCells] : 255;
                mVisibleUnderSlipMap[u + v * kVisCells] =
                    inside ? oldSlip[ou + ov * kVisCells] : 255;
            }
        }
        for (int r = 0; r < kVisTiles; r++) {
            for (int c = 0; c < kVisTiles; c++) {
                int oc = c + dx, orow = r + dy;
                bool inside = oc >= 0 && oc < kVisTiles && orow >= 0 && orow < kVisTiles;
                mPunchThroughMap[c + r * kVisTiles] =
                    inside ? oldPunch[oc + orow * kVisTiles] : 255;
            }
        }
    }
    // Fades of cells out of the window are dropped (while a new map is
    // being set the arrays may still be the old map's; it resets them).
    const int D = mSim->getFullMapD();
    const int n = (int)mCellFades.size();
    for (int i = 0; i < D * D && i < n; i++) {
        if (mSim->fullToSub(i) < 0) {
            // An object that comes back into the window therefore fades in from nothing again.
            mCellFades[i] = 0;
            mCellFadesWorking[i] = 0;
            mMobileFades[i] = 0;
        }
    }
}

// Carries the shown fade along so the object does not blink. The working fade stays behind; if it
// is lower at the new cell, propagateFades lets the shown one sink from here.
void RobberyShroud::floorObjectMoved(int inFrom, int inTo) {
    mCellFades[inTo] = mCellFades[inFrom];
}

void RobberyShroud::mobilesMoved(const std::vector<int> &inOrigins) {
    // inOrigins names, for each cell, where its mobile came from. Moves can chain: with 5 to 6 and
    // 6 to 7, cell 7 needs the old value of 6, which the loop has already replaced by then.
    const std::vector<float> old = mMobileFades;
    for (size_t i = 0; i < inOrigins.size() && i < mMobileFades.size(); i++) {
        if (inOrigins[i] != (int)i) {
            mMobileFades[i] = old[inOrigins[i]];
        }
    }
}

void RobberyShroud::windowReturned() {
    memset(mVisibleMap, 255, sizeof(mVisibleMap));
    memset(mVisibleUnderSlipMap, 255, sizeof(mVisibleUnderSlipMap));
}

// Renders again only when one of the two input maps has changed. Border fill and blur rounds are
// not compared, so a given Render must be used with the same pair each time.
void RobberyShroud::renderOnce(Render *ioLast, const uint8_t *inVisibleMap, uint8_t inBorderFill,
                               int inNumBlurRounds, uint8_t *outCanvas) {
    if (!ioLast->valid || memcmp(ioLast->visible, inVisibleMap, sizeof(ioLast->visible)) != 0 ||
        memcmp(ioLast->punchThrough, mPunchThroughMap, sizeof(ioLast->punchThrough)) != 0) {
        renderShroud(inVisibleMap, mPunchThroughMap, 2, inBorderFill, inNumBlurRounds,
                     ioLast->canvas);
        memcpy(ioLast->visible, inVisibleMap, sizeof(ioLast->visible));
        memcpy(ioLast->punchThrough, mPunchThroughMap, sizeof(ioLast->punchThrough));
        ioLast->valid = true;
    }
    memcpy(outCanvas, ioLast->canvas, sizeof(ioLast->canvas));
}

void RobberyShroud::stepFrame(double inFrameRateFactor, uint8_t *outMainCanvas,
                              uint8_t *outUnderSlipCanvas) {
    if (!mSim->isHouseMapSet()) {
        return;
    }
    const double f = inFrameRateFactor;
    const SimRules *rules = mSim->getRules();
    const int *ids = mSim->getFloorIDs();
    bool onVault = mDarkenOnVault && mSim->getRobberIndex() == mSim->getGoalIndex();
    // Eased before the rendering below, because both canvases are made from this map in the same
    // frame.
    easePunchThrough(mPunchThroughMap, mSim->getTargetPunchThroughMap(), onVault, f);
    // A canvas nobody asked for is not rendered: its render remembers what
    // it was made from, so the next one asked for is still right.
    bool everything[kNumVisCells];
    memset(everything, 1, sizeof(everything));
    // The easing runs whether or not a canvas is wanted, so the shroud keeps its pace when nothing
    // is rendered.
    easeShroud(mVisibleMap, mRevealAll ? everything : mSim->getTargetVisibleMap(), onVault, 20, 5,
               f);
    if (outMainCanvas != nullptr) {
        renderOnce(&mRenders[0], mVisibleMap, 255, 10, outMainCanvas);
    }
    easeShroud(mVisibleUnderSlipMap, mRevealAll ? everything : mSim->getTargetVisibleUnderSlipMap(),
               onVault, 60, 1, f);
    if (outUnderSlipCanvas != nullptr) {
        renderOnce(&mRenders[1], mVisibleUnderSlipMap, 0, 6, outUnderSlipCanvas);
    }

    // At a frame factor of 1, a full fade-in takes 13 frames (255 / 20, rounded up), the fast one
    // 5, and a fade-out 255.
    const float up = (float)(20 * f / 255), upFast = (float)(60 * f / 255);
    const float down = (float)(f / 255);
    for (int s = 0; s < kNumVisTiles; s++) {
        int full = mSim->subToFull(s);
        bool seen = mBlockFading || mSim->isTileVisible(s);
        float &w = mCellFadesWorking[full];
        float &mf = mMobileFades[full];
        if (seen) {
            // Floor objects with 16 orientations come in at the fast rate; a mobile on the same
            // tile keeps the normal one.
            w += rules->getNumOrientations(ids[full], 0) == 16 ? upFast : up;
            if (w > 1) w = 1;
            mf += up;
            if (mf > 1) mf = 1;
        } else {
            w -= down;
            if (w < 0) w = 0;
            mf -= down;
            if (mf < 0) mf = 0;
        }
    }
    propagateFades(up, down);
}

// Derives the shown floor fades from the working ones and lets seen tiles light their eight
// neighbours, for floor objects and mobiles alike. The working fades are only read, so borrowed
// light never spreads a second tile on the next frame.
void RobberyShroud::propagateFades(float inFadeRevealStep, float inFadeHideStep) {
    const int D = mSim->getFullMapD();
    const int cells = D * D;
    const SimRules *rules = mSim->getRules();
    const int *ids = mSim->getFloorIDs();
    std::vector<uint8_t> steppedDown(cells, 0), steppedUp(cells, 0), mobileUp(cells, 0);
    for (int i = 0; i < cells; i++) {
        float &shown = mCellFades[i];
        float working = mCellFadesWorking[i];
        if (working >= shown) {
            shown = working;
        } else {
            // A shown fade above its working one was lent by a neighbour or carried by a move. It
            // sinks one step per frame, but not below the working value.
            shown -= inFadeHideStep;
            steppedDown[i] = 1;
            if (shown < working) {
                shown = working;
            }
        }
    }
    static const int kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int kDY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    auto vbAt = [&](int inX, int inY) {
        return inX >= 0 && inX < D && inY >= 0 && inY < D &&
               mSim->isMapPropertySet(inX + inY * D, visionBlocking);
    };
    for (int s = 0; s < kNumVisTiles; s++) {
        int full = mSim->subToFull(s);
        float w = mCellFadesWorking[full];
        // Light spreads only from tiles that have some themselves and do not block vision, so
        // nothing leaks through to the far side of a blocking object.
        if (w <= 0 || mSim->isMapPropertySet(full, visionBlocking)) {
            continue;
        }
        int x = full % D, y = full / D;
        for (int k = 0; k < 8; k++) {
            int nx = x + kDX[k], ny = y + kDY[k];
            if (nx < 0 || nx >= D || ny < 0 || ny >= D) {
                continue;
            }
            int n = nx + ny * D;
            // A diagonal neighbour behind two blocking tiles is closed off and gets no light,
            // unless it blocks vision itself: the corner piece where two such tiles meet still
            // shows.
            if (kDX[k] != 0 && kDY[k] != 0 && vbAt(x + kDX[k], y) && vbAt(x, y + kDY[k]) &&
                !mSim->isMapPropertySet(n, visionBlocking)) {
                continue;
            }
            // A cell with several lit neighbours still rises only once per frame, which keeps the
            // fade speed independent of how many there are.
            if (!steppedUp[n] && w > mCellFades[n]) {
                // Gives back what the first pass has just taken, so the net gain is a whole step.
                // At factor 1, 0.5 sinks to 0.496 and then rises to 0.578, which is 20/255 above
                // the start.
                float step = inFadeRevealStep + (steppedDown[n] ? inFadeHideStep : 0);
                mCellFades[n] += step;
                if (mCellFades[n] > w) mCellFades[n] = w;
                steppedUp[n] = 1;
            }
            if (!mobileUp[n] && w > mMobileFades[n]) {
                mMobileFades[n] += inFadeRevealStep;
                if (mMobileFades[n] > w) mMobileFades[n] = w;
                mobileUp[n] = 1;
            }
        }
    }
    bool visited[kNumVisTiles];
    for (int s = 0; s < kNumVisTiles; s++) {
        int full = mSim->subToFull(s);
        if (mCellFades[full] > 0 && rules->getNumOrientations(ids[full], 0) == 16) {
            // Cleared for each seed, since a tile that turned down one fade may still be raised by
            // a brighter one. Floods only raise, so a dim seed cannot darken a bright piece.
            memset(visited, 0, sizeof(visited));
            visited[s] = true;
            setConnectedFade(mCellFades[full], ids[full], s, visited);
        }
    }
}

// Raises the connected pieces of the start tile's group to its fade, so that a joined run appears
// evenly. The caller marks the start tile as visited beforehand.
void RobberyShroud::setConnectedFade(float inTargetFadeValue, int inStartTileID, int inCurrentIndex,
                                     bool *inVisitedFlags) {
    const SimRules *rules = mSim->getRules();
    const int *ids = mSim->getFloorIDs();
    // An explicit stack: the flood may cover the whole window.
    int stack[kNumVisTiles];
    // Tiles are marked before they are pushed, so each enters the stack at most once and the array
    // cannot overflow.
    int top = 0;
    stack[top++] = inCurrentIndex;
    while (top > 0) {
        int s = stack[--top];
        int c = s % 13, r = s / 13;
        const int nc[4] = {c, c, c - 1, c + 1};
        const int nr[4] = {r + 1, r - 1, r, r};
        for (int k = 0; k < 4; k++) {
            // Checking column and row apart stops the flood from wrapping: right of tile 12 would
            // be index 13, the first tile of the next row.
            if (nc[k] < 0 || nc[k] > 12 || nr[k] < 0 || nr[k] > 12) {
                continue;
            }
            int n = nc[k] + nr[k] * 13;
            if (inVisitedFlags[n]) {
                continue;
            }
            inVisitedFlags[n] = true;
            int full = mSim->subToFull(n);
            // A tile already as bright, or outside the group, is not pushed, and the flood goes no
            // further through it.
            if (mCellFades[full] < inTargetFadeValue &&
                rules->isInGroup(inStartTileID, ids[full])) {
                mCellFades[full] = inTargetFadeValue;
                stack[top++] = n;
            }
        }
    }
}
