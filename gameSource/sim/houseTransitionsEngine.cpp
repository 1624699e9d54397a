/*
 * Applies the rule book to a map held as parallel arrays of floor and mobile IDs and states,
 * changing them in place. A cell's index is x + y * width, and a mobile ID of 0 means no mobile
 * stands there. applyTransitions runs one full step in a fixed order: mobiles move and set off
 * triggers, power settles, then a mobile and the floor object under it react to each other. Tool
 * uses and visibility changes enter through their own methods, which neither move mobiles nor
 * settle power. Work lists such as mAffected and mPowered are members handed from one stage to the
 * next.
 */
#include "sim/houseTransitionsEngine.h"

#include <stdio.h>
#include <string.h>

#include "ostrakit/util/log/AppLog.h"

using namespace simProp;

// Applies at most one rule, so rule order decides between several that fit. A start state of -1
// fits any state. A rule that would leave the state as it is counts as no match, which lets a
// later rule fire.
bool TransitionEngine::applyFirstMatch(int inTriggerID, int inID, int *ioState) const {
    int n;
    const SimRule *rules = mRules->getRules(inTriggerID, &n);
    for (int i = 0; i < n; i++) {
        const SimRule &r = rules[i];
        if (r.targetID == inID && (r.targetStartState == -1 || r.targetStartState == *ioState) &&
            r.targetEndState != *ioState) {
            *ioState = r.targetEndState;
            return true;
        }
    }
    return false;
}

// Runs through the rules once, each seeing the state left by those before it. With 0 to 1 listed
// before 1 to 2, state 0 ends at 2; in the reverse order it ends at 1. The result can be true
// although the state came back to its start, as with 0 to 1 followed by 1 to 0.
bool TransitionEngine::applyAllMatches(int inTriggerID, int inID, int *ioState) const {
    int n;
    const SimRule *rules = mRules->getRules(inTriggerID, &n);
    bool any = false;
    for (int i = 0; i < n; i++) {
        const SimRule &r = rules[i];
        if (r.targetID == inID && (r.targetStartState == -1 || r.targetStartState == *ioState) &&
            r.targetEndState != *ioState) {
            *ioState = r.targetEndState;
            any = true;
        }
    }
    return any;
}

// Squared distance between two cells: comparing these orders cells exactly
// as their Euclidean distances do, with no rounding.
static inline long long distSq(int inAX, int inAY, int inBX, int inBY) {
    long long dx = inAX - inBX, dy = inAY - inBY;
    return dx * dx + dy * dy;
}

void TransitionEngine::applyMobileTransitions(int *inMapIDs, int *inMapStates, int *inMapMobileIDs,
                                              int *inMapMobileStates,
                                              int *inMapMobileStartingPositions,
                                              float *inMapMobileCellFades, int inMapW, int inMapH,
                                              int inRobberIndex, int inLastRobberIndex,
                                              int inStartIndex) {
    const int numCells = inMapW * inMapH;
    const bool robberInside = inRobberIndex >= 0 && inRobberIndex < numCells;
    // -1 equals no cell index, so the later tests against the robber's cell exclude nothing when
    // he is off the map.
    if (!robberInside) {
        inRobberIndex = -1;
    }
    // Without a usable previous cell the robber counts as having stood still.
    if (inLastRobberIndex < 0 || inLastRobberIndex >= numCells) {
        inLastRobberIndex = inRobberIndex;
    }

    // 1. Player on floor.
    if (robberInside) {
        applyFirstMatch(trigger_player, inMapIDs[inRobberIndex], &inMapStates[inRobberIndex]);
    }

    // 2. Dead-mobile zones.
    mDeadZone.assign(numCells, 0);
    // Zones are fixed before anything moves. They are tested for destinations, so a mobile already
    // standing beside a stuck one may still step away.
    for (int i = 0; i < numCells; i++) {
        if (inMapMobileIDs[i] != 0 &&
            mRules->isPropertySet(inMapMobileIDs[i], inMapMobileStates[i], stuck)) {
            int x = i % inMapW, y = i / inMapW;
            mDeadZone[i] = 1;
            // The edge tests keep a zone from wrapping into the next row: at width 5, cell 9 ends
            // row 1, and cell 10 is at the far side of row 2.
            if (x > 0) mDeadZone[i - 1] = 1;
            if (x < inMapW - 1) mDeadZone[i + 1] = 1;
            if (y > 0) mDeadZone[i - inMapW] = 1;
            if (y < inMapH - 1) mDeadZone[i + inMapW] = 1;
        }
    }

    // 3. Movement.
    mMovedInto.assign(numCells, 0);
    const int rx = robberInside ? inRobberIndex % inMapW : 0;
    const int ry = robberInside ? inRobberIndex / inMapW : 0;
    const int lx = robberInside ? inLastRobberIndex % inMapW : 0;
    const int ly = robberInside ? inLastRobberIndex / inMapW : 0;
    static const int kDX[4] = {-1, 1, 0, 0};
    static const int kDY[4] = {0, 0, -1, 1};

    // Reads the layers as they stand in mid-sweep, so a mobile at a lower index claims a cell
    // first, and the cell it left is open to those after it. The robber's start cell is barred to
    // mobiles.
    auto freeForMobile = [&](int inCell) {
        if (inMapMobileIDs[inCell] != 0 || inCell == inStartIndex) {
            return false;
        }
        uint64_t m = mRules->getPropertyMask(inMapIDs[inCell], inMapStates[inCell]);
        return (m & (bit(blocking) | bit(mobileBlocking))) == 0;
    };

    if (robberInside) {
        for (int i = 0; i < numCells; i++) {
            if (inMapMobileIDs[i] == 0 || mMovedInto[i]) {
                continue;
            }
            uint64_t m = mRules->getPropertyMask(inMapMobileIDs[i], inMapMobileStates[i]);
            bool seek = (m & bit(playerSeeking)) != 0;
            // A mobile with both properties counts as a seeker.
            bool avoid = !seek && (m & bit(playerAvoiding)) != 0;
            if (!seek && !avoid) {
                continue;
            }
            int x = i % inMapW, y = i / inMapW;
            int dest = i;
            if (i != inRobberIndex) {
                long long best = distSq(x, y, rx, ry);
                for (int c = 0; c < 4; c++) {
                    int nx = x + kDX[c], ny = y + kDY[c];
                    if (nx < 0 || nx >= inMapW || ny < 0 || ny >= inMapH) {
                        continue;
                    }
                    int n = nx + ny * inMapW;
                    if (!freeForMobile(n)) {
                        continue;
                    }
                    // A seeker may enter a dead zone for one purpose, to step onto the robber
                    // himself.
                    if (mDeadZone[n] && !(seek && n == inRobberIndex)) {
                        continue;
                    }
                    long long d = distSq(nx, ny, rx, ry);
                    // Strict comparison keeps a mobile in place unless a step improves its
                    // distance, and gives ties to the first direction tried. A seeker at (2,2)
                    // with the robber at (4,4) starts from 8; x + 1 gives 5 and is taken, and y +
                    // 1, also 5, does not replace it.
                    if ((seek && d < best) || (avoid && d > best)) {
                        dest = n;
                        best = d;
                    }
                }
            } else if (avoid) {
                // The robber shares the avoider's cell, so all neighbours lie at distance 1 from
                // him and the first free one beats 0. The choice then falls to the distance from
                // his previous cell. A seeker here has reached him and stays.
                long long best = 0;
                long long bestFromLast = distSq(x, y, lx, ly);
                for (int c = 0; c < 4; c++) {
                    int nx = x + kDX[c], ny = y + kDY[c];
                    if (nx < 0 || nx >= inMapW || ny < 0 || ny >= inMapH) {
                        continue;
                    }
                    int n = nx + ny * inMapW;
                    if (!freeForMobile(n) || mDeadZone[n]) {
                        continue;
                    }
                    long long d = distSq(nx, ny, rx, ry);
                    long long dl = distSq(nx, ny, lx, ly);
                    // If the robber came from (1,2) to (2,2), the neighbour (1,2) scores 0, (3,2)
                    // scores 4 and the two others 2, so the avoider flees onward to (3,2) if it is
                    // free.
                    if (d > best || (d == best && dl > bestFromLast)) {
                        dest = n;
                        best = d;
                        bestFromLast = dl;
                    }
                }
            }
            if (dest != i && freeForMobile(dest)) {
                // ID, state and starting position must travel together, since a mobile has no
                // identity apart from its cell.
                inMapMobileIDs[dest] = inMapMobileIDs[i];
                inMapMobileStates[dest] = inMapMobileStates[i];
                inMapMobileStartingPositions[dest] = inMapMobileStartingPositions[i];
                // The array is optional; its value simply rides along with the mobile.
                if (inMapMobileCellFades != nullptr) {
                    inMapMobileCellFades[dest] = inMapMobileCellFades[i];
                }
                inMapMobileIDs[i] = 0;
                inMapMobileStates[i] = 0;
                inMapMobileStartingPositions[i] = -1;
                // Keeps this sweep from moving the same mobile twice: one stepping from cell 5 to
                // cell 6 would otherwise be met again at once.
                mMovedInto[dest] = 1;
            }
        }
    }

    // 4. Mobile trigger: the robber's cell, then every cell a mobile entered.
    if (robberInside) {
        // The robber presses on the floor like a mobile, even when none stands with him. His cell
        // is left out of the loop below so that a mobile arriving there does not trigger it twice.
        applyFirstMatch(trigger_mobile, inMapIDs[inRobberIndex], &inMapStates[inRobberIndex]);
    }
    for (int i = 0; i < numCells; i++) {
        if (i != inRobberIndex && mMovedInto[i] && inMapMobileIDs[i] != 0) {
            applyFirstMatch(trigger_mobile, inMapIDs[i], &inMapStates[i]);
        }
    }

    // 5. No-mobile trigger, every rule in turn so chains happen.
    int numNoMobile;
    mRules->getRules(trigger_noMobile, &numNoMobile);
    if (numNoMobile > 0) {
        for (int i = 0; i < numCells; i++) {
            // The robber's weight also keeps his cell from counting as empty.
            if (inMapMobileIDs[i] == 0 && i != inRobberIndex) {
                applyAllMatches(trigger_noMobile, inMapIDs[i], &inMapStates[i]);
            }
        }
    }

    // 6. Player on mobile.
    if (robberInside && inMapMobileIDs[inRobberIndex] != 0) {
        // Comes after movement, so it covers a mobile that has just reached the robber as well as
        // one he walked onto.
        applyFirstMatch(trigger_player, inMapMobileIDs[inRobberIndex],
                        &inMapMobileStates[inRobberIndex]);
    }
}

// Bits, because a cell may conduct in several limited ways at once. kindFull is stored alone and
// can be compared with ==.
enum { kindFull = 1, kindHorizontal = 2, kindVertical = 4, kindInternal = 8 };

// Spreads power from the sources among the listed cells until nothing changes. Cells outside the
// list stay unpowered and carry nothing. Horizontal and vertical power are tracked apart, so two
// lines can cross in one cell without joining.
void TransitionEngine::propagatePower(const int *inMapIDs, const int *inMapStates,
                                      const int *inMapMobileIDs, const int *inMapMobileStates,
                                      int inMapW, int inMapH, const std::vector<int> &inAffected,
                                      std::vector<uint8_t> *outPowered,
                                      std::vector<uint8_t> *outVertical) {
    const int numCells = inMapW * inMapH;
    std::vector<uint8_t> &powered = *outPowered;
    std::vector<uint8_t> &vertical = *outVertical;
    powered.assign(numCells, 0);
    vertical.assign(numCells, 0);
    mHorizontal.assign(numCells, 0);
    mInternal.assign(numCells, 0);
    mKind.assign(numCells, 0);

    bool anySource = false;
    for (int i : inAffected) {
        uint64_t m = mRules->getPropertyMask(inMapIDs[i], inMapStates[i]);
        // A mobile adds its properties to the floor's, so it can bridge a gap or be a source
        // itself.
        if (inMapMobileIDs[i] != 0) {
            m |= mRules->getPropertyMask(inMapMobileIDs[i], inMapMobileStates[i]);
        }
        // The global qualifier is needed because the local vector of the same name hides the
        // property.
        if (m & bit(::powered)) {
            powered[i] = 1;
            mHorizontal[i] = 1;
            vertical[i] = 1;
            anySource = true;
        }
        if (m & bit(conductive)) {
            mKind[i] = kindFull;
        } else {
            mKind[i] = (uint8_t)(((m & bit(conductiveLeftToRight)) ? kindHorizontal : 0) |
                                 ((m & bit(conductiveTopToBottom)) ? kindVertical : 0) |
                                 ((m & bit(conductiveInternal)) ? kindInternal : 0));
        }
    }
    if (!anySource) {
        return;
    }

    // A cell fed purely from above or below passes nothing sideways, and one powered internally
    // passes nothing at all.
    auto passesSideways = [&](int n) {
        return powered[n] && !mInternal[n] && (mHorizontal[n] || !vertical[n]);
    };
    auto passesUpDown = [&](int n) {
        return powered[n] && !mInternal[n] && (vertical[n] || !mHorizontal[n]);
    };

    // Flags are set and never cleared, so the loop must end. Within a pass, cells see what earlier
    // ones just received; power running against the list order needs more passes.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i : inAffected) {
            uint8_t kind = mKind[i];
            if (kind == 0 || (powered[i] && mHorizontal[i] && vertical[i])) {
                continue;
            }
            int x = i % inMapW, y = i / inMapW;
            bool fromSide =
                (x > 0 && passesSideways(i - 1)) || (x < inMapW - 1 && passesSideways(i + 1));
            bool fromVertical =
                (y > 0 && passesUpDown(i - inMapW)) || (y < inMapH - 1 && passesUpDown(i + inMapW));
            if (kind == kindFull) {
                if (fromSide || fromVertical) {
                    powered[i] = 1;
                    mHorizontal[i] = 1;
                    vertical[i] = 1;
                    changed = true;
                }
                continue;
            }
            if ((kind & kindHorizontal) && !mHorizontal[i] && fromSide) {
                powered[i] = 1;
                mHorizontal[i] = 1;
                changed = true;
            }
            if ((kind & kindVertical) && !vertical[i] && fromVertical) {
                powered[i] = 1;
                vertical[i] = 1;
                changed = true;
            }
            // Internal power marks the cell as powered without giving it a direction, so the line
            // ends here.
            if ((kind & kindInternal) && !powered[i] && (fromSide || fromVertical)) {
                powered[i] = 1;
                mInternal[i] = 1;
                changed = true;
            }
        }
    }
}

// One round: power is worked out for the whole map first, then states change, so a switch thrown
// here affects the flow in the next round. Relies on mAffected, which applyTransitions fills.
bool TransitionEngine::applyPowerTransitions(int *inMapIDs, int *inMapStates,
                                             const int *inMapMobileIDs,
                                             const int *inMapMobileStates, int inMapW, int inMapH) {
    propagatePower(inMapIDs, inMapStates, inMapMobileIDs, inMapMobileStates, inMapW, inMapH,
                   mAffected, &mPowered, &mVertical);
    bool changed = false;
    for (int i : mAffected) {
        int before = inMapStates[i];
        applyAllMatches(mPowered[i] ? trigger_power : trigger_noPower, inMapIDs[i],
                        &inMapStates[i]);
        // North is the next higher row, y + 1, and only vertical power there counts. Cells of the
        // last row get the no-power trigger.
        bool north = i + inMapW < inMapW * inMapH && mVertical[i + inMapW];
        applyAllMatches(north ? trigger_powerNorth : trigger_noPowerNorth, inMapIDs[i],
                        &inMapStates[i]);
        // Compares the states rather than the results of applyAllMatches, because a cell changed
        // and put back must count as settled.
        if (inMapStates[i] != before) {
            changed = true;
        }
    }
    return changed;
}

static bool sameStates(const std::vector<int> &inA, const int *inB, int inCount) {
    return memcmp(inA.data(), inB, sizeof(int) * inCount) == 0;
}

// Runs one engine step. The order matters: mobiles must be in place, and have reacted to family,
// before power is computed from their properties. Freezing skips the movement stage alone.
void TransitionEngine::applyTransitions(int *inMapIDs, int *inMapStates, int *inMapMobileIDs,
                                        int *inMapMobileStates, int *inMapMobileStartingPositions,
                                        float *inMapMobileCellFades, int inMapW, int inMapH,
                                        int inRobberIndex, int inLastRobberIndex,
                                        int inStartIndex) {
    const int numCells = inMapW * inMapH;
    if (mRules == nullptr || numCells <= 0) {
        return;
    }

    // 1. Mobiles.
    if (!mFrozen) {
        applyMobileTransitions(inMapIDs, inMapStates, inMapMobileIDs, inMapMobileStates,
                               inMapMobileStartingPositions, inMapMobileCellFades, inMapW, inMapH,
                               inRobberIndex, inLastRobberIndex, inStartIndex);
    }

    // 2. Family on mobiles.
    for (int i = 0; i < numCells; i++) {
        // The family member's own reaction waits for stage 6, where it meets the state set here.
        if (inMapMobileIDs[i] != 0 && mRules->isPropertySet(inMapIDs[i], inMapStates[i], family)) {
            inMapMobileStates[i] = mRules->checkTransition(inMapMobileIDs[i], inMapMobileStates[i],
                                                           inMapIDs[i], inMapStates[i]);
        }
    }

    // 3. Power-affected cells.
    mAffected.clear();
    // The test depends on IDs alone, and power rounds change only states, so the list stays valid
    // throughout settling.
    for (int i = 0; i < numCells; i++) {
        if (mRules->isPowerAffected(inMapIDs[i]) ||
            (inMapMobileIDs[i] != 0 && mRules->isPowerAffected(inMapMobileIDs[i]))) {
            mAffected.push_back(i);
        }
    }

    // 4. Settle power, watching for a repeated state of the whole floor.
    mLastPowerRounds = 0;
    mLastLoopDetected = false;
    if (!mAffected.empty()) {
        mRemembered.clear();
        // The starting state is remembered too, so a circuit that returns to it is recognised as a
        // loop.
        mRemembered.emplace_back(inMapStates, inMapStates + numCells);
        int changes = 0;
        bool loop = false;
        while (true) {
            mLastPowerRounds++;
            if (!applyPowerTransitions(inMapIDs, inMapStates, inMapMobileIDs, inMapMobileStates,
                                       inMapW, inMapH)) {
                break;
            }
            changes++;
            for (const std::vector<int> &seen : mRemembered) {
                if (sameStates(seen, inMapStates, numCells)) {
                    loop = true;
                    break;
                }
            }
            // The 33rd changing round is treated as a loop even if no state has repeated, which
            // bounds the work.
            if (loop || changes > 32) {
                loop = true;
                break;
            }
            mRemembered.emplace_back(inMapStates, inMapStates + numCells);
        }

        // 5. An oscillating circuit settles in the lowest state each cell
        // had during one cycle.
        if (loop) {
            mLastLoopDetected = true;
            mLowest.assign(inMapStates, inMapStates + numCells);
            // The history is no longer needed, so its first entry is reused to hold the state that
            // closes the cycle.
            std::vector<int> &remembered = mRemembered[0];
            remembered.assign(inMapStates, inMapStates + numCells);
            mLastPowerRounds++;
            applyPowerTransitions(inMapIDs, inMapStates, inMapMobileIDs, inMapMobileStates, inMapW,
                                  inMapH);
            int rounds = 0;
            // With the round just run, 32 more cover a cycle of 33 rounds, the longest the search
            // can find. The limit also stops a circuit that never returns to this state.
            while (!sameStates(remembered, inMapStates, numCells) && rounds < 32) {
                for (int i = 0; i < numCells; i++) {
                    if (inMapStates[i] < mLowest[i]) {
                        mLowest[i] = inMapStates[i];
                    }
                }
                mLastPowerRounds++;
                applyPowerTransitions(inMapIDs, inMapStates, inMapMobileIDs, inMapMobileStates,
                                      inMapW, inMapH);
                rounds++;
            }
            // The minimum is taken cell by cell, so the result may be a state the cycle never
            // passed through: (0,1) alternating with (1,0) settles at (0,0).
            memcpy(inMapStates, mLowest.data(), sizeof(int) * numCells);
        }
    }

    // 6. Objects on objects.
    for (int i = 0; i < numCells; i++) {
        if (inMapMobileIDs[i] == 0) {
            continue;
        }
        // Saved so that both objects react to the state the other had before this exchange.
        // Without it the floor object would answer the mobile's new state.
        int mobileBefore = inMapMobileStates[i];
        // Mobiles on family cells already reacted in stage 2 and must not do so twice.
        if (!mRules->isPropertySet(inMapIDs[i], inMapStates[i], family)) {
            inMapMobileStates[i] = mRules->checkTransition(inMapMobileIDs[i], inMapMobileStates[i],
                                                           inMapIDs[i], inMapStates[i]);
        }
        inMapStates[i] =
            mRules->checkTransition(inMapIDs[i], inMapStates[i], inMapMobileIDs[i], mobileBefore);
    }
}

// Uses the tool's ID as the trigger. The result is false when the target is off the map or no rule
// changes anything there.
bool TransitionEngine::applyToolTransition(int *inMapIDs, int *inMapStates, int *inMapMobileIDs,
                                           int *inMapMobileStates, int inMapW, int inMapH,
                                           int inToolID, int inToolTargetIndex) {
    // Trace level: the server replays every robbery and must not print a line per tool use.
    AppLog::traceF("Applying transition for %d at index %d", inToolID, inToolTargetIndex);
    if (mRules == nullptr || inToolTargetIndex < 0 || inToolTargetIndex >= inMapW * inMapH) {
        return false;
    }
    int i = inToolTargetIndex;
    // A mobile shields the floor under it: the floor is tried only when the tool has no effect on
    // the mobile.
    if (inMapMobileIDs[i] != 0 &&
        applyFirstMatch(inToolID, inMapMobileIDs[i], &inMapMobileStates[i])) {
        return true;
    }
    return applyFirstMatch(inToolID, inMapIDs[i], &inMapStates[i]);
}

// Expects one visibility flag per cell of the full map, in the same index order. With no rules for
// either trigger it returns before scanning the map.
void TransitionEngine::applyVisibilityTransitions(int *inMapIDs, int *inMapStates,
                                                  int *inMapMobileIDs, int *inMapMobileStates,
                                                  int inMapW, int inMapH,
                                                  const bool *inMapTilesVisible) {
    if (mRules == nullptr) {
        return;
    }
    int numVisible, numNotVisible;
    mRules->getRules(trigger_visible, &numVisible);
    mRules->getRules(trigger_notVisible, &numNotVisible);
    if (numVisible == 0 && numNotVisible == 0) {
        return;
    }
    for (int i = 0; i < inMapW * inMapH; i++) {
        int trigger = inMapTilesVisible[i] ? trigger_visible : trigger_notVisible;
        if (inMapIDs[i] != 0) {
            // Takes a single rule per call, so a chain of visibility states advances one step each
            // time rather than running to its end.
            applyFirstMatch(trigger, inMapIDs[i], &inMapStates[i]);
        }
        if (inMapMobileIDs[i] != 0) {
            applyFirstMatch(trigger, inMapMobileIDs[i], &inMapMobileStates[i]);
        }
    }
}
