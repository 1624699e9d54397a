// A robbery of one house, without any drawing: the robber's moves and tool
// uses, the house's answer to each (one engine step), the family's flight,
// what the robber sees, the move list and the house as it will be saved.
//
// The robbery grid on screen, its replay and the server's re-simulation all
// drive this one class, so they agree move for move.
#ifndef BRICKLORE_ROBBERY_SIMULATION_H
#define BRICKLORE_ROBBERY_SIMULATION_H

#include <stdint.h>

#include <string>
#include <vector>

#include "model/GridPos.h"
#include "model/HouseModel.h"
#include "model/houseMapText.h"
#include "sim/houseTransitionsEngine.h"
#include "sim/robberyVisibility.h"
#include "sim/simRules.h"

enum { kRobberID = 1000, kVaultID = 999, kFillerID = 998 };
enum { kKeyLeft = 100, kKeyUp = 101, kKeyRight = 102, kKeyDown = 103 };

// Told when the robbery moves what state kept beside it must follow (the
// grids' shroud and fades); the simulation reads nothing back from it.
class RobberyMapListener {
  public:
    virtual ~RobberyMapListener() {}
    // A new map stands and nothing of it has been seen yet.
    virtual void mapStarted() = 0;
    // The window was set, moved by (inDX, inDY) tiles from where it was
    // (0, 0 when it stayed or there was none before).
    virtual void windowSet(int inDX, int inDY) = 0;
    // A family member stepped from one cell to another.
    virtual void floorObjectMoved(int inFrom, int inTo) = 0;
    // Mobiles walked: the mobile now at cell i came from inOrigins[i] (i
    // for every cell nothing moved into).
    virtual void mobilesMoved(const std::vector<int> &inOrigins) = 0;
    // The window went back to the robber after panning elsewhere.
    virtual void windowReturned() = 0;
};

class RobberySimulation {
  public:
    explicit RobberySimulation(const SimRules *inRules);
    virtual ~RobberySimulation() {}

    // ---- the house ----
    // Starts a robbery on this map string (fewer than 169 cells: the
    // default map, as for any corrupted map).
    virtual void setHouseMap(const char *inHouseMap);
    // The house after the robbery once it ended (family and pets back),
    // else as it stands; empty when no map was set.
    virtual std::string getHouseMap();
    virtual void setWifeMoney(int inMoney) { mWifeMoney = inMoney; }
    int getWifeMoney() const { return mWifeMoney; }

    // ---- the robber ----
    // One move step towards a neighbouring cell; a refused move still
    // passes a step, recorded as a wait.
    virtual void moveRobber(int inNewIndex);
    virtual void robberTriedToLeave();
    // Arrow keys (100 left, 101 up, 102 right, 103 down), as the keyboard
    // walks the robber.  Enter (13) confirms a safe-move proposal.
    void specialKeyDown(int inKeyCode);
    void keyDown(unsigned char inASCII);

    // ---- tools ----
    void startUsingTool(int inToolID);
    void stopUsingTool();
    int getCurrentTool() const { return mCurrentTool; }
    const std::vector<int> &getToolTargets() const { return mToolTargetFullIndices; }
    bool isToolTarget(int inFullIndex) const;
    // Pressing over a target picks it; releasing over it fires the tool.
    void pickToolTarget(int inFullIndex);
    int getPickedToolTarget() const { return mToolTargetPickedFullIndex; }
    // Returns whether the tool was fired (inFullIndex was a target).
    bool fireToolAt(int inFullIndex);
    bool getToolJustUsed();

    // ---- safe moves ----
    void setSafeMoveMode(bool inOn);
    bool isSafeMoveProposed() const { return mSafeMoveProposed; }
    int getSafeMoveIndex() const { return mSafeMoveIndex; }

    // ---- outcome ----
    int getSuccess() const { return mSuccess; }
    bool getDead() const { return mDead; }
    int getDeathSourceID() const { return mDeathSourceID; }
    int getDeathSourceState() const { return mDeathSourceState; }
    bool getWifeKilledRobber() const;
    bool getWifeKilled() const;
    bool getWifeRobbed() const { return mRobberStoleFromWife; }
    int getFamilyKilledCount() const;
    bool getAboutToLeave() const { return mRobberIndex == mStartIndex; }
    bool didForbiddenMoveHappen() const { return mForbiddenMoveHappened; }
    void processFamilyAndMobilesAtEnd();
    void clearMoveList() { mMoveList.clear(); }
    // "#" when empty; appends "S" when the robbery neither succeeded nor
    // ended in death.
    std::string getMoveList();
    const std::vector<std::string> &getMoveEntries() const { return mMoveList; }

    // ---- the map model ----
    int getFullMapD() const { return mFullMapD; }
    int getNumMapSpots() const { return mNumMapSpots; }
    int getStartIndex() const { return mStartIndex; }
    int getGoalIndex() const { return mGoalIndex; }
    int getRobberIndex() const { return mRobberIndex; }
    int getLastRobberIndex() const { return mLastRobberIndex; }
    int getRobberState() const { return mRobberState; }
    int getRobberOrientation() const { return mRobberOrientation; }
    int getCellID(int inFullIndex) const;
    int getCellState(int inFullIndex) const;
    int getMobileID(int inFullIndex) const;
    int getMobileState(int inFullIndex) const;
    int getMobileStartingPosition(int inFullIndex) const;
    virtual void setVisibleOffset(int inXOffset, int inYOffset);
    int getVisibleOffsetX() const { return mSubMapOffsetX; }
    int getVisibleOffsetY() const { return mSubMapOffsetY; }
    int fullToSub(int inFullIndex) const;
    int subToFull(int inSubIndex) const;
    bool isMapPropertySet(int inFullIndex, simProp::ID inProperty) const;

    // ---- family ----
    int getNumFamily() const { return (int)mFamilyStatus.size(); }
    int getFamilyStatus(int inMember) const { return mFamilyStatus[inMember]; }
    bool getFamilySeenRobber(int inMember) const { return mFamilySeenRobber[inMember]; }
    const std::vector<GridPos> &getFamilyExitPath(int inMember) const {
        return mFamilyExitPaths[inMember];
    }
    int getFamilyExitPathProgress(int inMember) const { return mFamilyExitPathProgress[inMember]; }
    // Exit paths of every family member, "##" when none (as uploaded with
    // an edited house).
    std::string getFamilyExitPaths() const;

    // ---- visibility ----
    // What the robber sees; the shroud drawn from it is the grid's.
    virtual void recomputeVisibility();
    bool isTileVisible(int inSubIndex) const { return mTileVisibleMap[inSubIndex]; }
    bool isFullCellVisible(int inFullIndex) const;
    const bool *getTargetVisibleMap() const { return mTargetVisibleMap; }
    const bool *getTargetVisibleUnderSlipMap() const { return mTargetVisibleUnderSlipMap; }
    const bool *getTargetPunchThroughMap() const { return mTargetShroudPunchThroughMap; }
    // One listener at most (null for none); it must outlive its robberies.
    void setMapListener(RobberyMapListener *inListener) { mListener = inListener; }

    const SimRules *getRules() const { return mRules; }
    // The layers as they stand, mNumMapSpots entries each (for drawing).
    const int *getFloorIDs() const { return mHouseMapIDs.data(); }
    const int *getFloorStates() const { return mHouseMapCellStates.data(); }
    const int *getMobileIDs() const { return mHouseMapMobileIDs.data(); }
    const int *getMobileStates() const { return mHouseMapMobileCellStates.data(); }
    bool isHouseMapSet() const { return mHouseMapSet; }
    // The last map text set could not be read and the default map stands in.
    bool getHouseMapReplacedByDefault() const { return mHouseMapReplacedByDefault; }
    // Reuse of recent line-of-sight results (on by default; the results are
    // the same either way).
    void setVisibilityCacheEnabled(bool inOn) { mVisCacheEnabled = inOn; }

  protected:
    // The base grid's move: bounds, blocking, neighbour test, orientation,
    // scrolling.  Returns whether the robber moved.
    bool baseMoveRobber(int inNewIndex);
    void applyTransitionsAndProcess();
    void startWifeSearchForDeadChild(int inIndex);
    void checkExitPaths();
    std::vector<uint8_t> getBlockedMap();
    void resetToggledStates(int inTargetState, bool inForceUnstuck);
    bool familyStillInHouse(int inMember) const;
    int pathCell(int inMember) const;
    void computeToolTargets();
    virtual void recomputeVisibilityInt();
    // The rule book's answers, for the map text and the house model's rules.
    MapPropertyTest propertyTest() const;
    // The layers as the house model's rules take them.
    HouseLayers layers();

    const SimRules *mRules;
    TransitionEngine mEngine;

    // Map model.
    bool mHouseMapSet;
    bool mHouseMapReplacedByDefault;
    int mNumMapSpots;
    int mFullMapD;
    std::vector<int> mHouseMapIDs, mHouseMapCellStates;
    std::vector<int> mHouseMapMobileIDs, mHouseMapMobileCellStates;
    int mSubMapOffsetX, mSubMapOffsetY;
    int mStartIndex, mGoalIndex;
    int mRobberIndex, mLastRobberIndex, mRobberState, mRobberOrientation;
    int mWifeMoney;
    bool mForbiddenMoveHappened;
    bool mDeadFamilyBlocking;
    bool mAllFamilyObjectsHaveExitPath;
    std::vector<std::vector<GridPos>> mFamilyExitPaths;
    std::vector<int> mToolTargetFullIndices;
    int mToolTargetPickedFullIndex;

    // Robbery.
    int mSuccess;
    bool mDead;
    int mDeathSourceID, mDeathSourceState;
    bool mFamilyAndMobilesProcessedAtEnd;
    int mCurrentTool;
    bool mToolJustUsed;
    bool mSafeMoveMode, mSafeMoveProposed, mSafeMoveConfirmed;
    int mSafeMoveIndex;

    // Visibility.
    bool mTargetVisibleMap[kNumVisCells];
    bool mTargetVisibleUnderSlipMap[kNumVisCells];
    bool mTargetShroudPunchThroughMap[kNumVisTiles];
    bool mTileVisibleMap[kNumVisTiles];

    RobberyMapListener *mListener = nullptr;
    // Where each mobile of an engine step came from, for the listener.
    std::vector<float> mMobileOriginScratch;
    std::vector<int> mMobileOrigins;

    std::vector<std::string> mMoveList;
    std::vector<int> mHouseMapMobileStartingPositions;
    bool mFinalMapReady;
    std::vector<int> mHouseMapFinalIDs, mHouseMapFinalCellStates;
    std::vector<int> mHouseMapMobileFinalIDs, mHouseMapMobileFinalCellStates;
    std::vector<int> mFamilyExitPathProgress;
    std::vector<int> mFamilyObjects;
    std::vector<int> mFamilyStatus;
    std::vector<bool> mFamilySeenRobber;
    bool mRobberStoleFromWife;

    // Scratch for the visibility rules.
    std::vector<uint8_t> mFullVisibleScratch;

    // Recent line-of-sight results by their exact input.
    enum { kVisCacheSize = 16 };
    struct VisCacheEntry {
        VisibilityInput in;
        VisibilityResult out;
        bool used = false;
    };
    std::vector<VisCacheEntry> mVisCache;
    int mVisCacheNext = 0;
    bool mVisCacheEnabled = true;
};

#endif
