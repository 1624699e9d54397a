// The on-screen house grid: the 13 x 13 window of a house that is shown and
// edited, editing with the pointer, the robber's test walk with the keys,
// and the drawing of the window.  The house itself (layers, text, undo, edit
// diff, exit paths) is the headless HouseModel it owns.
#ifndef BRICKLORE_HOUSE_GRID_DISPLAY_H
#define BRICKLORE_HOUSE_GRID_DISPLAY_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "elements/houseObjects.h"
#include "model/GridPos.h"
#include "model/HouseModel.h"
#include "ostrakit/game/doublePair.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/util/SimpleVector.h"
#include "shell/PageComponent.h"
#include "widgets/ActionListenerList.h"

class HouseObjectPicker;

// The window is always this many cells on a side.
#define HOUSE_D 13
#define HOUSE_SUB_CELLS (HOUSE_D * HOUSE_D)

// Largest side accepted from a map string; bigger maps count as corrupted.
#define MAX_HOUSE_MAP_D 255  // kMaxHouseMapD of the map text reader

// Key hold counters exist for the key codes 0..119.
#define NUM_HELD_KEY_CODES 120

#define NUM_NOISE_TILES 100

class HouseGridDisplay : public PageComponent, public ActionListenerList {
  public:
    // inPicker may be null (robbery and replay grids); it is not owned.
    HouseGridDisplay(double inX, double inY, HouseObjectPicker *inPicker = nullptr);
    virtual ~HouseGridDisplay();

    HouseGridDisplay(const HouseGridDisplay &) = delete;
    HouseGridDisplay &operator=(const HouseGridDisplay &) = delete;

    // ---- component operations ----
    virtual void step() override;
    virtual void draw() override;
    virtual void pointerMove(float inX, float inY) override;
    virtual void pointerDown(float inX, float inY) override;
    virtual void pointerDrag(float inX, float inY) override;
    virtual void pointerUp(float inX, float inY) override;
    virtual void keyDown(unsigned char inASCII) override;
    virtual void keyUp(unsigned char inASCII) override;
    virtual void specialKeyDown(int inKeyCode) override;
    virtual void specialKeyUp(int inKeyCode) override;

    // ---- grid operations (subclasses extend these) ----
    // Takes over a map string; a corrupted one is replaced by the default
    // map.  Null counts as corrupted.
    virtual void setHouseMap(const char *inHouseMap);
    virtual void setWifeMoney(int inMoney);
    // Empty when no map was ever set.
    virtual std::string getHouseMap();
    virtual void setVisibleOffset(int inXOffset, int inYOffset);
    virtual int getVisibleOffsetX();
    virtual int getVisibleOffsetY();
    // Half a tile's side in world units.
    double getTileRadius() { return mTileRadius; }
    virtual void moveRobber(int inNewIndex);
    virtual void robberTriedToLeave();
    virtual void hideRobber(char inHide);
    virtual void pointerOver(float inX, float inY);

    // ---- names (copied; null sets none); getters answer "" for none ----
    void setWifeName(const char *inWifeName);
    void setSonName(const char *inSonName);
    void setDaughterName(const char *inDaughterName);
    std::string getWifeName();
    std::string getSonName();
    std::string getDaughterName();

    int getFullMapD() { return mMap.fullMapD; }
    int getStartIndex() { return mMap.startIndex(); }
    int getGoalIndex() { return mMap.goalIndex; }
    int getRobberIndex() { return mRobberIndex; }

    // Cell contents of the full map; 0 outside the map.
    int getCellID(int inFullIndex);
    int getCellState(int inFullIndex);
    int getCellMobileID(int inFullIndex);
    int getCellMobileState(int inFullIndex);

    // "%d@%d" (new id, full index) per undo record, joined by "#".
    std::string getEditList();
    // Placements paid for since the map was set.
    std::vector<GridDiffRecord> getEditDiff();

    char canUndo();
    // The undone object's price from the picker, 0 when it has none.
    int undo();

    void resetToggledStates(int inTargetState, char inForceUnstuck = false);

    void toggleTouchedHighlights(char inOn);
    void setTouchedHighlightRed(char inRed);
    char isCellTouched(int inFullIndex);

    char getMapStartedOutEmpty() { return mMap.startedOutEmpty(); }

    char isMapPropertySet(int inFullCellIndex, propertyID inProperty);
    char isSubMapPropertySet(int inSubCellIndex, propertyID inProperty);

    // ---- editing ----
    void placeMandatory(int inFullIndex, int inIndex);
    void checkExitPaths();
    // One flag per cell (D x D): the cell blocks exit paths.
    std::vector<uint8_t> getBlockedMap();
    // Path cells of every member with a path, "##" when there is none.
    std::string getFamilyExitPaths();
    char doAllFamilyObjectsHaveExitPath() { return mMap.allFamilyHaveExitPath(); }
    char areMandatoriesPlaced() { return !mMandatoryNeedsPlacing; }
    int getMandatoryToPlaceID() { return mMandatoryNeedsPlacing ? mMandatoryToPlaceID : -1; }
    char getWifeLiving();

    void allowPlacement(char inAllow) { mAllowPlacement = inAllow; }
    int getLastPlacedObject() { return mLastPlacedObject; }
    char didLastActionChangeDiff() { return mLastActionChangedDiff; }
    char wasLastActionPlayerMotion() { return mLastActionPlayerMotion; }
    char didForbiddenMoveHappen() { return mForbiddenMoveHappened; }
    void clearMovementKeyHolds();

    void setKeyRepeat(char inAllowHold, char inAcceleration, int inStepsBetweenRepeats);

    // Writes the whole map as "mapShots/map%05d.tga"; false when nothing
    // was written.
    char saveWholeMapImage();

    // ---- drawing ----
    int getOrientationIndex(int inFullIndex, int inTileID, int inTileState);
    void setTargetHighlights(SimpleVector<int> *inToolTargetFullIndices);
    void setPickedTargetHighlight(int inPickedFullIndex);
    void addSpecialHighlight(int inFullIndex, SpriteHandle inSprite);
    void clearSpecialHighlights();

    // Geometry of the window in the component's frame.
    doublePair getTilePos(int inSubIndex);
    doublePair getTilePosFull(int inFullIndex);
    int getTileIndex(double inX, double inY);

    int subToFull(int inSubCellIndex);
    int fullToSub(int inFullCellIndex);
    int posToIndex(GridPos inPos) { return inPos.x + inPos.y * mMap.fullMapD; }

    // Pixels of the wall shadow (alpha), 128 x 128, top row first; null
    // before a map is set.  For checks of the shadow computation.
    const unsigned char *getWallShadowPixels() {
        updateWallShadow();
        return mWallShadowPixels;
    }

  protected:
    void copyAllIntoSubCells();
    void copySubCellBack(int inSubCellIndex);
    void logEdit(int inFullIndex, int inNewID);
    void recomputeWallShadows();
    void updateWallShadow();
    void fireChange(char inDiffChanged, char inMotion);
    void placeInCell(int inSubIndex, int inObjectID);
    void eraseCell(int inSubIndex, int inSelected);
    void refreshToolTip(int inSubIndex);
    // Starts the hold count of a key (0..NUM_HELD_KEY_CODES-1) and drops
    // every other key's.
    void holdKey(int inKeyCode);

    // Everything the window shows, inside the white frame.
    virtual void drawHouse();
    // drawHouse in the window's kept region.
    void drawHouseThroughCopy();
    void drawTiles(char inBeneathShadowsOnly);
    void drawDropShadow(doublePair inPosition, double inFade);
    void drawDarkHaloBehind(int inObjectID, int inOrientation, int inState, doublePair inPosition,
                            double inFade);
    void drawRobber(doublePair inPosition);
    void drawBorderRow(int inFullRow, char inForceUnderPass);
    int computeBlockedOrientation(int inFullIndex, propertyID inProperty);
    bool neighbourHas(int inFullIndex, int inDirection, propertyID inProperty);
    bool southBlockingOrAbsent(int inFullIndex);
    void freeMap();

    static void populateSharedSprites();
    static void freeSharedSprites();

    HouseObjectPicker *mPicker;

    char mHideRobber;
    int mLastRobberIndex;
    int mRobberIndex;
    int mRobberState;
    int mRobberOrientation;

    int mWifeMoney;
    std::optional<std::string> mWifeName, mSonName, mDaughterName;

    HouseModel mMap;
    // Screen state per cell of the map.
    float *mHouseMapCellFades;
    float *mHouseMapMobileCellFades;
    char mDoNotApplyFades;
    char mBottomRowNonConnectedFaded;
    bool *mHouseMapToolTipOverrideOn;
    int *mHouseMapToolTipOverrideState;
    bool *mHouseMapMobileToolTipOverrideOn;
    int *mHouseMapMobileToolTipOverrideState;
    double mTouchedHighlightFade;
    char mTouchedHighlightRed;
    char mTouchedHighlightOn;
    int *mHouseMapNoiseTileIndices;

    int mSubMapOffsetX;
    int mSubMapOffsetY;
    int mHouseSubMapIDs[HOUSE_SUB_CELLS];
    int mHouseSubMapCellStates[HOUSE_SUB_CELLS];

    int mHighlightIndex;
    int mPointerDownIndex;
    char mDraggedAway;
    int mPointerDownObjectID;
    char mPlaceOnDrag;

    double mTileRadius;

    char mMandatoryNeedsPlacing;
    int mMandatoryToPlaceID;

    char mPointerInside;

    // Keeps the window's picture while its drawing calls stay the same.
    KeptRegionHandle mHouseRegion;
    SpriteHandle mWallShadowSprite;
    unsigned char *mWallShadowPixels;
    char mWallShadowDirty;
    char mSkipShadowComputation;

    char mAllowPlacement;
    int mLastPlacedObject;
    char mLastActionChangedDiff;
    char mLastActionPlayerMotion;

    int mLastResetTargetState;

    SpriteHandle mToolTargetSprite;
    SpriteHandle mToolTargetBorderSprite;
    SimpleVector<int> mToolTargetFullIndices;
    int mToolTargetPickedFullIndex;
    SimpleVector<int> mSpecialHighlightFullIndices;
    SimpleVector<SpriteHandle> mSpecialHighlightSprites;

    char mForbiddenMoveHappened;

    char mAllowMoveKeyHold;
    char mAllowKeyRepeatAcceleration;
    int mStepsBetweenHeldKeyRepeat;
    int mSpecialKeysHeldSteps[NUM_HELD_KEY_CODES];
    int mSpecialKeysHeldStepsTotal[NUM_HELD_KEY_CODES];

    static int sInstanceCount;
    static char sNoiseTileBankPopulated;
    static SpriteHandle sNoiseTileBank[NUM_NOISE_TILES];
    static SpriteHandle sPencilScratchBank[NUM_NOISE_TILES];
    static int *sHouseMapNoiseTileIndices;
    static int sHouseMapNoiseTileIndicesSize;
    static SpriteHandle sDropShadowSprite;
};

#endif
