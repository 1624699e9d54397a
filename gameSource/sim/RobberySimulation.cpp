/*
 * Runs one robbery turn by turn on a house kept as parallel arrays: IDs and states for the floor,
 * and the same again for mobiles. A map is loaded and settled first; after that a move or a fired
 * tool changes the house and passes through applyTransitionsAndProcess, which advances the family,
 * runs the rule engine, checks for the robber's death and works out what he sees. That visibility
 * result is shared state: it limits tool targets and decides which family members start to flee.
 * When the robbery ends by vault, exit or death, a separate end map is built once, and getHouseMap
 * swaps it in when the map text is next asked for. Moves and tool uses are logged along the way,
 * and getMoveList joins the log into text.
 */
#include "sim/RobberySimulation.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "model/HouseModel.h"
#include "model/houseMapText.h"
#include "model/pathFind.h"

using namespace simProp;

// Starts with no house: mHouseMapSet is false and mFullMapD is 0, which the move, tool and key
// methods test before touching the arrays. A goal of -1 matches no cell index.
RobberySimulation::RobberySimulation(const SimRules *inRules)
    : mRules(inRules),
      mEngine(inRules),
      mHouseMapSet(false),
      mHouseMapReplacedByDefault(false),
      mNumMapSpots(0),
      mFullMapD(0),
      mSubMapOffsetX(0),
      mSubMapOffsetY(0),
      mStartIndex(0),
      mGoalIndex(-1),
      mRobberIndex(0),
      mLastRobberIndex(0),
      mRobberState(0),
      mRobberOrientation(1),
      mWifeMoney(0),
      mForbiddenMoveHappened(false),
      mDeadFamilyBlocking(true),
      mAllFamilyObjectsHaveExitPath(true),
      mToolTargetPickedFullIndex(-1),
      mSuccess(0),
      mDead(false),
      mDeathSourceID(-1),
      mDeathSourceState(1),
      mFamilyAndMobilesProcessedAtEnd(false),
      mCurrentTool(-1),
      mToolJustUsed(false),
      mSafeMoveMode(false),
      mSafeMoveProposed(false),
      mSafeMoveConfirmed(false),
      mSafeMoveIndex(-1),
      mFinalMapReady(false),
      mRobberStoleFromWife(false) {
    memset(mTargetVisibleMap, 0, sizeof(mTargetVisibleMap));
    memset(mTargetVisibleUnderSlipMap, 0, sizeof(mTargetVisibleUnderSlipMap));
    memset(mTargetShroudPunchThroughMap, 0, sizeof(mTargetShroudPunchThroughMap));
    memset(mTileVisibleMap, 0, sizeof(mTileVisibleMap));
}

// ------------------------------------------------------------------ map text

MapPropertyTest RobberySimulation::propertyTest() const {
    // The lambda captures the rules pointer and not this, so the returned test depends on the rule
    // book staying alive, not on this object.
    const SimRules *rules = mRules;
    return [rules](int inID, int inState, propertyID inProperty) {
        return rules->isPropertySet(inID, inState, inProperty);
    };
}

// The order matters here: the arrays must be in place before the exit paths are searched, the
// paths before the family lists are sized, and those lists before the settling step at the end
// walks through them.
void RobberySimulation::setHouseMap(const char *inHouseMap) {
    // A fresh robbery.
    mSuccess = 0;
    mDead = false;
    mDeathSourceID = -1;
    mDeathSourceState = 1;
    mFamilyAndMobilesProcessedAtEnd = false;
    mFinalMapReady = false;
    mCurrentTool = -1;
    mToolTargetFullIndices.clear();
    mToolTargetPickedFullIndex = -1;
    mToolJustUsed = false;
    mSafeMoveProposed = false;
    mSafeMoveConfirmed = false;
    mSafeMoveIndex = -1;
    mMoveList.clear();

    // The map model.
    mHouseMapSet = true;
    HouseMapLayers layers;
    // One member per family object of the rule book.
    int familyObjects = 0;
    // Counts IDs that have the family property in at least one state, so an object that is family
    // in just some of its states is included.
    for (int id = 0; id < mRules->getIDSpaceSize(); id++) {
        if (mRules->isObjectKnown(id) && mRules->isPropertyEverSet(id, family)) {
            familyObjects++;
        }
    }
    readHouseMapText(inHouseMap, propertyTest(), &layers, familyObjects);
    mHouseMapReplacedByDefault = layers.replacedByDefault;
    int D = layers.fullMapD;
    mFullMapD = D;
    // The cell count has to be read before the ID vector is moved out of layers on the lines
    // below.
    mNumMapSpots = (int)layers.ids.size();
    int n = mNumMapSpots;
    mHouseMapIDs = std::move(layers.ids);
    mHouseMapCellStates = std::move(layers.states);
    mHouseMapMobileIDs = std::move(layers.mobileIDs);
    mHouseMapMobileCellStates = std::move(layers.mobileStates);
    // A new map never keeps the vault of the one before.
    mGoalIndex = layers.goalIndex;

    // The start cell is on the left edge in the middle row: with D = 32 it is 32 * 16 = 512, which
    // is x 0, y 16.
    mStartIndex = D * (D / 2);
    mSubMapOffsetX = -1;  // forces the window move below to count as a change
    mSubMapOffsetY = -1;
    setVisibleOffset(initialWindowOffsetX(D), initialWindowOffsetY(D));
    mRobberIndex = mStartIndex;
    mLastRobberIndex = mStartIndex;
    mRobberState = 0;
    mRobberOrientation = 1;
    mDeadFamilyBlocking = true;
    // The first search treats dead family as blocking, as set on the line above. It fills both
    // mFamilyExitPaths and the flag tested further down.
    checkExitPaths();
    mForbiddenMoveHappened = false;

    // Where each mobile started.
    mHouseMapMobileStartingPositions.assign(n, -1);
    // The value is the cell's own index, or -1 where no mobile stands. The engine receives this
    // array with each step, and processFamilyAndMobilesAtEnd reads entry i as the home of the
    // mobile that is then at i.
    for (int i = 0; i < n; i++) {
        if (mHouseMapMobileIDs[i] != 0) {
            mHouseMapMobileStartingPositions[i] = i;
        }
    }

    // If someone has no way out, the search is repeated with dead family not blocking, and its
    // paths replace the first ones. The flag is then set back, because getBlockedMap uses it again
    // during play.
    if (!mAllFamilyObjectsHaveExitPath) {
        printf("All family don't have paths.  Looking again...\n");
        mDeadFamilyBlocking = false;
        checkExitPaths();
        mDeadFamilyBlocking = true;
    }

    // The order of mFamilyExitPaths numbers the members; progress, object, status and seen flag
    // are parallel arrays under the same number. Status 1 is alive, 0 is dead and 2 is gone
    // through the start cell.
    int members = (int)mFamilyExitPaths.size();
    mFamilyExitPathProgress.assign(members, 0);
    mFamilyObjects.assign(members, 0);
    mFamilyStatus.assign(members, 1);
    mFamilySeenRobber.assign(members, false);
    for (int m = 0; m < members; m++) {
        // The first path cell is where the member stands now, so the object's ID is read from
        // there. This needs a path of at least one cell per member.
        const GridPos &first = mFamilyExitPaths[m][0];
        mFamilyObjects[m] = mHouseMapIDs[first.x + first.y * D];
    }

    mRobberStoleFromWife = false;
    resetToggledStates(1, false);
    mRobberState = 1;

    memset(mTargetVisibleMap, 0, sizeof(mTargetVisibleMap));
    memset(mTargetVisibleUnderSlipMap, 0, sizeof(mTargetVisibleUnderSlipMap));
    memset(mTargetShroudPunchThroughMap, 0, sizeof(mTargetShroudPunchThroughMap));
    memset(mTileVisibleMap, 0, sizeof(mTileVisibleMap));
    // The listener hears of the new map before the settling step, so any mobile movement reported
    // by that step belongs to the map it already knows.
    if (mListener != nullptr) {
        mListener->mapStarted();
    }

    // The house settles before the first move; nothing walks.
    mEngine.freezeMobileObjects(true);
    // Freezing also skips the flight and sight steps, so no member can notice the robber while the
    // house settles. He stands on the start cell, which the death check leaves out.
    applyTransitionsAndProcess();
    mEngine.freezeMobileObjects(false);
}

std::string RobberySimulation::getHouseMap() {
    if (!mHouseMapSet) {
        return std::string();
    }
    // After the robbery has ended, the first call moves the end map into the live arrays and drops
    // the copy. Later calls find the flag cleared and write the same live arrays again, so the
    // result stays the same.
    if (mFinalMapReady) {
        mHouseMapIDs = mHouseMapFinalIDs;
        mHouseMapCellStates = mHouseMapFinalCellStates;
        mHouseMapMobileIDs = mHouseMapMobileFinalIDs;
        mHouseMapMobileCellStates = mHouseMapMobileFinalCellStates;
        mFinalMapReady = false;
        mHouseMapFinalIDs.clear();
        mHouseMapFinalCellStates.clear();
        mHouseMapMobileFinalIDs.clear();
        mHouseMapMobileFinalCellStates.clear();
    }
    return writeHouseMapText(mNumMapSpots, mHouseMapIDs.data(), mHouseMapCellStates.data(),
                             mHouseMapMobileIDs.data(), mHouseMapMobileCellStates.data(),
                             propertyTest());
}

// ------------------------------------------------------------- map helpers

int RobberySimulation::getCellID(int inFullIndex) const {
    // An index off the map reads as ID 0, the value this code uses for an empty cell. The next
    // three getters treat it the same way.
    return inFullIndex >= 0 && inFullIndex < mNumMapSpots ? mHouseMapIDs[inFullIndex] : 0;
}
int RobberySimulation::getCellState(int inFullIndex) const {
    return inFullIndex >= 0 && inFullIndex < mNumMapSpots ? mHouseMapCellStates[inFullIndex] : 0;
}
int RobberySimulation::getMobileID(int inFullIndex) const {
    return inFullIndex >= 0 && inFullIndex < mNumMapSpots ? mHouseMapMobileIDs[inFullIndex] : 0;
}
int RobberySimulation::getMobileState(int inFullIndex) const {
    return inFullIndex >= 0 && inFullIndex < mNumMapSpots ? mHouseMapMobileCellStates[inFullIndex]
                                                          : 0;
}
int RobberySimulation::getMobileStartingPosition(int inFullIndex) const {
    // Off the map gives -1, the same value as a cell whose mobile has no recorded start.
    return inFullIndex >= 0 && inFullIndex < mNumMapSpots
               ? mHouseMapMobileStartingPositions[inFullIndex]
               : -1;
}

// Turns a map index into an index in the 13 by 13 window, or -1 outside it. With D = 32 and offset
// (0, 10), cell 512 is x 0, y 16, so row 6 and sub index 78.
int RobberySimulation::fullToSub(int inFullIndex) const {
    if (inFullIndex < 0 || inFullIndex >= mFullMapD * mFullMapD) {
        return -1;
    }
    int x = inFullIndex % mFullMapD - mSubMapOffsetX;
    int y = inFullIndex / mFullMapD - mSubMapOffsetY;
    if (x < 0 || x > 12 || y < 0 || y > 12) {
        return -1;
    }
    return x + y * 13;
}

// The inverse of fullToSub: with D = 32 and offset (0, 10), sub index 78 is column 0, row 6,
// giving 0 + 16 * 32 = 512. There is no range check; it relies on an index from 0 to 168 and on
// the window lying on the map.
int RobberySimulation::subToFull(int inSubIndex) const {
    return (inSubIndex % 13 + mSubMapOffsetX) + (inSubIndex / 13 + mSubMapOffsetY) * mFullMapD;
}

// Looks at the floor layer alone, so a mobile on the cell does not count. Off the map the answer
// is false, which for blocking means "not blocked", so callers have to check the range themselves.
bool RobberySimulation::isMapPropertySet(int inFullIndex, ID inProperty) const {
    if (inFullIndex < 0 || inFullIndex >= mNumMapSpots) {
        return false;
    }
    return mRules->isPropertySet(mHouseMapIDs[inFullIndex], mHouseMapCellStates[inFullIndex],
                                 inProperty);
}

// A cell outside the window counts as unseen, whatever lies between it and the robber.
bool RobberySimulation::isFullCellVisible(int inFullIndex) const {
    int sub = fullToSub(inFullIndex);
    return sub >= 0 && mTileVisibleMap[sub];
}

// The struct holds pointers into the member vectors. It is meant for immediate use, since loading
// a map or swapping in the end map replaces that storage.
HouseLayers RobberySimulation::layers() {
    HouseLayers l;
    l.fullMapD = mFullMapD;
    l.numCells = mNumMapSpots;
    l.ids = mHouseMapIDs.data();
    l.states = mHouseMapCellStates.data();
    l.mobileIDs = mHouseMapMobileIDs.data();
    l.mobileStates = mHouseMapMobileCellStates.data();
    return l;
}

// The leading :: in the body picks the free function over this method of the same name.
void RobberySimulation::resetToggledStates(int inTargetState, bool inForceUnstuck) {
    ::resetToggledStates(layers(), propertyTest(), inTargetState, inForceUnstuck);
}

// Built anew from the present map on each call, so the caller may change its copy, as the wife's
// search does.
std::vector<uint8_t> RobberySimulation::getBlockedMap() {
    return houseBlockedMap(layers(), propertyTest(), mDeadFamilyBlocking);
}

// Replaces the whole path list, which makes old progress values meaningless. setHouseMap therefore
// resets progress after its last call to this.
void RobberySimulation::checkExitPaths() {
    FamilyExitPaths found = findFamilyExitPaths(layers(), propertyTest(), mDeadFamilyBlocking);
    mFamilyExitPaths = std::move(found.paths);
    mAllFamilyObjectsHaveExitPath = found.allHaveExitPath;
}

std::string RobberySimulation::getFamilyExitPaths() const {
    return familyExitPathsText(mFamilyExitPaths, mFullMapD);
}

// ------------------------------------------------------------------ window

void RobberySimulation::setVisibleOffset(int inXOffset, int inYOffset) {
    // The window never leaves the map: the shroud and the sub-cell lookups
    // index the map through it.
    int maxOffset = mFullMapD - 13;
    // With D = 32 the largest offset is 19, so the window then covers cells 19 to 31. A map
    // narrower than 13 pins the offset to 0.
    if (maxOffset < 0) maxOffset = 0;
    if (inXOffset > maxOffset) inXOffset = maxOffset;
    if (inYOffset > maxOffset) inYOffset = maxOffset;
    if (inXOffset < 0) inXOffset = 0;
    if (inYOffset < 0) inYOffset = 0;
    // The change must be taken before the old offsets are overwritten; the listener receives it so
    // that it can shift what it holds for the window.
    int dx = inXOffset - mSubMapOffsetX;
    int dy = inYOffset - mSubMapOffsetY;
    if (mSubMapOffsetX < 0) {
        dx = dy = 0;  // no window before: nothing to carry over
    }
    mSubMapOffsetX = inXOffset;
    mSubMapOffsetY = inYOffset;
    if (mListener != nullptr) {
        mListener->windowSet(dx, dy);
    }
}

// ------------------------------------------------------------------ moves

bool RobberySimulation::baseMoveRobber(int inNewIndex) {
    // Returns true when the robber really moved. A cell that is blocked or outside the window also
    // sets mForbiddenMoveHappened; staying put or naming a cell that is not a neighbour just
    // returns false.
    int D = mFullMapD;
    int sub = fullToSub(inNewIndex);
    if (sub < 0 || isMapPropertySet(inNewIndex, blocking)) {
        mForbiddenMoveHappened = true;
        return false;
    }
    if (inNewIndex == mRobberIndex) {
        return false;
    }
    int x = mRobberIndex % D, y = mRobberIndex / D;
    int nx = inNewIndex % D, ny = inNewIndex / D;
    int dx = nx - x, dy = ny - y;
    // Comparing columns and rows, not indices, rejects a wrap around the edge: with D = 32, cells
    // 31 and 32 are consecutive, but dx = -31 and dy = 1 add up to 32.
    if (abs(dx) + abs(dy) != 1) {
        return false;
    }
    // Orientations are 1 for right, 3 for left, 0 for a growing y and 2 for a shrinking y. The up
    // key adds 1 to y, so 0 faces up.
    if (dx == 1) mRobberOrientation = 1;
    if (dx == -1) mRobberOrientation = 3;
    if (dy == 1) mRobberOrientation = 0;
    if (dy == -1) mRobberOrientation = 2;
    // The previous cell is kept because the engine step is given both the old and the new
    // position.
    mLastRobberIndex = mRobberIndex;
    mRobberIndex = inNewIndex;

    int col = nx - mSubMapOffsetX, row = ny - mSubMapOffsetY;
    // Scrolling starts within three cells of the window's edge and puts the robber just past the
    // middle. Column 10 gives 7 / 2 + 2 = 5, so he ends in column 5; column 2 gives -9 / 2 - 1 =
    // -5, since division cuts toward zero, so he ends in column 7.
    auto shiftFor = [](int inCell) {
        if (inCell >= 10) return (2 * inCell - 13) / 2 + 2;
        if (inCell <= 2) return (2 * inCell - 13) / 2 - 1;
        return 0;
    };
    int shiftX = shiftFor(col), shiftY = shiftFor(row);
    if (shiftX != 0 || shiftY != 0) {
        int ox = mSubMapOffsetX + shiftX, oy = mSubMapOffsetY + shiftY;
        // Clamped here as well as in setVisibleOffset, so that the comparison below can tell when
        // the window is already at the map's edge and spare the listener a call.
        if (ox > D - 13) ox = D - 13;
        if (ox < 0) ox = 0;
        if (oy > D - 13) oy = D - 13;
        if (oy < 0) oy = 0;
        if (ox != mSubMapOffsetX || oy != mSubMapOffsetY) {
            setVisibleOffset(ox, oy);
        }
    }
    return true;
}

void RobberySimulation::moveRobber(int inNewIndex) {
    // Once the robbery has ended, or before a map is set, a move changes nothing and is not
    // logged.
    if (!mHouseMapSet || mSuccess != 0 || mDead) {
        return;
    }
    // Moving puts the tool away, since its target list was worked out from the cell he is leaving.
    mCurrentTool = -1;
    mToolTargetFullIndices.clear();
    mToolTargetPickedFullIndex = -1;
    mToolJustUsed = false;

    // In this mode the first call just records the cell and returns without using up a turn.
    // keyDown confirms and calls again with the same index, which passes the test; a different
    // index becomes a new proposal.
    if (mSafeMoveMode) {
        if (!(mSafeMoveProposed && mSafeMoveConfirmed && mSafeMoveIndex == inNewIndex)) {
            mSafeMoveProposed = true;
            mSafeMoveConfirmed = false;
            mSafeMoveIndex = inNewIndex;
            return;
        }
        mSafeMoveProposed = false;
        mSafeMoveConfirmed = false;
        mSafeMoveIndex = -1;
    }

    // The result is not used: a refused step still lets the house take its turn, and the log then
    // names the cell where the robber stayed.
    baseMoveRobber(inNewIndex);

    // The money of a fallen wife.
    int robberCellID = getCellID(mRobberIndex);
    // The wife is looked up by ID in state 0, whatever state the cell is in now. The money goes
    // only if some wife member already has status 0, so stepping on the object is not enough.
    if (mRules->isPropertySet(robberCellID, 0, wife)) {
        for (size_t m = 0; m < mFamilyStatus.size(); m++) {
            if (mFamilyStatus[m] == 0 && mRules->isPropertySet(mFamilyObjects[m], 0, wife)) {
                mRobberStoleFromWife = true;
                mWifeMoney = 0;
                break;
            }
        }
    }

    applyTransitionsAndProcess();

    // Logged after the turn, so a move that killed the robber is recorded too. The number is the
    // cell he ended on, for example "m513".
    mMoveList.push_back("m" + std::to_string(mRobberIndex));

    // The vault is tested after the turn has been processed. The death check leaves out the vault
    // cell, so arriving there cannot kill him in the same turn.
    if (mRobberIndex == mGoalIndex && !mDead) {
        mSuccess = 1;
        processFamilyAndMobilesAtEnd();
    }
}

void RobberySimulation::robberTriedToLeave() {
    if (!mHouseMapSet || mSuccess != 0 || mDead) {
        return;
    }
    // Success 2 means he left, as opposed to 1 for reaching the vault. Leaving runs no engine
    // step; it goes straight to the end map.
    mSuccess = 2;
    processFamilyAndMobilesAtEnd();
    mMoveList.push_back("L");
}

void RobberySimulation::specialKeyDown(int inKeyCode) {
    // A size of 0 means no map has been loaded, and the division below would fail on it.
    int D = mFullMapD;
    if (D <= 0) {
        return;
    }
    int x = mRobberIndex % D, y = mRobberIndex / D;
    int nx = x, ny = y;
    switch (inKeyCode) {
        case kKeyLeft:
            if (x > 0) {
                nx--;
            } else if (mRobberIndex == mStartIndex) {
                // The start cell is on the left edge, so pressing left there means walking out of
                // the house. Elsewhere on that edge the destination stays the same and the key is
                // ignored below.
                robberTriedToLeave();
                return;
            }
            break;
        case kKeyRight:
            if (x < D - 1) nx++;
            break;
        case kKeyDown:
            if (y > 0) ny--;
            break;
        case kKeyUp:
            if (y < D - 1) ny++;
            break;
        default:
            return;
    }
    int dest = nx + ny * D;
    // Unlike a direct call to moveRobber, a key press toward a wall or the map's edge costs no
    // turn.
    if (dest == mRobberIndex || isMapPropertySet(dest, blocking)) {
        return;
    }
    // In state 0 the keys will not take him onto a deadly floor cell. setHouseMap puts him in
    // state 1, where this does not hold him back.
    if (mRobberState == 0 && isMapPropertySet(dest, deadly)) {
        return;
    }
    moveRobber(dest);
}

void RobberySimulation::keyDown(unsigned char inASCII) {
    // 13 is the ASCII carriage return. It plays the stored proposal, and the confirmed flag has to
    // be set first or moveRobber would just propose it again.
    if (inASCII == 13 && mSafeMoveMode && mSafeMoveProposed) {
        mSafeMoveConfirmed = true;
        moveRobber(mSafeMoveIndex);
    }
}

void RobberySimulation::setSafeMoveMode(bool inOn) {
    // Switching the mode either way drops a waiting proposal, so an old one cannot be confirmed
    // later.
    mSafeMoveMode = inOn;
    mSafeMoveProposed = false;
    mSafeMoveConfirmed = false;
    mSafeMoveIndex = -1;
}

// ------------------------------------------------------------------ tools

void RobberySimulation::startUsingTool(int inToolID) {
    mSafeMoveProposed = false;
    mSafeMoveConfirmed = false;
    mSafeMoveIndex = -1;
    // A refused tool sets the forbidden flag and leaves any tool selected earlier as it was.
    // Selecting a tool takes no turn; that happens in fireToolAt.
    if (!mHouseMapSet || !mRules->getToolInRange(inToolID) || mSuccess != 0 || mDead) {
        mForbiddenMoveHappened = true;
        return;
    }
    mCurrentTool = inToolID;
    mToolTargetPickedFullIndex = -1;
    computeToolTargets();
}

void RobberySimulation::stopUsingTool() {
    mCurrentTool = -1;
    mToolTargetFullIndices.clear();
    mToolTargetPickedFullIndex = -1;
}

void RobberySimulation::computeToolTargets() {
    // Spreads outward from the robber's cell, one orthogonal step per round, for as many rounds as
    // the tool's reach. A reach of 2 therefore covers cells up to two steps away, around obstacles
    // and not through them.
    int D = mFullMapD;
    int cells = D * D;
    std::vector<uint8_t> inList(cells, 0);
    std::vector<int> list(1, mRobberIndex);
    inList[mRobberIndex] = 1;
    int reach = mRules->getToolReach(mCurrentTool);
    for (int round = 0; round < reach; round++) {
        // The count is fixed before the round, so cells added now are not spread from until the
        // next one. Otherwise a single round could run on through the whole visible area.
        size_t count = list.size();
        for (size_t k = 0; k < count; k++) {
            int c = list[k];
            // A blocking cell can itself be reached, and so be a target, but the spread does not
            // continue beyond it.
            if (isMapPropertySet(c, blocking)) {
                continue;
            }
            int x = c % D, y = c / D;
            const int nx[4] = {x - 1, x, x + 1, x};
            const int ny[4] = {y, y + 1, y, y - 1};
            for (int d = 0; d < 4; d++) {
                if (nx[d] < 0 || nx[d] >= D || ny[d] < 0 || ny[d] >= D) {
                    continue;
                }
                int n = nx[d] + ny[d] * D;
                // Uses the visibility left by the last processed turn; a cell the robber cannot
                // see is neither a target nor a way through.
                if (inList[n] || !isFullCellVisible(n)) {
                    continue;
                }
                inList[n] = 1;
                list.push_back(n);
            }
        }
        if (list.size() == count) {
            break;  // nothing more can be reached
        }
    }
    mToolTargetFullIndices.clear();
    for (int c : list) {
        // The robber's own cell and the start cell are left out, even if the tool would change
        // what is there.
        if (c == mRobberIndex || c == mStartIndex) {
            continue;
        }
        // A cell is a target if the tool would change the state of its floor object or its mobile.
        // A rule that leads back to the same state does not count.
        bool floorChanges = mRules->checkTransition(mHouseMapIDs[c], mHouseMapCellStates[c],
                                                    mCurrentTool, -1) != mHouseMapCellStates[c];
        bool mobileChanges =
            mHouseMapMobileIDs[c] != 0 &&
            mRules->checkTransition(mHouseMapMobileIDs[c], mHouseMapMobileCellStates[c],
                                    mCurrentTool, -1) != mHouseMapMobileCellStates[c];
        if (floorChanges || mobileChanges) {
            mToolTargetFullIndices.push_back(c);
        }
    }
}

bool RobberySimulation::isToolTarget(int inFullIndex) const {
    for (int c : mToolTargetFullIndices) {
        if (c == inFullIndex) {
            return true;
        }
    }
    return false;
}

void RobberySimulation::pickToolTarget(int inFullIndex) {
    // A pick outside the target list is ignored and leaves the previous pick standing.
    if (mCurrentTool != -1 && isToolTarget(inFullIndex)) {
        mToolTargetPickedFullIndex = inFullIndex;
    }
}

bool RobberySimulation::fireToolAt(int inFullIndex) {
    // The target need not have been picked first, but it must be in the list made by
    // startUsingTool.
    if (mCurrentTool == -1 || !isToolTarget(inFullIndex) || mSuccess != 0 || mDead) {
        return false;
    }
    int tool = mCurrentTool;
    // The entry names tool and cell, so tool 5 on cell 513 gives "t5@513".
    mMoveList.push_back("t" + std::to_string(tool) + "@" + std::to_string(inFullIndex));
    mEngine.applyToolTransition(mHouseMapIDs.data(), mHouseMapCellStates.data(),
                                mHouseMapMobileIDs.data(), mHouseMapMobileCellStates.data(),
                                mFullMapD, mFullMapD, tool, inFullIndex);
    // The tool has already changed its target; the house now reacts with mobiles frozen. This also
    // holds back the family's flight and sight, so using a tool gives nobody a step.
    mEngine.freezeMobileObjects(true);
    applyTransitionsAndProcess();
    mEngine.freezeMobileObjects(false);
    // The house has changed, so the target list no longer holds. The tool must be selected again
    // for another use.
    stopUsingTool();
    mToolJustUsed = true;
    return true;
}

bool RobberySimulation::getToolJustUsed() {
    // Reading clears the flag, so one use is reported once.
    bool used = mToolJustUsed;
    mToolJustUsed = false;
    return used;
}

// ------------------------------------------------------------------ family

bool RobberySimulation::familyStillInHouse(int inMember) const {
    // A path of length 1 has nowhere to lead, so that member stays in the house. With length 4,
    // progress 0 to 2 is inside and 3 is the end of the path.
    int length = (int)mFamilyExitPaths[inMember].size();
    return length == 1 || mFamilyExitPathProgress[inMember] < length - 1;
}

int RobberySimulation::pathCell(int inMember) const {
    // Gives the member's present cell, provided progress stays below the path length and goes up
    // exactly when the object moves.
    const GridPos &p = mFamilyExitPaths[inMember][mFamilyExitPathProgress[inMember]];
    return p.x + p.y * mFullMapD;
}

void RobberySimulation::startWifeSearchForDeadChild(int inIndex) {
    // Sends the first living wife toward the cell of a dead child by replacing the rest of her
    // path. The search ends with her, whether or not a way was found.
    int D = mFullMapD;
    for (size_t m = 0; m < mFamilyStatus.size(); m++) {
        if (mFamilyStatus[m] != 1) {
            continue;
        }
        int cell = pathCell((int)m);
        if (!isMapPropertySet(cell, wife)) {
            continue;
        }
        std::vector<uint8_t> blockedBytes = getBlockedMap();
        // The child's body may count as blocking, so its cell is opened in this copy to let the
        // path end there.
        blockedBytes[inIndex] = 0;
        std::vector<char> blockedChars(blockedBytes.begin(), blockedBytes.end());
        GridPos start = {cell % D, cell / D};
        GridPos goal = {inIndex % D, inIndex / D};
        int length = 0;
        GridPos *path = nullptr;
        if (pathFind(D, D, reinterpret_cast<bool *>(blockedChars.data()), start, goal, &length,
                     &path) &&
            length > 0) {
            std::vector<GridPos> &exitPath = mFamilyExitPaths[m];
            // Keeps the path up to her present cell and adds the new one without its first cell,
            // which is where she already stands. With progress 2 and a new path of 4 cells, 3 are
            // kept and 3 added.
            exitPath.resize(mFamilyExitPathProgress[m] + 1);
            exitPath.insert(exitPath.end(), path + 1, path + length);
            // The flight step moves those marked as having seen the robber, so this sets her
            // walking even if she has not seen him. As that step enters empty cells only, she
            // waits beside the body while it fills the cell.
            mFamilySeenRobber[m] = true;
        }
        // pathFind allocates the path for the caller. If it left the pointer null, delete[] does
        // nothing.
        delete[] path;
        return;
    }
}

bool RobberySimulation::getWifeKilledRobber() const {
    // Uses the source's ID and state as recorded at the moment of death, since that cell may have
    // changed afterwards.
    return mDead && mRules->isPropertySet(mDeathSourceID, mDeathSourceState, wife);
}

bool RobberySimulation::getWifeKilled() const {
    for (size_t m = 0; m < mFamilyStatus.size(); m++) {
        if (mFamilyStatus[m] == 0 && mRules->isPropertySet(mFamilyObjects[m], 0, wife)) {
            return true;
        }
    }
    return false;
}

int RobberySimulation::getFamilyKilledCount() const {
    int count = 0;
    // Members who got away have status 2 and are not counted.
    for (int s : mFamilyStatus) {
        if (s == 0) {
            count++;
        }
    }
    return count;
}

// ------------------------------------------------------------- processing

void RobberySimulation::applyTransitionsAndProcess() {
    // Plays one turn of the house. The steps build on each other: deaths are noted before anyone
    // walks, the engine acts on the new positions, the death check looks at the engine's result,
    // and sight comes last.
    const int D = mFullMapD;
    const int cells = D * D;
    const int members = (int)mFamilyStatus.size();

    // 1. Deaths in the family.
    for (int m = 0; m < members; m++) {
        if (!familyStillInHouse(m)) {
            continue;
        }
        int cell = pathCell(m);
        // The status test lets each death through once, so a body does not restart the wife's
        // search on later turns.
        if (isMapPropertySet(cell, deadFamily) && mFamilyStatus[m] != 0) {
            if (isMapPropertySet(cell, son) || isMapPropertySet(cell, daughter)) {
                // This runs before the flight step, so the wife can take her first step toward the
                // child in the same turn.
                startWifeSearchForDeadChild(cell);
            }
            mFamilyStatus[m] = 0;
        }
    }

    // 2. Flight of those who have seen the robber.
    if (!mEngine.areMobilesFrozen()) {
        for (int m = 0; m < members; m++) {
            if (!mFamilySeenRobber[m]) {
                continue;
            }
            const std::vector<GridPos> &path = mFamilyExitPaths[m];
            int length = (int)path.size();
            int cell = pathCell(m);
            if (familyStillInHouse(m)) {
                // The dead stay where they fell, and a member with a one-cell path has no next
                // cell to read.
                if (isMapPropertySet(cell, deadFamily) || length == 1) {
                    continue;
                }
                const GridPos &next = path[mFamilyExitPathProgress[m] + 1];
                int nextCell = next.x + next.y * D;
                // A member steps only onto empty floor where the robber does not stand. Otherwise
                // progress is unchanged and the same step is tried again next turn.
                if (nextCell != mRobberIndex && mHouseMapIDs[nextCell] == 0) {
                    mHouseMapIDs[nextCell] = mHouseMapIDs[cell];
                    mHouseMapCellStates[nextCell] = mHouseMapCellStates[cell];
                    mHouseMapIDs[cell] = 0;
                    mHouseMapCellStates[cell] = 1;
                    if (mListener != nullptr) {
                        mListener->floorObjectMoved(cell, nextCell);
                    }
                    // Must go up together with the move of the object above, or pathCell would
                    // point at the wrong cell.
                    mFamilyExitPathProgress[m]++;
                }
            } else if (length > 1 && mFamilyStatus[m] == 1 && cell == mStartIndex &&
                       mHouseMapIDs[cell] == mFamilyObjects[m]) {
                // Whoever reached the start cell on an earlier turn is taken off the map now, so
                // they can be seen there in between. Testing for the start cell keeps out a wife
                // whose path ends at her child.
                mHouseMapIDs[cell] = 0;
                mHouseMapCellStates[cell] = 1;
                mFamilyStatus[m] = 2;
            }
        }
    }

    // 3. One engine step.  The engine carries a number along with every
    // mobile it moves; each cell's own index, carried so, tells the
    // listener where every mobile came from.
    float *origins = nullptr;
    if (mListener != nullptr) {
        mMobileOriginScratch.resize(cells);
        for (int i = 0; i < cells; i++) {
            // A float holds whole numbers exactly up to 16777216, so a cell index below that comes
            // back unchanged.
            mMobileOriginScratch[i] = (float)i;
        }
        origins = mMobileOriginScratch.data();
    }
    mEngine.applyTransitions(mHouseMapIDs.data(), mHouseMapCellStates.data(),
                             mHouseMapMobileIDs.data(), mHouseMapMobileCellStates.data(),
                             mHouseMapMobileStartingPositions.data(), origins, D, D, mRobberIndex,
                             mLastRobberIndex, mStartIndex);
    if (origins != nullptr) {
        bool moved = false;
        mMobileOrigins.resize(cells);
        for (int i = 0; i < cells; i++) {
            // Entry i names the cell where the number now at i began the step. The listener is
            // called only if at least one entry differs from its own index.
            mMobileOrigins[i] = (int)origins[i];
            moved = moved || mMobileOrigins[i] != i;
        }
        if (moved) {
            mListener->mobilesMoved(mMobileOrigins);
        }
    }

    // 5. Death check.
    if (!mDead && mRobberIndex != mStartIndex && mRobberIndex != mGoalIndex) {
        // Gathers up to five cells: his own, tested for deadly, and the orthogonal neighbours,
        // tested for deadlyAdjacent. The edge tests keep a neighbour from wrapping into another
        // row or falling off the map.
        int rx = mRobberIndex % D, ry = mRobberIndex / D;
        int checkCells[5];
        ID checkProperty[5];
        int numChecks = 0;
        checkCells[numChecks] = mRobberIndex;
        checkProperty[numChecks++] = deadly;
        if (rx > 0) {
            checkCells[numChecks] = mRobberIndex - 1;
            checkProperty[numChecks++] = deadlyAdjacent;
        }
        if (rx < D - 1) {
            checkCells[numChecks] = mRobberIndex + 1;
            checkProperty[numChecks++] = deadlyAdjacent;
        }
        if (ry > 0) {
            checkCells[numChecks] = mRobberIndex - D;
            checkProperty[numChecks++] = deadlyAdjacent;
        }
        if (ry < D - 1) {
            checkCells[numChecks] = mRobberIndex + D;
            checkProperty[numChecks++] = deadlyAdjacent;
        }
        for (int k = 0; k < numChecks; k++) {
            int c = checkCells[k];
            int sourceID = -1, sourceState = 0;
            // His own cell comes first, and on any cell the floor comes before the mobile. The
            // first match is recorded as the cause of death and ends the loop.
            if (mRules->isPropertySet(mHouseMapIDs[c], mHouseMapCellStates[c], checkProperty[k])) {
                sourceID = mHouseMapIDs[c];
                sourceState = mHouseMapCellStates[c];
            } else if (mHouseMapMobileIDs[c] != 0 &&
                       mRules->isPropertySet(mHouseMapMobileIDs[c], mHouseMapMobileCellStates[c],
                                             checkProperty[k])) {
                sourceID = mHouseMapMobileIDs[c];
                sourceState = mHouseMapMobileCellStates[c];
            }
            if (sourceID != -1) {
                mDead = true;
                mDeathSourceID = sourceID;
                mDeathSourceState = sourceState;
                // The robber is treated as an object with rules of his own: what killed him
                // selects the state he changes to.
                mRobberState =
                    mRules->checkTransition(kRobberID, mRobberState, sourceID, sourceState);
                mSuccess = 0;
                // The end map is copied here, before the visibility rules below run, so changes
                // they make in this turn do not reach it.
                processFamilyAndMobilesAtEnd();
                break;
            }
        }
    }

    // 6. What the robber sees, and the rules that react to being seen.
    recomputeVisibility();
    mFullVisibleScratch.assign(cells, 0);
    for (int s = 0; s < kNumVisTiles; s++) {
        // Spreads the 13 by 13 window onto an array for the whole map, because the engine works in
        // map indices. Cells outside the window stay 0.
        if (mTileVisibleMap[s]) {
            int full = subToFull(s);
            if (full >= 0 && full < cells) {
                mFullVisibleScratch[full] = 1;
            }
        }
    }
    static_assert(sizeof(bool) == sizeof(uint8_t), "flag arrays are bytes");
    mEngine.applyVisibilityTransitions(mHouseMapIDs.data(), mHouseMapCellStates.data(),
                                       mHouseMapMobileIDs.data(), mHouseMapMobileCellStates.data(),
                                       D, D,
                                       reinterpret_cast<const bool *>(mFullVisibleScratch.data()));

    // 7. Sight.
    if (!mEngine.areMobilesFrozen()) {
        for (int m = 0; m < members; m++) {
            // A member notices the robber when he can see their cell. As the flight step has
            // already run, they start walking on a later turn.
            if (mFamilyStatus[m] == 1 && !mFamilySeenRobber[m] && isFullCellVisible(pathCell(m))) {
                mFamilySeenRobber[m] = true;
            }
        }
    }
}

// -------------------------------------------------------------- end map

void RobberySimulation::processFamilyAndMobilesAtEnd() {
    // Several endings lead here; the flag makes sure that the first one builds the end map and
    // later calls leave it alone.
    if (!mHouseMapSet || mFamilyAndMobilesProcessedAtEnd) {
        return;
    }
    mFamilyAndMobilesProcessedAtEnd = true;
    const int D = mFullMapD;
    const int members = (int)mFamilyStatus.size();

    // Works on copies, so the live house stays as it was until getHouseMap swaps the result in.
    std::vector<int> ids = mHouseMapIDs, states = mHouseMapCellStates;
    for (int m = 0; m < members; m++) {
        // The living with a way out are all lifted off first, so one member's present cell does
        // not block the place of another.
        if (mFamilyStatus[m] == 1 && mFamilyExitPaths[m].size() > 1) {
            int cell = pathCell(m);
            ids[cell] = 0;
            states[cell] = 1;
        }
    }
    // A place is free if its floor is empty and no mobile there has noFamilyStartHere; other
    // mobiles do not stand in the way.
    auto freeForFamily = [&](int inCell) {
        return ids[inCell] == 0 &&
               !(mHouseMapMobileIDs[inCell] != 0 &&
                 mRules->isPropertySet(mHouseMapMobileIDs[inCell],
                                       mHouseMapMobileCellStates[inCell], noFamilyStartHere));
    };
    for (int m = 0; m < members; m++) {
        const std::vector<GridPos> &path = mFamilyExitPaths[m];
        // Members with status 2 pass this test, so those who fled are put back in the house. The
        // dead, and those with a one-cell path, stay where the copy has them.
        if (mFamilyStatus[m] == 0 || path.size() <= 1) {
            continue;
        }
        int place = -1;
        // Tries the path from its beginning, so a member returns to the starting cell if it is
        // free. The last path cell is left out.
        for (size_t k = 0; k + 1 < path.size() && place == -1; k++) {
            int c = path[k].x + path[k].y * D;
            if (freeForFamily(c)) {
                place = c;
            }
        }
        // If the path has no room, columns are searched from x = 1, each from the middle row up
        // and then down. With D = 32 that is (1,16) to (1,31), then (1,15) to (1,0), then column
        // 2.
        for (int x = 1; x < D && place == -1; x++) {
            for (int y = D / 2; y < D && place == -1; y++) {
                if (freeForFamily(x + y * D)) place = x + y * D;
            }
            for (int y = D / 2 - 1; y >= 0 && place == -1; y--) {
                if (freeForFamily(x + y * D)) place = x + y * D;
            }
        }
        // If the whole search finds no free cell, the member is absent from the end map.
        if (place != -1) {
            ids[place] = mFamilyObjects[m];
            states[place] = 1;
        }
    }

    std::vector<int> mids = mHouseMapMobileIDs, mstates = mHouseMapMobileCellStates;
    std::vector<int> returning;
    for (int i = 0; i < D * D; i++) {
        // Mobiles that are neither stuck nor sleeping are lifted in a first pass. Two that have
        // swapped places can then both go home, as neither blocks the other.
        if (mids[i] != 0 && !mRules->isPropertySet(mids[i], mstates[i], stuck) &&
            !mRules->isPropertySet(mids[i], mstates[i], sleeping)) {
            returning.push_back(i);
            mids[i] = 0;
            mstates[i] = 0;
        }
    }
    for (int i : returning) {
        int home = mHouseMapMobileStartingPositions[i];
        int place = -1;
        // Home comes first; if it is taken, the mobile stays at its present cell unless one placed
        // earlier has filled it. With neither free, it is left out of the end map.
        if (home >= 0 && home < D * D && mids[home] == 0) {
            place = home;
        } else if (mids[i] == 0) {
            place = i;
        }
        if (place != -1) {
            // ID and state come from the live arrays, since the copies were zeroed when the mobile
            // was lifted.
            mids[place] = mHouseMapMobileIDs[i];
            mstates[place] = mHouseMapMobileCellStates[i];
        }
    }

    mHouseMapFinalIDs = ids;
    mHouseMapFinalCellStates = states;
    mHouseMapMobileFinalIDs = mids;
    mHouseMapMobileFinalCellStates = mstates;
    mFinalMapReady = true;
}

std::string RobberySimulation::getMoveList() {
    // A robbery that is still open gets a closing "S". Asking twice in a row does not add a second
    // one, but the entry stays in the log, so this call changes the object.
    if (mSuccess == 0 && !mDead && (mMoveList.empty() || mMoveList.back() != "S")) {
        mMoveList.push_back("S");
    }
    if (mMoveList.empty()) {
        return "#";
    }
    // Entries are joined with # between them and none at the end, for example "m513#m514#S".
    std::string out;
    for (size_t k = 0; k < mMoveList.size(); k++) {
        if (k > 0) {
            out.push_back('#');
        }
        out += mMoveList[k];
    }
    return out;
}

// ------------------------------------------------------------ visibility

void RobberySimulation::recomputeVisibility() {
    memset(mTileVisibleMap, 0, sizeof(mTileVisibleMap));
    // If the window has been moved away from the robber, the maps are emptied, because the
    // calculation needs his position within the window.
    if (fullToSub(mRobberIndex) >= 0) {
        recomputeVisibilityInt();
    } else {
        memset(mTargetVisibleMap, 0, sizeof(mTargetVisibleMap));
        memset(mTargetVisibleUnderSlipMap, 0, sizeof(mTargetVisibleUnderSlipMap));
        memset(mTargetShroudPunchThroughMap, 0, sizeof(mTargetShroudPunchThroughMap));
    }
}

void RobberySimulation::recomputeVisibilityInt() {
    VisibilityInput in;
    // Zeroed whole, padding included: inputs are compared bytewise below.
    memset(&in, 0, sizeof(in));
    for (int s = 0; s < kNumVisTiles; s++) {
        int full = subToFull(s);
        // The mask answers several property questions about the floor object with one lookup per
        // cell.
        uint64_t m = mRules->getPropertyMask(mHouseMapIDs[full], mHouseMapCellStates[full]);
        in.visionBlocking[s] = (m & bit(visionBlocking)) != 0;
        in.thinShroud[s] = (m & bit(thinShroud)) != 0;
        // Stuck mobiles are left out here, while family on the floor layer counts in any state
        // whose mask has the family bit.
        bool livingMobile = mHouseMapMobileIDs[full] != 0 &&
                            !mRules->isPropertySet(mHouseMapMobileIDs[full],
                                                   mHouseMapMobileCellStates[full], stuck);
        in.punchable[s] = livingMobile || (m & bit(family)) != 0;
    }
    int sub = fullToSub(mRobberIndex);
    in.robberCol = sub % 13;
    in.robberRow = sub / 13;
    // The robber often stands where he stood a few steps ago in a house that
    // has not changed in his view; the result is a pure function of the
    // input, so earlier results are reused when the input matches exactly.
    VisibilityResult *found = nullptr;
    for (VisCacheEntry &e : mVisCache) {
        // With the cache switched off no entry matches, so the result is computed anew each time,
        // though it is still written to a slot below.
        if (mVisCacheEnabled && e.used && memcmp(&e.in, &in, sizeof(in)) == 0) {
            found = &e.out;
            break;
        }
    }
    if (found == nullptr) {
        if (mVisCache.empty()) {
            mVisCache.resize(kVisCacheSize);
        }
        // Slots are filled in turn, so when the cache is full the oldest result is overwritten.
        // The vector keeps its size after the first use, so the pointer taken into it stays valid
        // for the copies below.
        VisCacheEntry &e = mVisCache[mVisCacheNext];
        mVisCacheNext = (mVisCacheNext + 1) % kVisCacheSize;
        memcpy(&e.in, &in, sizeof(in));
        computeRobberVisibility(in, &e.out);
        e.used = true;
        found = &e.out;
    }
    const VisibilityResult &out = *found;
    // Copied out, because the cache slot may be overwritten by a later call while the member maps
    // must last until the next recompute.
    memcpy(mTileVisibleMap, out.tileVisible, sizeof(mTileVisibleMap));
    memcpy(mTargetVisibleMap, out.targetVisible, sizeof(mTargetVisibleMap));
    memcpy(mTargetVisibleUnderSlipMap, out.targetUnderSlip, sizeof(mTargetVisibleUnderSlipMap));
    memcpy(mTargetShroudPunchThroughMap, out.targetPunchThrough,
           sizeof(mTargetShroudPunchThroughMap));
}
