// The house model, without a window: the rules on a house's layers (blocked
// map, family exit paths and their text, wife living, toggled-state reset)
// and the editor's house (map text, undo and the edit list, the edit diff).
//
// The editor's grid owns a HouseModel; the robbery keeps its own layers and
// the server its parsed maps, and both hand them to the same rules as
// HouseLayers, so the editor's Done button and the server's edit check give
// the same answer.  Property lookups come as a MapPropertyTest: the loaded
// elements, the rule book or the server's element catalog.
#ifndef BRICKLORE_HOUSE_MODEL_H
#define BRICKLORE_HOUSE_MODEL_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "model/GridPos.h"
#include "model/houseMapText.h"

// Layers held by someone else, numCells entries each; the grid is the first
// fullMapD x fullMapD of them.
struct HouseLayers {
    int fullMapD = 0;
    int numCells = 0;
    int *ids = nullptr;
    int *states = nullptr;
    int *mobileIDs = nullptr;
    int *mobileStates = nullptr;
};

// Per cell of the D x D grid, 1 when it blocks exit paths: a floor object
// that is neither family nor mobile; dead family only while
// inDeadFamilyBlocking.
std::vector<uint8_t> houseBlockedMap(const HouseLayers &inMap, const MapPropertyTest &inIsSet,
                                     bool inDeadFamilyBlocking = true);

struct FamilyExitPaths {
    // One per family member in cell order: the cells from the member to the
    // start tile; a member without a way out gets the one cell it stands on.
    std::vector<std::vector<GridPos>> paths;
    bool allHaveExitPath = true;
};

// Searches each family member's way to the start tile (west edge, middle
// row) over the blocked map.  A member on the start tile itself has none.
FamilyExitPaths findFamilyExitPaths(const HouseLayers &inMap, const MapPropertyTest &inIsSet,
                                    bool inDeadFamilyBlocking = true);

// Full indices of each path longer than one cell joined by "#", the paths
// joined by "##"; "##" when there is none.
std::string familyExitPathsText(const std::vector<std::vector<GridPos>> &inPaths, int inFullMapD);

// Scanning the floor in cell order, the first wife decides: living unless
// dead, and only while she counts as family.  False without a wife.
bool isWifeLivingIn(const HouseLayers &inMap, const MapPropertyTest &inIsSet);

// Told about each cell of a layer that a reset takes out of a stuck state.
typedef std::function<void(int inIndex, bool inMobileLayer, int inID, int inOldState)>
    StuckResetListener;

// Puts every object into inTargetState unless it is stuck or never reverts
// by itself (always when inForceUnstuck).
void resetToggledStates(const HouseLayers &ioMap, const MapPropertyTest &inIsSet, int inTargetState,
                        bool inForceUnstuck, const StuckResetListener &inOnStuckReset = nullptr);

// One undo step: the cell before the edit, and the view to go back to.
struct HouseEdit {
    int fullIndex;
    int oldID;
    int oldState;
    int oldMobileID;
    int oldMobileState;
    int newID;
    int robberIndex;
    int windowX;
    int windowY;
};

// Placements of one object id that an edit paid for.
struct GridDiffRecord {
    int objectID;
    int placementCount;
};

// What the edit from inBefore to inAfter (the same cells) paid for, per
// object id in order of first appearance: each floor cell that took a new
// object, or left a stuck state, counts for what it holds now (id 0 for an
// erasure; mobiles and mandatory objects never), then the mobiles by net
// count, so moving one is free.  With outTouched, one flag per cell: the
// cells that pay, only as many of a mobile's cells as were paid for.  The
// editor's balance and the server's check-in both price an edit by it.
std::vector<GridDiffRecord> houseEditDiff(const HouseLayers &inBefore, const HouseLayers &inAfter,
                                          const MapPropertyTest &inIsSet,
                                          std::vector<bool> *outTouched = nullptr);

// The house being edited: its layers (public, as the reader fills them), the
// map it started from, the undo history and the family exit paths.
class HouseModel : public HouseMapLayers {
  public:
    explicit HouseModel(MapPropertyTest inIsSet);

    // Reads a map text (readHouseMapText); it becomes the map edits are
    // paid against, the history starts empty and the exit paths are found.
    void setMapText(const char *inText, int inMaxFamilyMembers);
    bool isSet() const { return mSet; }
    // Empty when no map was ever set.
    std::string mapText() const;

    int numCells() const { return (int)ids.size(); }
    int startIndex() const { return fullMapD * (fullMapD / 2); }
    HouseLayers layers();
    // False outside the map.
    bool isPropertySet(int inFullIndex, propertyID inProperty) const;
    bool hasProperty(int inID, int inState, propertyID inProperty) const {
        return mIsSet(inID, inState, inProperty);
    }
    const MapPropertyTest &propertyTest() const { return mIsSet; }
    // Nothing but mandatory and permanent objects when the map was set.
    bool startedOutEmpty() const { return mStartedOutEmpty; }

    // ---- undo ----
    // Records the cell as it stands before it becomes inNewID.
    void logEdit(int inFullIndex, int inNewID, int inRobberIndex, int inWindowX, int inWindowY);
    bool canUndo() const { return !mHistory.empty(); }
    // Puts the cell of the last edit back and forgets the edit.
    HouseEdit undoLast();
    // "%d@%d" (new id, full index) per edit, joined by "#".
    std::string editList() const;

    // Placements paid for since the map was set (houseEditDiff); marks the
    // cells that pay.
    std::vector<GridDiffRecord> editDiff();
    bool isTouched(int inFullIndex) const;

    void resetToggledStates(int inTargetState, bool inForceUnstuck,
                            const StuckResetListener &inOnStuckReset = nullptr);

    // ---- exit paths, as of the last check ----
    void checkExitPaths();
    std::vector<uint8_t> blockedMap();
    bool allFamilyHaveExitPath() const { return mExitPaths.allHaveExitPath; }
    const FamilyExitPaths &exitPaths() const { return mExitPaths; }
    std::string familyExitPathsText() const;
    bool wifeLiving();

  private:
    MapPropertyTest mIsSet;
    bool mSet = false;
    bool mStartedOutEmpty = true;
    std::vector<int> mUntouchedIDs, mUntouchedStates, mUntouchedMobileIDs, mUntouchedMobileStates;
    std::vector<bool> mTouched;
    std::vector<HouseEdit> mHistory;
    FamilyExitPaths mExitPaths;
};

#endif
