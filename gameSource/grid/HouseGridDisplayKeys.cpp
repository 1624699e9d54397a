// The robber's test walk with the keys: key holds and repeats, moves and
// the window following him.
#include <ctype.h>
#include <math.h>
#include <stdlib.h>

#include "grid/HouseGridDisplay.h"
#include "ostrakit/game/game.h"
#include "shell/shellState.h"

namespace {

// step() walks these four codes as one range from leftKeyCode to downKeyCode, so they must stay
// consecutive with left lowest and down highest.
const int leftKeyCode = 100;
const int upKeyCode = 101;
const int rightKeyCode = 102;
const int downKeyCode = 103;

// Both sides are lowercased, so shift or caps lock does not change the match. If two directions
// share a letter, the first test in the order up, left, down, right wins; -1 means the key is no
// movement key.
int movementCodeFor(unsigned char inASCII) {
    int c = tolower(inASCII);
    if (c == tolower((unsigned char)upKey)) return upKeyCode;
    if (c == tolower((unsigned char)leftKey)) return leftKeyCode;
    if (c == tolower((unsigned char)downKey)) return downKeyCode;
    if (c == tolower((unsigned char)rightKey)) return rightKeyCode;
    return -1;
}

}  // namespace

// step() only advances counts above zero, so after this a key still physically down stops
// repeating until it is pressed again.
void HouseGridDisplay::clearMovementKeyHolds() {
    for (int i = 0; i < NUM_HELD_KEY_CODES; i++) {
        mSpecialKeysHeldSteps[i] = 0;
        mSpecialKeysHeldStepsTotal[i] = 0;
    }
}

// The interval is given in steps at a frameRateFactor of 1; step() divides it by the current
// factor on each call, so nothing needs resetting when the factor changes.
void HouseGridDisplay::setKeyRepeat(char inAllowHold, char inAcceleration,
                                    int inStepsBetweenRepeats) {
    mAllowMoveKeyHold = inAllowHold;
    mAllowKeyRepeatAcceleration = inAcceleration;
    mStepsBetweenHeldKeyRepeat = inStepsBetweenRepeats;
}

void HouseGridDisplay::keyDown(unsigned char inASCII) {
    int code = movementCodeFor(inASCII);
    if (code != -1) {
        specialKeyDown(code);
    }
}

void HouseGridDisplay::keyUp(unsigned char inASCII) {
    int code = movementCodeFor(inASCII);
    if (code != -1) {
        specialKeyUp(code);
    }
}

// Keeps at most one key held: the newest press wipes the counts of the others. The counts start at
// 1 only from zero, because step() comes back here through specialKeyDown on each repeat and a
// reset would bring back the long initial delay. The index is not checked here, so callers must
// test the range first.
void HouseGridDisplay::holdKey(int inKeyCode) {
    if (mSpecialKeysHeldSteps[inKeyCode] == 0) {
        mSpecialKeysHeldSteps[inKeyCode] = 1;
        mSpecialKeysHeldStepsTotal[inKeyCode] = 1;
    }
    for (int i = 0; i < NUM_HELD_KEY_CODES; i++) {
        if (i != inKeyCode) {
            mSpecialKeysHeldSteps[i] = 0;
            mSpecialKeysHeldStepsTotal[i] = 0;
        }
    }
}

void HouseGridDisplay::specialKeyDown(int inKeyCode) {
    if (inKeyCode < 0 || inKeyCode >= NUM_HELD_KEY_CODES) {
        return;
    }
    // The hold is recorded before the map test, so it counts even while no map is set.
    holdKey(inKeyCode);
    if (!mMap.isSet()) {
        return;
    }

    // Tile indices run row by row, so on a map 32 wide index 70 is x 6, y 2. Up raises y and down
    // lowers it.
    int d = mMap.fullMapD;
    int x = mRobberIndex % d;
    int y = mRobberIndex / d;
    int nx = x, ny = y;
    switch (inKeyCode) {
        case leftKeyCode:
            if (x > 0) {
                // Only a left press in column 0 on the start tile counts as an attempt to leave;
                // elsewhere on the edge the press just does nothing.
                nx = x - 1;
            } else if (mRobberIndex == mMap.startIndex()) {
                robberTriedToLeave();
            }
            break;
        case rightKeyCode:
            if (x < d - 1) nx = x + 1;
            break;
        case downKeyCode:
            if (y > 0) ny = y - 1;
            break;
        case upKeyCode:
            if (y < d - 1) ny = y + 1;
            break;
        default:
            return;
    }
    int dest = nx + ny * d;
    // At a map edge nx and ny keep their old values, so the press ends here. Without those edge
    // tests, index plus one at the right edge would name the first tile of the next row.
    if (dest == mRobberIndex) {
        return;
    }
    // The window copy equals the full map inside the window; outside it the
    // full map answers and moveRobber refuses the move.
    int id = mMap.ids[dest];
    int state = mMap.states[dest];
    int sub = fullToSub(dest);
    if (sub != -1) {
        id = mHouseSubMapIDs[sub];
        state = mHouseSubMapCellStates[sub];
    }
    if (isPropertySet(id, state, blocking)) {
        return;
    }
    // Deadly tiles stop the walk only while mRobberState is 0; in other states he may step onto
    // them.
    if (mRobberState == 0 && isPropertySet(id, state, deadly)) {
        return;
    }
    moveRobber(dest);
    mLastPlacedObject = 0;
    fireChange(false, true);
}

void HouseGridDisplay::specialKeyUp(int inKeyCode) {
    if (inKeyCode < 0 || inKeyCode >= NUM_HELD_KEY_CODES) {
        return;
    }
    mSpecialKeysHeldSteps[inKeyCode] = 0;
    mSpecialKeysHeldStepsTotal[inKeyCode] = 0;
}

void HouseGridDisplay::step() {
    for (int i = 0; i < NUM_HELD_KEY_CODES; i++) {
        if (mSpecialKeysHeldSteps[i] > 0) {
            mSpecialKeysHeldSteps[i]++;
            mSpecialKeysHeldStepsTotal[i]++;
        }
    }
    if (mAllowMoveKeyHold) {
        // With frameRateFactor 1 and an interval of 4, the count is 1 at the press and reaches 31
        // after 30 steps, which triggers the first repeat. Subtracting 4 leaves 27, so the next
        // repeat comes 4 steps later.
        long first = lrint(30 / frameRateFactor);
        long every = lrint(mStepsBetweenHeldKeyRepeat / frameRateFactor);
        for (int code = leftKeyCode; code <= downKeyCode; code++) {
            if (mSpecialKeysHeldSteps[code] > first) {
                specialKeyDown(code);
                // The total is never reduced by repeats, so it measures the whole hold. In the
                // same example it passes 60 after 60 steps, and from then on only 2 is subtracted,
                // doubling the repeat rate.
                if (mAllowKeyRepeatAcceleration && mSpecialKeysHeldStepsTotal[code] > 2 * first) {
                    mSpecialKeysHeldSteps[code] -= (int)(every / 2);
                } else {
                    mSpecialKeysHeldSteps[code] -= (int)every;
                }
            }
        }
    }

    mTouchedHighlightFade -= 0.01 / frameRateFactor;
    if (mTouchedHighlightFade < 0) {
        mTouchedHighlightFade = 0;
    }
}

// Moves him one tile, turns him that way and shifts the window when he nears its border. A target
// outside the window or blocked there sets mForbiddenMoveHappened, while one that is not a direct
// neighbour is dropped without setting it.
void HouseGridDisplay::moveRobber(int inNewIndex) {
    if (!mMap.isSet()) {
        return;
    }
    int sub = fullToSub(inNewIndex);
    if (sub == -1 || isSubMapPropertySet(sub, blocking)) {
        mForbiddenMoveHappened = true;
        return;
    }
    int d = mMap.fullMapD;
    int x = mRobberIndex % d, y = mRobberIndex / d;
    int nx = inNewIndex % d, ny = inNewIndex / d;
    int dx = nx - x, dy = ny - y;
    // Working in x and y also rejects neighbouring indices that lie on different rows, since their
    // dx is d - 1 rather than 1.
    if (abs(dx) + abs(dy) != 1) {
        return;
    }
    if (dx == 1) mRobberOrientation = 1;
    if (dx == -1) mRobberOrientation = 3;
    if (dy == 1) mRobberOrientation = 0;
    if (dy == -1) mRobberOrientation = 2;
    mLastRobberIndex = mRobberIndex;
    mRobberIndex = inNewIndex;

    // This is his cell in the window as it stood before any shift, which is what the shift is
    // worked out from.
    int col = sub % HOUSE_D;
    int row = sub / HOUSE_D;
    // Cells 3 to 9 leave the window alone. Cell 10 gives 7 / 2 + 2 = 5 and cell 2 gives -9 / 2 - 1
    // = -5, as integer division drops the fraction towards zero. Unless the map edge cuts the
    // shift short, he ends up at cell 5 after moving off the high side and at cell 7 after the low
    // side, with more tiles in view ahead of him.
    auto shiftFor = [](int inCell) {
        if (inCell >= 10) return (2 * inCell - 13) / 2 + 2;
        if (inCell <= 2) return (2 * inCell - 13) / 2 - 1;
        return 0;
    };
    int shiftX = shiftFor(col);
    int shiftY = shiftFor(row);
    int maxOffset = d - HOUSE_D;
    // Returns the part of the shift that fits the map: with maxOffset 19, offset 18 and shift 5
    // the target 23 is cut to 19 and the result is 1. Zero is tested last, so a negative maxOffset
    // still ends at offset 0.
    auto limit = [maxOffset](int inOffset, int inShift) {
        int target = inOffset + inShift;
        if (target > maxOffset) target = maxOffset;
        if (target < 0) target = 0;
        return target - inOffset;
    };
    shiftX = limit(mSubMapOffsetX, shiftX);
    shiftY = limit(mSubMapOffsetY, shiftY);
    if (shiftX != 0 || shiftY != 0) {
        setVisibleOffset(mSubMapOffsetX + shiftX, mSubMapOffsetY + shiftY);
    }
}

void HouseGridDisplay::robberTriedToLeave() {}

void HouseGridDisplay::hideRobber(char inHide) { mHideRobber = inHide; }
