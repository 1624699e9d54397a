/*
 * Applies the house rules to borrowed layer arrays and keeps the editor's house on top of them.
 * The free functions read or change whatever HouseLayers point at, and the HouseModel methods pass
 * their own vectors through layers(). setMapText must come first: it fills the layers, copies them
 * as the baseline that editDiff compares against, and empties the undo history. Exit paths and
 * touched marks are cached results, refreshed by checkExitPaths and editDiff, so after changing
 * cells a caller runs those again before reading them.
 */
#include "model/HouseModel.h"

#include <stdio.h>

#include <utility>

#include "model/pathFind.h"

// ---------------------------------------------------------------------------
// Rules on layers

std::vector<uint8_t> houseBlockedMap(const HouseLayers &inMap, const MapPropertyTest &inIsSet,
                                     bool inDeadFamilyBlocking) {
    // Covers the D x D grid, not numCells, so surplus cells of a text that is not square never
    // block anything.
    int cells = inMap.fullMapD * inMap.fullMapD;
    std::vector<uint8_t> blocked(cells > 0 ? cells : 0, 0);
    for (int i = 0; i < cells; i++) {
        int id = inMap.ids[i];
        int state = inMap.states[i];
        if (id == 0 || inIsSet(id, state, family) || inIsSet(id, state, mobile)) {
            continue;
        }
        blocked[i] = inDeadFamilyBlocking || !inIsSet(id, state, deadFamily);
    }
    return blocked;
}

FamilyExitPaths findFamilyExitPaths(const HouseLayers &inMap, const MapPropertyTest &inIsSet,
                                    bool inDeadFamilyBlocking) {
    FamilyExitPaths result;
    int d = inMap.fullMapD;
    std::vector<uint8_t> blockedBytes = houseBlockedMap(inMap, inIsSet, inDeadFamilyBlocking);
    // pathFind reads bools; one per byte.
    std::vector<char> blockedChars(blockedBytes.begin(), blockedBytes.end());
    const bool *blocked = reinterpret_cast<const bool *>(blockedChars.data());
    // With d = 13 the goal is (0, 6), which is full index 78.
    GridPos goal = {0, d / 2};
    for (int i = 0; i < d * d; i++) {
        if (!inIsSet(inMap.ids[i], inMap.states[i], family)) {
            continue;
        }
        GridPos start = {i % d, i / d};
        int length = 0;
        GridPos *path = nullptr;
        // A member standing on the goal gets true with length 0 and no array, so the length test
        // sends it to the branch without an exit.
        if (pathFind(d, d, blocked, start, goal, &length, &path) && length > 0) {
            result.paths.emplace_back(path, path + length);
        } else {
            result.paths.push_back(std::vector<GridPos>(1, start));
            result.allHaveExitPath = false;
        }
        // pathFind allocates the array with new[] and hands it over; after a failed search the
        // pointer is still null and the delete does nothing.
        delete[] path;
    }
    return result;
}

std::string familyExitPathsText(const std::vector<std::vector<GridPos>> &inPaths, int inFullMapD) {
    std::string text;
    bool any = false;
    for (const std::vector<GridPos> &path : inPaths) {
        if (path.size() <= 1) {
            continue;
        }
        if (any) {
            text += "##";
        }
        any = true;
        for (size_t k = 0; k < path.size(); k++) {
            if (k > 0) {
                text += "#";
            }
            // On a 13 wide map the path (1, 6), (0, 6) becomes "79#78", since 1 + 6 * 13 = 79.
            text += std::to_string(path[k].x + path[k].y * inFullMapD);
        }
    }
    return any ? text : std::string("##");
}

bool isWifeLivingIn(const HouseLayers &inMap, const MapPropertyTest &inIsSet) {
    // Scans numCells, so surplus cells beyond the square grid take part here, unlike in the exit
    // path search.
    for (int i = 0; i < inMap.numCells; i++) {
        int id = inMap.ids[i];
        int state = inMap.states[i];
        if (inIsSet(id, state, wife)) {
            return !inIsSet(id, state, deadFamily) && inIsSet(id, state, family);
        }
    }
    return false;
}

void resetToggledStates(const HouseLayers &ioMap, const MapPropertyTest &inIsSet, int inTargetState,
                        bool inForceUnstuck, const StuckResetListener &inOnStuckReset) {
    auto resetOne = [&](int inIndex, bool inMobileLayer, int inID, int *ioState) {
        // Judged on the old state, before it is overwritten. Without force a stuck object returns
        // early, so the listener is called only in a forced reset.
        bool isStuck = inIsSet(inID, *ioState, stuck);
        if (!inForceUnstuck && (isStuck || inIsSet(inID, *ioState, noAutoRevert))) {
            return;
        }
        if (isStuck && inOnStuckReset) {
            // Has to run before the assignment below, or the listener would be given the new state
            // as the old one.
            inOnStuckReset(inIndex, inMobileLayer, inID, *ioState);
        }
        *ioState = inTargetState;
    };
    for (int i = 0; i < ioMap.numCells; i++) {
        // The floor is reset even where its id is 0, while the mobile layer is skipped when it
        // holds nothing.
        resetOne(i, false, ioMap.ids[i], &ioMap.states[i]);
        if (ioMap.mobileIDs[i] != 0) {
            resetOne(i, true, ioMap.mobileIDs[i], &ioMap.mobileStates[i]);
        }
    }
}

// ---------------------------------------------------------------------------
// The editor's house

HouseModel::HouseModel(MapPropertyTest inIsSet) : mIsSet(std::move(inIsSet)) {}

void HouseModel::setMapText(const char *inText, int inMaxFamilyMembers) {
    // Reads into a local first, then moves only the base part over, which leaves the property test
    // and the other members of this class in place.
    HouseMapLayers read;
    readHouseMapText(inText, mIsSet, &read, inMaxFamilyMembers);
    static_cast<HouseMapLayers &>(*this) = std::move(read);
    mSet = true;
    mUntouchedIDs = ids;
    mUntouchedStates = states;
    mUntouchedMobileIDs = mobileIDs;
    mUntouchedMobileStates = mobileStates;
    mTouched.assign(ids.size(), false);
    // Old entries hold indices and objects of the previous map; undoing one now would write them
    // into the new house.
    mHistory.clear();
    // Needs mSet to be true already, otherwise it would only clear the paths.
    checkExitPaths();

    mStartedOutEmpty = true;
    for (int i = 0; i < numCells(); i++) {
        int id = ids[i];
        int state = states[i];
        if (mobileIDs[i] != 0 ||
            (id != 0 && !mIsSet(id, state, mandatory) && !mIsSet(id, state, permanent))) {
            mStartedOutEmpty = false;
            break;
        }
    }
}

std::string HouseModel::mapText() const {
    if (!mSet) {
        return std::string();
    }
    return writeHouseMapText(numCells(), ids.data(), states.data(), mobileIDs.data(),
                             mobileStates.data(), mIsSet);
}

// The pointers lead straight into this object's vectors: writes through them change the house, and
// they go stale once a vector is resized or replaced, as setMapText does.
HouseLayers HouseModel::layers() {
    HouseLayers l;
    l.fullMapD = fullMapD;
    l.numCells = numCells();
    l.ids = ids.data();
    l.states = states.data();
    l.mobileIDs = mobileIDs.data();
    l.mobileStates = mobileStates.data();
    return l;
}

// Asks about the floor object alone; a mobile on the cell is not considered.
bool HouseModel::isPropertySet(int inFullIndex, propertyID inProperty) const {
    if (inFullIndex < 0 || inFullIndex >= numCells()) {
        return false;
    }
    return mIsSet(ids[inFullIndex], states[inFullIndex], inProperty);
}

// ---------------------------------------------------------------------------
// Undo

void HouseModel::logEdit(int inFullIndex, int inNewID, int inRobberIndex, int inWindowX,
                         int inWindowY) {
    // Call this before the cell changes, because the old values are read from the layers here. The
    // new id is kept for editList only and is not placed.
    HouseEdit e;
    e.fullIndex = inFullIndex;
    e.oldID = ids[inFullIndex];
    e.oldState = states[inFullIndex];
    e.oldMobileID = mobileIDs[inFullIndex];
    e.oldMobileState = mobileStates[inFullIndex];
    e.newID = inNewID;
    e.robberIndex = inRobberIndex;
    e.windowX = inWindowX;
    e.windowY = inWindowY;
    mHistory.push_back(e);
}

HouseEdit HouseModel::undoLast() {
    // Requires canUndo(), as back() on an empty vector is undefined. Going newest first matters
    // when a cell was edited twice: 0 to 5 to 9 must return to 5 and then to 0.
    HouseEdit e = mHistory.back();
    mHistory.pop_back();
    int i = e.fullIndex;
    ids[i] = e.oldID;
    states[i] = e.oldState;
    mobileIDs[i] = e.oldMobileID;
    mobileStates[i] = e.oldMobileState;
    // The caller gets the record for its robber index and window position; neither is applied
    // here.
    return e;
}

std::string HouseModel::editList() const {
    std::string text;
    for (size_t i = 0; i < mHistory.size(); i++) {
        if (i > 0) {
            text += "#";
        }
        // Placing 5 on cell 80 and then erasing it gives "5@80#0@80". Undone edits have left the
        // history and do not appear.
        text += std::to_string(mHistory[i].newID) + "@" + std::to_string(mHistory[i].fullIndex);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Edit diff

namespace {

// Object ids with their counts, in order of first appearance.
struct Tally {
    // Parallel vectors: counts[k] belongs to ids[k], so both must grow together.
    std::vector<int> ids;
    std::vector<int> counts;

    void add(int inID) {
        for (size_t k = 0; k < ids.size(); k++) {
            if (ids[k] == inID) {
                counts[k]++;
                return;
            }
        }
        ids.push_back(inID);
        counts.push_back(1);
    }

    int countOf(int inID) const {
        for (size_t k = 0; k < ids.size(); k++) {
            if (ids[k] == inID) {
                return counts[k];
            }
        }
        return 0;
    }
};

// Adds to an existing record where there is one, so an id has one record and keeps the place of
// its first appearance.
void addToDiff(std::vector<GridDiffRecord> *ioDiff, int inID, int inCount) {
    for (GridDiffRecord &r : *ioDiff) {
        if (r.objectID == inID) {
            r.placementCount += inCount;
            return;
        }
    }
    ioDiff->push_back({inID, inCount});
}

}  // namespace

std::vector<GridDiffRecord> houseEditDiff(const HouseLayers &inBefore, const HouseLayers &inAfter,
                                          const MapPropertyTest &inIsSet,
                                          std::vector<bool> *outTouched) {
    // The mobile of a cell for the diff: the floor object when it is a
    // non-stuck mobile, overridden by a non-stuck object of the mobile layer.
    auto diffMobileOf = [&inIsSet](int inID, int inState, int inMobileID, int inMobileState) {
        int m = 0;
        if (inIsSet(inID, inState, mobile) && !inIsSet(inID, inState, stuck)) {
            m = inID;
        }
        if (inMobileID != 0 && !inIsSet(inMobileID, inMobileState, stuck)) {
            m = inMobileID;
        }
        return m;
    };

    std::vector<GridDiffRecord> result;
    // The smaller count bounds all indexing below, so neither side is read past its end.
    int n = inBefore.numCells < inAfter.numCells ? inBefore.numCells : inAfter.numCells;
    std::vector<bool> touched(n > 0 ? n : 0, false);
    Tally oldMobiles, newMobiles;
    std::vector<int> currentMobile(touched.size(), 0);
    for (int i = 0; i < n; i++) {
        int uID = inBefore.ids[i];
        int uState = inBefore.states[i];
        int cID = inAfter.ids[i];
        int cState = inAfter.states[i];

        if (!inIsSet(cID, cState, mobile) && !inIsSet(cID, cState, mandatory)) {
            // A changed state alone costs something only if the old object was stuck; switching an
            // ordinary object on or off is free.
            if (cID != uID || (inIsSet(uID, uState, stuck) && cState != uState)) {
                addToDiff(&result, cID, 1);
                touched[i] = true;
            }
        }

        int um = diffMobileOf(uID, uState, inBefore.mobileIDs[i], inBefore.mobileStates[i]);
        int cm = diffMobileOf(cID, cState, inAfter.mobileIDs[i], inAfter.mobileStates[i]);
        currentMobile[i] = cm;
        if (um != 0) {
            oldMobiles.add(um);
        }
        if (cm != 0) {
            newMobiles.add(cm);
        }
        // Provisional: every cell with a newly arrived mobile is marked here, and the loop below
        // takes back the marks that were not paid for.
        if (cm != 0 && cm != um) {
            touched[i] = true;
        }
    }

    // Mobiles are paid by net count: only as many of their cells as were
    // paid for stay marked.
    for (size_t k = 0; k < newMobiles.ids.size(); k++) {
        int id = newMobiles.ids[k];
        // If mobile 70 stood on cells 20 and 30 and now stands on 20, 31 and 32, net is 3 - 2 = 1:
        // one placement is charged, cell 31 stays marked and cell 32 is cleared. A net of zero or
        // less adds no record, so removing mobiles gives no credit.
        int net = newMobiles.counts[k] - oldMobiles.countOf(id);
        if (net > 0) {
            addToDiff(&result, id, net);
        }
        int kept = 0;
        for (int i = 0; i < n; i++) {
            if (touched[i] && currentMobile[i] == id) {
                if (kept < net) {
                    kept++;
                } else {
                    touched[i] = false;
                }
            }
        }
    }
    if (outTouched != nullptr) {
        *outTouched = std::move(touched);
    }
    return result;
}

std::vector<GridDiffRecord> HouseModel::editDiff() {
    if (!mSet) {
        return std::vector<GridDiffRecord>();
    }
    // Takes the sizes from the current layers and then swaps in the baseline pointers, so both
    // sides describe the same cells.
    HouseLayers before = layers();
    before.ids = mUntouchedIDs.data();
    before.states = mUntouchedStates.data();
    before.mobileIDs = mUntouchedMobileIDs.data();
    before.mobileStates = mUntouchedMobileStates.data();
    return houseEditDiff(before, layers(), mIsSet, &mTouched);
}

// Answers from the last editDiff; after setMapText and before the first diff no cell is marked.
bool HouseModel::isTouched(int inFullIndex) const {
    return mSet && inFullIndex >= 0 && inFullIndex < (int)mTouched.size() && mTouched[inFullIndex];
}

void HouseModel::resetToggledStates(int inTargetState, bool inForceUnstuck,
                                    const StuckResetListener &inOnStuckReset) {
    // The leading :: below is needed because the member of the same name hides the free function.
    if (mSet) {
        ::resetToggledStates(layers(), mIsSet, inTargetState, inForceUnstuck, inOnStuckReset);
    }
}

// ---------------------------------------------------------------------------
// Exit paths

void HouseModel::checkExitPaths() {
    // Cleared first, so a model without a map reports no paths and counts as everyone having an
    // exit.
    mExitPaths = FamilyExitPaths();
    if (mSet) {
        mExitPaths = findFamilyExitPaths(layers(), mIsSet);
    }
}

// Built afresh on each call, so it can be newer than the cached exit paths. Both use the default
// in which dead family blocks.
std::vector<uint8_t> HouseModel::blockedMap() { return houseBlockedMap(layers(), mIsSet); }

std::string HouseModel::familyExitPathsText() const {
    return ::familyExitPathsText(mExitPaths.paths, fullMapD);
}

bool HouseModel::wifeLiving() { return mSet && isWifeLivingIn(layers(), mIsSet); }
