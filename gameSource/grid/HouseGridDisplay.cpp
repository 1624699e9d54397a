/*
 * Shows a square window of a larger square house map and turns pointer input into edits of it.
 * mMap holds the whole map by full index, while mHouseSubMapIDs and mHouseSubMapCellStates hold a
 * copy of the floor objects under the window, by sub index. setHouseMap starts it all: it fills
 * mMap, makes the per-cell arrays and sets the window, which copies the cells in. A pointer edit
 * logs itself, changes the window copy, writes it to mMap with copySubCellBack and tells listeners
 * with fireChange. Mobile objects have no window copy and are read from mMap directly.
 */
#include "grid/HouseGridDisplay.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <optional>
#include <string>

#include "elements/formatText.h"
#include "model/houseMapText.h"
#include "ostrakit/game/game.h"
#include "ostrakit/graphics/filters/FastBoxBlurFilter.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/shellState.h"
#include "widgets/HouseObjectPicker.h"

// Counts the live grids. The first one makes the shared sprites and the last one to go frees them.
int HouseGridDisplay::sInstanceCount = 0;
char HouseGridDisplay::sNoiseTileBankPopulated = false;
SpriteHandle HouseGridDisplay::sNoiseTileBank[NUM_NOISE_TILES];
SpriteHandle HouseGridDisplay::sPencilScratchBank[NUM_NOISE_TILES];
// The noise tile choice of the latest map, kept across maps and grids so that a map with the same
// number of cells shows the same noise. The size is -1 while there is none.
int *HouseGridDisplay::sHouseMapNoiseTileIndices = nullptr;
int HouseGridDisplay::sHouseMapNoiseTileIndicesSize = -1;
SpriteHandle HouseGridDisplay::sDropShadowSprite = nullptr;

namespace {

// A name never set stays apart from an empty one: tool tips fill in only
// names that were set.
std::optional<std::string> nameOrNone(const char *inName) {
    return inName != nullptr ? std::optional<std::string>(inName) : std::nullopt;
}

const char *nameOrNull(const std::optional<std::string> &inName) {
    return inName ? inName->c_str() : nullptr;
}

// The loaded elements' answers, for the map text reader and writer.
MapPropertyTest loadedElementProperties() {
    return [](int inID, int inState, propertyID inProperty) {
        return isPropertySet(inID, inState, inProperty);
    };
}

// The family members a house may hold: one per family object loaded.
int countFamilyObjects() {
    int count = 0;
    for (int r = 0; r < getNumHouseObjectRecords(); r++) {
        const houseObjectRecord *record = getHouseObjectRecordAt(r);
        if (record != nullptr && isPropertyEverSet(record->id, family)) {
            count++;
        }
    }
    return count;
}

// Pixel indices of the 104 x 104 wall-shadow area inside its 128 x 128
// canvas, listed once.
const int shadowCanvas = 128;
// 13 cells of 8 pixels, as updateWallShadow draws them. With the margin on both sides, 12 + 104 +
// 12 fills the canvas of 128.
const int shadowArea = 104;
const int shadowMargin = 12;
int shadowTouchIndices[shadowArea * shadowArea];
bool shadowTouchIndicesReady = false;

void prepareShadowTouchIndices() {
    if (shadowTouchIndicesReady) {
        return;
    }
    int n = 0;
    for (int y = 0; y < shadowArea; y++) {
        for (int x = 0; x < shadowArea; x++) {
            // The first entry is row 12, column 12 of the canvas: 12 * 128 + 12 = 1548.
            shadowTouchIndices[n++] = (y + shadowMargin) * shadowCanvas + x + shadowMargin;
        }
    }
    shadowTouchIndicesReady = true;
}

// Paints the border around the area with full shadow, so the blur treats the outside of the window
// as if it were shadow-making and darkens the window's edge.
void fillShadowMargins(unsigned char *inPixels) {
    for (int y = 0; y < shadowCanvas; y++) {
        for (int x = 0; x < shadowCanvas; x++) {
            if (x < shadowMargin || y < shadowMargin || x >= shadowMargin + shadowArea ||
                y >= shadowMargin + shadowArea) {
                inPixels[y * shadowCanvas + x] = 255;
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

HouseGridDisplay::HouseGridDisplay(double inX, double inY, HouseObjectPicker *inPicker)
    : PageComponent(inX, inY),
      mPicker(inPicker),
      mHideRobber(false),
      mLastRobberIndex(0),
      mRobberIndex(0),
      mRobberState(0),
      mRobberOrientation(1),
      mWifeMoney(0),
      mMap(loadedElementProperties()),
      mHouseMapCellFades(nullptr),
      mHouseMapMobileCellFades(nullptr),
      mDoNotApplyFades(false),
      mBottomRowNonConnectedFaded(true),
      mHouseMapToolTipOverrideOn(nullptr),
      mHouseMapToolTipOverrideState(nullptr),
      mHouseMapMobileToolTipOverrideOn(nullptr),
      mHouseMapMobileToolTipOverrideState(nullptr),
      mTouchedHighlightFade(0),
      mTouchedHighlightRed(false),
      mTouchedHighlightOn(false),
      mHouseMapNoiseTileIndices(nullptr),
      mSubMapOffsetX(0),
      mSubMapOffsetY(0),
      mHighlightIndex(-1),
      mPointerDownIndex(-1),
      mDraggedAway(false),
      mPointerDownObjectID(-1),
      mPlaceOnDrag(false),
      mTileRadius(0.4375),
      mMandatoryNeedsPlacing(false),
      mMandatoryToPlaceID(-1),
      mPointerInside(false),
      mHouseRegion(newKeptRegion()),
      mWallShadowSprite(nullptr),
      mWallShadowPixels(nullptr),
      mWallShadowDirty(false),
      mSkipShadowComputation(false),
      mAllowPlacement(true),
      mLastPlacedObject(0),
      mLastActionChangedDiff(false),
      mLastActionPlayerMotion(false),
      mLastResetTargetState(0),
      mToolTargetSprite(nullptr),
      mToolTargetBorderSprite(nullptr),
      mToolTargetPickedFullIndex(-1),
      mForbiddenMoveHappened(false),
      mAllowMoveKeyHold(true),
      mAllowKeyRepeatAcceleration(false),
      mStepsBetweenHeldKeyRepeat(8) {
    // Empty floor, so the window cells can be read before a map is set.
    for (int i = 0; i < HOUSE_SUB_CELLS; i++) {
        mHouseSubMapIDs[i] = 0;
        mHouseSubMapCellStates[i] = 0;
    }
    clearMovementKeyHolds();

    // The count is tested before it is raised, so 0 means that no other grid is alive.
    if (sInstanceCount == 0) {
        populateSharedSprites();
    }
    sInstanceCount++;

    mToolTargetSprite = loadSprite("toolTarget.tga", true);
    mToolTargetBorderSprite = loadSprite("toolTargetBorder.tga", true);
}

// The grid's own sprites and arrays go first; the shared ones go only when no grid is left to draw
// with them.
HouseGridDisplay::~HouseGridDisplay() {
    freeKeptRegion(mHouseRegion);
    freeMap();
    freeSprite(mToolTargetSprite);
    freeSprite(mToolTargetBorderSprite);

    sInstanceCount--;
    if (sInstanceCount == 0) {
        freeSharedSprites();
    }
}

void HouseGridDisplay::populateSharedSprites() {
    if (sNoiseTileBankPopulated) {
        return;
    }
    // Big enough for the 32 x 32 drop shadow at the end; the 16 x 16 tiles use just the first 256
    // bytes.
    unsigned char pixels[32 * 32];
    for (int t = 0; t < NUM_NOISE_TILES; t++) {
        memset(pixels, 0, 16 * 16);
        // Columns and rows 0 and 15 stay transparent, which leaves a border of one pixel around
        // the noise.
        for (int y = 1; y <= 14; y++) {
            for (int x = 1; x <= 14; x++) {
                pixels[y * 16 + x] = (unsigned char)randSource.getRandomBoundedInt(0, 255);
            }
        }
        sNoiseTileBank[t] = fillSpriteAlphaOnly(pixels, 16, 16);

        memset(pixels, 0, 16 * 16);
        // A scratch is a line two pixels high across the middle of the tile, with alpha from 182
        // to 255 so that it looks uneven but has no gaps.
        for (int y = 7; y <= 8; y++) {
            for (int x = 1; x <= 14; x++) {
                pixels[y * 16 + x] = (unsigned char)randSource.getRandomBoundedInt(182, 255);
            }
        }
        sPencilScratchBank[t] = fillSpriteAlphaOnly(pixels, 16, 16);
    }

    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            double dx = x - 16, dy = y - 16;
            // A solid disc around pixel (16, 16), which the 20 blur passes below soften into a
            // round shadow.
            pixels[y * 32 + x] = sqrt(dx * dx + dy * dy) < 4 ? 255 : 0;
        }
    }
    int touch[29 * 29];
    int n = 0;
    // 2 to 30 is 29 values, which is why touch has 29 * 29 entries. The range is centred on 16
    // like the disc and leaves out the pixels at the image edge.
    for (int y = 2; y <= 30; y++) {
        for (int x = 2; x <= 30; x++) {
            touch[n++] = y * 32 + x;
        }
    }
    FastBoxBlurFilter blur;
    for (int i = 0; i < 20; i++) {
        blur.applySubRegion(pixels, touch, n, 32, 32);
    }
    sDropShadowSprite = fillSpriteAlphaOnly(pixels, 32, 32);
    sNoiseTileBankPopulated = true;
}

void HouseGridDisplay::freeSharedSprites() {
    if (!sNoiseTileBankPopulated) {
        return;
    }
    for (int t = 0; t < NUM_NOISE_TILES; t++) {
        freeSprite(sNoiseTileBank[t]);
        freeSprite(sPencilScratchBank[t]);
        sNoiseTileBank[t] = nullptr;
        sPencilScratchBank[t] = nullptr;
    }
    freeSprite(sDropShadowSprite);
    sDropShadowSprite = nullptr;
    delete[] sHouseMapNoiseTileIndices;
    sHouseMapNoiseTileIndices = nullptr;
    // Matches no map size, so the next setHouseMap picks new noise.
    sHouseMapNoiseTileIndicesSize = -1;
    sNoiseTileBankPopulated = false;
}

// Frees what setHouseMap and updateWallShadow allocate. The pointers are set to null because this
// runs again for the next map and in the destructor. mMap itself is left as it is.
void HouseGridDisplay::freeMap() {
    delete[] mHouseMapCellFades;
    delete[] mHouseMapMobileCellFades;
    delete[] mHouseMapToolTipOverrideOn;
    delete[] mHouseMapToolTipOverrideState;
    delete[] mHouseMapMobileToolTipOverrideOn;
    delete[] mHouseMapMobileToolTipOverrideState;
    delete[] mHouseMapNoiseTileIndices;
    mHouseMapCellFades = mHouseMapMobileCellFades = nullptr;
    mHouseMapToolTipOverrideOn = mHouseMapMobileToolTipOverrideOn = nullptr;
    mHouseMapToolTipOverrideState = mHouseMapMobileToolTipOverrideState = nullptr;
    mHouseMapNoiseTileIndices = nullptr;

    freeSprite(mWallShadowSprite);
    mWallShadowSprite = nullptr;
    delete[] mWallShadowPixels;
    mWallShadowPixels = nullptr;
    mWallShadowDirty = false;
}

// ---------------------------------------------------------------------------
// Geometry

int HouseGridDisplay::subToFull(int inSubCellIndex) {
    if (inSubCellIndex < 0 || inSubCellIndex >= HOUSE_SUB_CELLS) {
        return -1;
    }
    // Example with a window 13 cells wide at offset (3, 2) on a map 32 wide: sub index 15 is
    // column 2, row 1, so the full index is (2 + 3) + (1 + 2) * 32 = 101. Needs a set map, since
    // the width comes from mMap; setVisibleOffset limits the offsets.
    return (inSubCellIndex % HOUSE_D + mSubMapOffsetX) +
           (inSubCellIndex / HOUSE_D + mSubMapOffsetY) * mMap.fullMapD;
}

int HouseGridDisplay::fullToSub(int inFullCellIndex) {
    if (mMap.fullMapD <= 0 || inFullCellIndex < 0 ||
        inFullCellIndex >= mMap.fullMapD * mMap.fullMapD) {
        return -1;
    }
    // The reverse of subToFull: 101 on a map 32 wide is x 5, y 3, which at offset (3, 2) is column
    // 2, row 1, or sub index 15 in a window 13 wide. A cell outside the window gives -1.
    int y = inFullCellIndex / mMap.fullMapD;
    int x = inFullCellIndex % mMap.fullMapD;
    int col = x - mSubMapOffsetX;
    int row = y - mSubMapOffsetY;
    if (col < 0 || col >= HOUSE_D || row < 0 || row >= HOUSE_D) {
        return -1;
    }
    return col + row * HOUSE_D;
}

doublePair HouseGridDisplay::getTilePos(int inSubIndex) {
    int col = inSubIndex % HOUSE_D;
    int row = inSubIndex / HOUSE_D;
    // Tiles are 2 * mTileRadius apart and column 6, row 6 lies at (0, 0). With radius 0.4375
    // column 0 is at -5.25.
    doublePair p = {2 * mTileRadius * col - 12 * mTileRadius,
                    2 * mTileRadius * row - 12 * mTileRadius};
    return p;
}

doublePair HouseGridDisplay::getTilePosFull(int inFullIndex) {
    int col = 0, row = 0;
    // Without a map the width is 0, and the division below must not run.
    if (mMap.fullMapD > 0) {
        col = inFullIndex % mMap.fullMapD - mSubMapOffsetX;
        row = inFullIndex / mMap.fullMapD - mSubMapOffsetY;
    }
    doublePair p = {2 * mTileRadius * col - 12 * mTileRadius,
                    2 * mTileRadius * row - 12 * mTileRadius};
    return p;
}

int HouseGridDisplay::getTileIndex(double inX, double inY) {
    // These constants undo getTilePos for a radius of 0.4375: 12 * 0.4375 is 5.25 and 1 / (2 *
    // 0.4375) is 8/7. They do not follow mTileRadius, so change them together with it. Example: x
    // = 0.875 gives 6.125 * 8/7 = 7, the column right of the middle. lrint rounds to the nearest
    // tile centre.
    const double indexOffset = 5.25;
    const double indexScale = 8.0 / 7.0;
    long col = lrint((inX + indexOffset) * indexScale);
    long row = lrint((inY + indexOffset) * indexScale);
    if (col < 0 || col >= HOUSE_D || row < 0 || row >= HOUSE_D) {
        return -1;
    }
    return (int)(col + HOUSE_D * row);
}

// ---------------------------------------------------------------------------
// Cell access

int HouseGridDisplay::getCellID(int inFullIndex) {
    // An index outside the map reads as 0, the empty floor; the three getters below do the same.
    return (inFullIndex >= 0 && inFullIndex < mMap.numCells()) ? mMap.ids[inFullIndex] : 0;
}

int HouseGridDisplay::getCellState(int inFullIndex) {
    return (inFullIndex >= 0 && inFullIndex < mMap.numCells()) ? mMap.states[inFullIndex] : 0;
}

int HouseGridDisplay::getCellMobileID(int inFullIndex) {
    return (inFullIndex >= 0 && inFullIndex < mMap.numCells()) ? mMap.mobileIDs[inFullIndex] : 0;
}

int HouseGridDisplay::getCellMobileState(int inFullIndex) {
    return (inFullIndex >= 0 && inFullIndex < mMap.numCells()) ? mMap.mobileStates[inFullIndex] : 0;
}

char HouseGridDisplay::isMapPropertySet(int inFullCellIndex, propertyID inProperty) {
    return mMap.isPropertySet(inFullCellIndex, inProperty);
}

char HouseGridDisplay::isSubMapPropertySet(int inSubCellIndex, propertyID inProperty) {
    if (inSubCellIndex < 0 || inSubCellIndex >= HOUSE_SUB_CELLS) {
        return false;
    }
    return isPropertySet(mHouseSubMapIDs[inSubCellIndex], mHouseSubMapCellStates[inSubCellIndex],
                         inProperty);
}

char HouseGridDisplay::isCellTouched(int inFullIndex) { return mMap.isTouched(inFullIndex); }

// ---------------------------------------------------------------------------
// Names and money

void HouseGridDisplay::setWifeMoney(int inMoney) { mWifeMoney = inMoney; }

void HouseGridDisplay::setWifeName(const char *inWifeName) { mWifeName = nameOrNone(inWifeName); }
void HouseGridDisplay::setSonName(const char *inSonName) { mSonName = nameOrNone(inSonName); }
void HouseGridDisplay::setDaughterName(const char *inDaughterName) {
    mDaughterName = nameOrNone(inDaughterName);
}

// A name that was never set also reads as "" here; the difference shows only inside the class, in
// refreshToolTip.
std::string HouseGridDisplay::getWifeName() { return mWifeName.value_or(""); }
std::string HouseGridDisplay::getSonName() { return mSonName.value_or(""); }
std::string HouseGridDisplay::getDaughterName() { return mDaughterName.value_or(""); }

// ---------------------------------------------------------------------------
// The map string

void HouseGridDisplay::setHouseMap(const char *inHouseMap) {
    // Frees the arrays of the old map before mMap takes the new one, because their length belongs
    // to the old cell count.
    freeMap();
    // A new map never keeps the vault of the one before.
    mMap.setMapText(inHouseMap, countFamilyObjects());
    int n = mMap.numCells();

    mHouseMapCellFades = new float[n];
    mHouseMapMobileCellFades = new float[n];
    // The empty parentheses zero the arrays, so no tool tip override is on. The two fade arrays
    // above lack them and are filled in the loop below.
    mHouseMapToolTipOverrideOn = new bool[n]();
    mHouseMapToolTipOverrideState = new int[n]();
    mHouseMapMobileToolTipOverrideOn = new bool[n]();
    mHouseMapMobileToolTipOverrideState = new int[n]();
    mHouseMapNoiseTileIndices = new int[n];
    for (int i = 0; i < n; i++) {
        mHouseMapCellFades[i] = 1.0f;
        mHouseMapMobileCellFades[i] = 1.0f;
    }

    // The shared choice fits only a map with the same number of cells. Otherwise a new one is
    // drawn and stored for the maps after this one.
    if (sHouseMapNoiseTileIndices != nullptr && sHouseMapNoiseTileIndicesSize == n) {
        memcpy(mHouseMapNoiseTileIndices, sHouseMapNoiseTileIndices, sizeof(int) * n);
    } else {
        for (int i = 0; i < n; i++) {
            // Both bounds are included, so the largest result is the last index of the tile banks.
            mHouseMapNoiseTileIndices[i] = randSource.getRandomBoundedInt(0, NUM_NOISE_TILES - 1);
        }
        delete[] sHouseMapNoiseTileIndices;
        sHouseMapNoiseTileIndices = new int[n];
        memcpy(sHouseMapNoiseTileIndices, mHouseMapNoiseTileIndices, sizeof(int) * n);
        sHouseMapNoiseTileIndicesSize = n;
    }

    mTouchedHighlightFade = 0;
    mTouchedHighlightRed = false;
    mTouchedHighlightOn = false;

    // setVisibleOffset returns early when no map is set, and the offsets then stay at 0.
    mSubMapOffsetX = 0;
    mSubMapOffsetY = 0;
    setVisibleOffset(initialWindowOffsetX(mMap.fullMapD), initialWindowOffsetY(mMap.fullMapD));

    // The robber begins on the start tile, and the last position is the same, so no move seems to
    // have happened.
    mRobberIndex = mMap.startIndex();
    mLastRobberIndex = mMap.startIndex();
    mRobberState = 0;
    mRobberOrientation = 1;

    // Pointer and placement state belongs to the old map: a mandatory object still in hand would
    // otherwise be put down in the new one.
    mMandatoryNeedsPlacing = false;
    mMandatoryToPlaceID = -1;
    mForbiddenMoveHappened = false;
    mHighlightIndex = -1;
    mPointerDownIndex = -1;
    mPointerDownObjectID = -1;
    mDraggedAway = false;
    clearMovementKeyHolds();
}

std::string HouseGridDisplay::getHouseMap() { return mMap.mapText(); }

// ---------------------------------------------------------------------------
// Window

void HouseGridDisplay::setVisibleOffset(int inXOffset, int inYOffset) {
    if (!mMap.isSet()) {
        return;
    }
    // Callers compute offsets; the window never leaves the map.
    int maxOffset = mMap.fullMapD - HOUSE_D;
    // The lower bound is applied last, so a negative maxOffset still ends at 0. On a map 32 wide
    // with a window of 13 the largest offset is 19, and a request for 25 becomes 19.
    if (inXOffset > maxOffset) inXOffset = maxOffset;
    if (inYOffset > maxOffset) inYOffset = maxOffset;
    if (inXOffset < 0) inXOffset = 0;
    if (inYOffset < 0) inYOffset = 0;
    mSubMapOffsetX = inXOffset;
    mSubMapOffsetY = inYOffset;
    copyAllIntoSubCells();
}

int HouseGridDisplay::getVisibleOffsetX() { return mSubMapOffsetX; }
int HouseGridDisplay::getVisibleOffsetY() { return mSubMapOffsetY; }

// Refreshes the whole window from mMap. Call it after anything that moves the window or changes
// floor cells in mMap directly, or later edits start from old cells.
void HouseGridDisplay::copyAllIntoSubCells() {
    if (!mMap.isSet()) {
        return;
    }
    for (int s = 0; s < HOUSE_SUB_CELLS; s++) {
        int full = subToFull(s);
        mHouseSubMapIDs[s] = mMap.ids[full];
        mHouseSubMapCellStates[s] = mMap.states[full];
    }
    recomputeWallShadows();
}

void HouseGridDisplay::copySubCellBack(int inSubCellIndex) {
    if (!mMap.isSet() || inSubCellIndex < 0 || inSubCellIndex >= HOUSE_SUB_CELLS) {
        return;
    }
    int full = subToFull(inSubCellIndex);
    int id = mHouseSubMapIDs[inSubCellIndex];
    int state = mHouseSubMapCellStates[inSubCellIndex];
    // A mobile object is placed like any other, in the floor cell, and moved here to the mobile
    // layer of mMap. The floor under it becomes empty, so whatever stood there is gone.
    if (isPropertySet(id, state, mobile)) {
        mMap.mobileIDs[full] = id;
        mMap.mobileStates[full] = state;
        mHouseSubMapIDs[inSubCellIndex] = 0;
        mHouseSubMapCellStates[inSubCellIndex] = 0;
    }
    mMap.ids[full] = mHouseSubMapIDs[inSubCellIndex];
    mMap.states[full] = mHouseSubMapCellStates[inSubCellIndex];
    // The edit may have blocked or opened a way out, and may have changed which cells make shadow.
    checkExitPaths();
    recomputeWallShadows();
}

void HouseGridDisplay::recomputeWallShadows() {
    if (mSkipShadowComputation || !mMap.isSet()) {
        return;
    }
    // Made when next drawn: a grid that is never drawn (the server's) never
    // pays for the blur.
    mWallShadowDirty = true;
}

// Draws the window's shadow-making cells as white blocks, blurs them and stores the result as the
// sprite. It does nothing until recomputeWallShadows has marked the sprite as out of date.
void HouseGridDisplay::updateWallShadow() {
    if (!mWallShadowDirty || !mMap.isSet()) {
        return;
    }
    mWallShadowDirty = false;
    prepareShadowTouchIndices();
    // Made once and kept for later updates; freeMap releases it.
    if (mWallShadowPixels == nullptr) {
        mWallShadowPixels = new unsigned char[shadowCanvas * shadowCanvas];
    }
    unsigned char *pixels = mWallShadowPixels;
    fillShadowMargins(pixels);
    for (int row = 0; row < HOUSE_D; row++) {
        for (int col = 0; col < HOUSE_D; col++) {
            int s = col + row * HOUSE_D;
            unsigned char value =
                isPropertySet(mHouseSubMapIDs[s], mHouseSubMapCellStates[s], shadowMaking) ? 255
                                                                                           : 0;
            int imageX = shadowMargin + 8 * col;
            int imageY = shadowMargin + 8 * (HOUSE_D - 1 - row);
            for (int y = 0; y < 8; y++) {
                memset(pixels + (imageY + y) * shadowCanvas + imageX, value, 8);
            }
        }
    }
    FastBoxBlurFilter blur;
    for (int i = 0; i < 8; i++) {
        blur.applySubRegion(pixels, shadowTouchIndices, shadowArea * shadowArea, shadowCanvas,
                            shadowCanvas);
    }
    // Sets the margins back to full shadow in case the blur changed them.
    fillShadowMargins(pixels);
    // In place of the old one, so a kept picture redraws only where the
    // shadow changed.
    mWallShadowSprite =
        refillSpriteAlphaOnly(mWallShadowSprite, pixels, shadowCanvas, shadowCanvas);
}

// ---------------------------------------------------------------------------
// State reset, history, diff

void HouseGridDisplay::resetToggledStates(int inTargetState, char inForceUnstuck) {
    if (!mMap.isSet()) {
        return;
    }
    // A stuck object put back still describes itself as it was, except
    // dead family.
    mMap.resetToggledStates(inTargetState, inForceUnstuck,
                            [this](int inIndex, bool inMobileLayer, int inID, int inOldState) {
                                // The override arrays are indexed by full index, like the map, and
                                // refreshToolTip reads them in place of the current state.
                                if (inMobileLayer) {
                                    mHouseMapMobileToolTipOverrideOn[inIndex] = true;
                                    mHouseMapMobileToolTipOverrideState[inIndex] = inOldState;
                                } else if (!isPropertySet(inID, inOldState, deadFamily)) {
                                    mHouseMapToolTipOverrideOn[inIndex] = true;
                                    mHouseMapToolTipOverrideState[inIndex] = inOldState;
                                }
                            });
    mLastResetTargetState = inTargetState;
    // The reset worked on mMap, so the window copy has to be taken again.
    copyAllIntoSubCells();
}

// Call this before changing the cell, as the callers here do: the stored edit also has an old id,
// and that is not passed in. The robber's position and the window offsets go along so that undo
// can restore them.
void HouseGridDisplay::logEdit(int inFullIndex, int inNewID) {
    mMap.logEdit(inFullIndex, inNewID, mRobberIndex, mSubMapOffsetX, mSubMapOffsetY);
}

std::string HouseGridDisplay::getEditList() { return mMap.editList(); }

char HouseGridDisplay::canUndo() { return mMap.canUndo(); }

int HouseGridDisplay::undo() {
    if (!mMap.canUndo()) {
        return 0;
    }
    HouseEdit r = mMap.undoLast();
    // Also copies the cells that undoLast restored into the window.
    resetToggledStates(0, false);

    mLastRobberIndex = mRobberIndex;
    mRobberIndex = r.robberIndex;

    // Undoing the placement of a mandatory object puts it back in hand. Undoing its pickup, which
    // was logged with new id 0, returns it to its tile, so the hand is emptied and a vault becomes
    // the goal again.
    if (isPropertySet(r.newID, 0, mandatory)) {
        mMandatoryNeedsPlacing = true;
        mMandatoryToPlaceID = r.newID;
    } else if (isPropertySet(r.oldID, 0, mandatory)) {
        mMandatoryNeedsPlacing = false;
        mMandatoryToPlaceID = -1;
        if (r.oldID == vaultObjectID) {
            mMap.goalIndex = r.fullIndex;
        }
    }
    // Goes back to where the window stood at the time of the edit, so the user sees the tile that
    // changed.
    setVisibleOffset(r.windowX, r.windowY);

    // The result is the picker's price for the id the undone edit had put down. Without a picker,
    // or with a negative price, it is 0.
    int price = -1;
    if (mPicker != nullptr) {
        price = mPicker->getPrice(r.newID);
    }
    checkExitPaths();
    return price < 0 ? 0 : price;
}

std::vector<GridDiffRecord> HouseGridDisplay::getEditDiff() {
    if (!mMap.isSet()) {
        return std::vector<GridDiffRecord>();
    }
    std::vector<GridDiffRecord> diff = mMap.editDiff();
    // Besides building the diff, the call restarts the highlight fade at full strength while
    // highlights are on.
    mTouchedHighlightFade = mTouchedHighlightOn ? 1 : 0;
    return diff;
}

void HouseGridDisplay::toggleTouchedHighlights(char inOn) {
    // Only a real change sets the fade, so repeating the same value does not restart it.
    if (inOn && !mTouchedHighlightOn) {
        mTouchedHighlightFade = 1;
    } else if (!inOn && mTouchedHighlightOn) {
        mTouchedHighlightFade = 0;
    }
    mTouchedHighlightOn = inOn;
}

void HouseGridDisplay::setTouchedHighlightRed(char inRed) { mTouchedHighlightRed = inRed; }

// ---------------------------------------------------------------------------
// Exit paths

std::vector<uint8_t> HouseGridDisplay::getBlockedMap() { return mMap.blockedMap(); }

void HouseGridDisplay::checkExitPaths() { mMap.checkExitPaths(); }

std::string HouseGridDisplay::getFamilyExitPaths() { return mMap.familyExitPathsText(); }

char HouseGridDisplay::getWifeLiving() { return mMap.wifeLiving(); }

// ---------------------------------------------------------------------------
// Editing

void HouseGridDisplay::fireChange(char inDiffChanged, char inMotion) {
    // Both flags are set before the listeners run, because those may ask the grid what kind of
    // change this was.
    mLastActionChangedDiff = inDiffChanged;
    mLastActionPlayerMotion = inMotion;
    fireActionPerformed(this);
}

// Builds the text for one window cell from the floor object and the mobile on it. The steps
// allocate new strings: each replaces text and frees the one before, and both results are freed at
// the end.
void HouseGridDisplay::refreshToolTip(int inSubIndex) {
    if (inSubIndex < 0) {
        return;
    }
    int full = subToFull(inSubIndex);
    int id = mHouseSubMapIDs[inSubIndex];
    int state = mHouseSubMapCellStates[inSubIndex];

    char *floorText = nullptr;
    // The start tile has its own text only while no object stands on it.
    if (full == mMap.startIndex() && id == 0) {
        const char *description = translate("startTileDescription");
        floorText = description != nullptr ? stringDuplicate(description) : nullptr;
    } else {
        int described =
            mHouseMapToolTipOverrideOn[full] ? mHouseMapToolTipOverrideState[full] : state;
        char *text = getObjectDescription(id, described, nameOrNull(mWifeName));
        const char *name = nullptr;
        if (isPropertySet(id, described, wife)) {
            name = nameOrNull(mWifeName);
        } else if (isPropertySet(id, described, son)) {
            name = nameOrNull(mSonName);
        } else if (isPropertySet(id, described, daughter)) {
            name = nameOrNull(mDaughterName);
        }
        // Without a set name the description is shown as it is, not formatted.
        if (name != nullptr) {
            char *named = formatText(text, {name});
            delete[] text;
            text = named;
        }
        if (mWifeMoney > 0 && isPropertySet(id, described, wife)) {
            // Wraps the finished text, name included, in the phrase about money, so it has to come
            // after the name step.
            char *holding = formatText(translate("wifeHolding"), {text, mWifeMoney});
            delete[] text;
            text = holding;
        }
        floorText = text;
    }

    char *mobileText = nullptr;
    int mobileID = mMap.mobileIDs[full];
    if (mobileID != 0) {
        int described = mHouseMapMobileToolTipOverrideOn[full]
                            ? mHouseMapMobileToolTipOverrideState[full]
                            : mMap.mobileStates[full];
        mobileText = getObjectDescription(mobileID, described, nameOrNull(mWifeName));
    }

    // On empty floor the mobile is described alone; the floor text is put in front only when an
    // object stands there.
    if (mobileText != nullptr && id != 0) {
        std::string joined = std::string(floorText ? floorText : "") + "  /  " + mobileText;
        setToolTip(joined.c_str());
    } else if (mobileText != nullptr) {
        setToolTip(mobileText);
    } else {
        setToolTip(floorText);
    }
    delete[] floorText;
    delete[] mobileText;
}

void HouseGridDisplay::pointerMove(float inX, float inY) { pointerOver(inX, inY); }

void HouseGridDisplay::pointerOver(float inX, float inY) {
    if (!mMap.isSet()) {
        return;
    }
    mHighlightIndex = getTileIndex(inX, inY);
    if (mHighlightIndex == -1) {
        // Clears the tip once on leaving the tiles. Further moves outside leave the tool tip
        // alone.
        if (mPointerInside) {
            setToolTip(nullptr);
        }
        mPointerInside = false;
        return;
    }
    mPointerInside = true;
    refreshToolTip(mHighlightIndex);
}

// Puts inObjectID (state 0) into a window cell and drops its mobile; the
// caller copies the cell back.
void HouseGridDisplay::placeInCell(int inSubIndex, int inObjectID) {
    int full = subToFull(inSubIndex);
    // Dragging with object 0 places it on every move, even over an empty cell. There both layers
    // already hold 0, and this test stops the edit list from growing with edits that change
    // nothing.
    if (!(mHouseSubMapIDs[inSubIndex] == inObjectID && mMap.mobileIDs[full] == inObjectID)) {
        logEdit(full, inObjectID);
    }
    mHouseSubMapIDs[inSubIndex] = inObjectID;
    mHouseSubMapCellStates[inSubIndex] = 0;
    mMap.mobileIDs[full] = 0;
    mMap.mobileStates[full] = 0;
    // Dragging on from here places the same object in the other cells.
    mPointerDownObjectID = inObjectID;
    mPlaceOnDrag = true;
    mLastPlacedObject = inObjectID;
}

void HouseGridDisplay::eraseCell(int inSubIndex, int inSelected) {
    int full = subToFull(inSubIndex);
    logEdit(full, 0);
    mHouseSubMapIDs[inSubIndex] = 0;
    mHouseSubMapCellStates[inSubIndex] = 0;
    mMap.mobileIDs[full] = 0;
    mMap.mobileStates[full] = 0;
    // With mPlaceOnDrag false, dragging on erases just the cells that hold this object.
    mPointerDownObjectID = inSelected;
    mPlaceOnDrag = false;
    mLastPlacedObject = 0;
}

void HouseGridDisplay::pointerDown(float inX, float inY) {
    if (!mMap.isSet()) {
        return;
    }
    int s = getTileIndex(inX, inY);
    mPointerDownIndex = s;
    mDraggedAway = false;
    // -1 means that a drag paints nothing. It stays so for a press on a permanent object, the
    // robber or a mandatory object.
    mPointerDownObjectID = -1;

    if (s == -1 || isSubMapPropertySet(s, permanent)) {
        return;
    }
    int full = subToFull(s);
    AppLog::infoF("pointer down at full index %d (%d,%d)", full, s % HOUSE_D, s / HOUSE_D);

    int id = mHouseSubMapIDs[s];
    int state = mHouseSubMapCellStates[s];
    int mobileID = mMap.mobileIDs[full];

    // With the command key held, the press picks the tile's object into the picker and edits
    // nothing. A mobile goes before the floor object under it, and a mandatory object selects 0,
    // since it is moved by hand and not chosen there.
    if (isCommandKeyDown()) {
        if (mPicker != nullptr) {
            if (mobileID != 0) {
                mPicker->setSelectedObject(mobileID);
            } else if (isPropertySet(id, state, mandatory)) {
                mPicker->setSelectedObject(0);
            } else {
                mPicker->setSelectedObject(id);
            }
        }
        return;
    }
    if (full == mRobberIndex) {
        return;
    }
    // While a mandatory object is in hand no other edit is possible: a press on the start tile
    // then falls through all three branches.
    if (mMandatoryNeedsPlacing && full != mMap.startIndex()) {
        placeMandatory(full, s);
    } else if (!mMandatoryNeedsPlacing && isPropertySet(id, state, mandatory)) {
        mMandatoryToPlaceID = id;
        mMandatoryNeedsPlacing = true;
        // The pickup is an edit of its own, logged as the tile becoming empty, so undo can put the
        // object back.
        logEdit(full, 0);
        mHouseSubMapIDs[s] = 0;
        mHouseSubMapCellStates[s] = 0;
        copySubCellBack(s);
        mLastPlacedObject = 0;
        // Not reported as a change of the diff, as the object is still in hand; placeMandatory
        // reports that when it is put down.
        fireChange(false, false);
    } else if (full != mMap.startIndex() && mPicker != nullptr) {
        int selected = mPicker->getSelectedObject();
        bool changed = false;
        // A press with the object that is already there erases it. A selection of 0 is left out of
        // this test and goes to the next branch, where placing 0 clears the tile.
        if (selected != 0 && (selected == id || selected == mobileID)) {
            eraseCell(s, selected);
            // Selection -1 places nothing, but erasing stays possible when mAllowPlacement is off.
            changed = true;
        } else if (mAllowPlacement && selected != -1) {
            placeInCell(s, selected);
            changed = true;
        }
        if (changed) {
            copySubCellBack(s);
            fireChange(true, false);
        }
    }
    pointerOver(inX, inY);
}

void HouseGridDisplay::pointerDrag(float inX, float inY) {
    if (!mMap.isSet()) {
        return;
    }
    pointerOver(inX, inY);
    int s = getTileIndex(inX, inY);
    if (s == -1 || mPointerDownIndex == -1) {
        return;
    }
    // Leaving the pressed cell counts as dragging even without an object to
    // paint, so a picked-up mandatory object is put down on release.
    if (s != mPointerDownIndex && !isSubMapPropertySet(s, permanent) &&
        !isSubMapPropertySet(s, mandatory)) {
        mDraggedAway = true;
    }
    if (mPointerDownObjectID == -1) {
        return;
    }
    // Unlike a press, a drag does not pick up or overwrite mandatory objects.
    if (isSubMapPropertySet(s, permanent) || isSubMapPropertySet(s, mandatory)) {
        return;
    }
    mDraggedAway = true;
    int full = subToFull(s);
    if (full == mRobberIndex || full == mMap.startIndex()) {
        return;
    }
    int d = mPointerDownObjectID;
    int id = mHouseSubMapIDs[s];
    int mobileID = mMap.mobileIDs[full];
    if (mPlaceOnDrag) {
        // The pointer moves many times within one cell, so a cell that already holds the object is
        // skipped. Both layers are checked because copySubCellBack moves a placed mobile out of
        // the floor cell.
        if ((d == 0 || (id != d && mobileID != d)) && mAllowPlacement) {
            placeInCell(s, d);
            copySubCellBack(s);
            fireChange(true, false);
        }
    } else if (id == d || mobileID == d) {
        eraseCell(s, d);
        copySubCellBack(s);
        fireChange(true, false);
    }
}

void HouseGridDisplay::pointerUp(float inX, float inY) {
    if (!mMap.isSet()) {
        return;
    }
    pointerOver(inX, inY);
    int s = getTileIndex(inX, inY);
    // A press and release on the same tile keeps the mandatory object in hand for the next press.
    // Only after a drag to another cell does the release put it down.
    if (s == -1 || mPointerDownIndex == -1 || !mDraggedAway) {
        return;
    }
    if (isSubMapPropertySet(s, permanent)) {
        return;
    }
    int full = subToFull(s);
    if (mMandatoryNeedsPlacing && full != mMap.startIndex() && full != mRobberIndex) {
        placeMandatory(full, s);
    }
}

void HouseGridDisplay::placeMandatory(int inFullIndex, int inIndex) {
    // The two indices must name the same cell, because the edit is logged by the full index and
    // written by the window index.
    if (!mMap.isSet() || !mMandatoryNeedsPlacing || inIndex < 0 || inIndex >= HOUSE_SUB_CELLS ||
        subToFull(inIndex) != inFullIndex) {
        return;
    }
    int oldID = mHouseSubMapIDs[inIndex];
    int oldState = mHouseSubMapCellStates[inIndex];
    logEdit(inFullIndex, mMandatoryToPlaceID);
    mHouseSubMapIDs[inIndex] = mMandatoryToPlaceID;
    mHouseSubMapCellStates[inIndex] = 0;
    // The vault's tile is the goal of the map, so the goal moves with it.
    if (mMandatoryToPlaceID == vaultObjectID) {
        mMap.goalIndex = inFullIndex;
    }
    // Put down on another mandatory object, the one in hand takes its tile and the other goes into
    // the hand, so neither is lost and mMandatoryNeedsPlacing stays set.
    if (isPropertySet(oldID, oldState, mandatory)) {
        mMandatoryToPlaceID = oldID;
    } else {
        mMandatoryNeedsPlacing = false;
    }
    mLastPlacedObject = mMandatoryToPlaceID;
    // The id is cleared only now because mLastPlacedObject takes it in the line above.
    if (!mMandatoryNeedsPlacing) {
        mMandatoryToPlaceID = -1;
    }
    // The mobile on the tile is dropped before copySubCellBack, so it does not stand on the object
    // just placed.
    mMap.mobileIDs[inFullIndex] = 0;
    mMap.mobileStates[inFullIndex] = 0;
    copySubCellBack(inIndex);
    fireChange(true, false);
}
