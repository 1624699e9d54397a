#include "grid/HouseGridDisplay.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "widgets/HouseObjectPicker.h"
#include "elements/formatText.h"
#include "ostrakit/graphics/filters/FastBoxBlurFilter.h"
#include "ostrakit/game/game.h"
#include "model/pathFind.h"
#include "shell/shellState.h"
#include "model/houseMapText.h"

int HouseGridDisplay::sInstanceCount = 0;
char HouseGridDisplay::sNoiseTileBankPopulated = false;
SpriteHandle HouseGridDisplay::sNoiseTileBank[NUM_NOISE_TILES];
SpriteHandle HouseGridDisplay::sPencilScratchBank[NUM_NOISE_TILES];
int *HouseGridDisplay::sHouseMapNoiseTileIndices = nullptr;
int HouseGridDisplay::sHouseMapNoiseTileIndicesSize = -1;
SpriteHandle HouseGridDisplay::sDropShadowSprite = nullptr;

namespace {

const int leftKeyCode = 100;
const int upKeyCode = 101;
const int rightKeyCode = 102;
const int downKeyCode = 103;

char *copyOrNull(const char *inText) {
    if (inText == nullptr) {
        return nullptr;
    }
    size_t length = strlen(inText);
    char *copy = new char[length + 1];
    memcpy(copy, inText, length + 1);
    return copy;
}

char *copyString(const std::string &inText) {
    char *copy = new char[inText.size() + 1];
    memcpy(copy, inText.c_str(), inText.size() + 1);
    return copy;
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
            shadowTouchIndices[n++] = (y + shadowMargin) * shadowCanvas + x + shadowMargin;
        }
    }
    shadowTouchIndicesReady = true;
}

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
      mWifeName(nullptr),
      mSonName(nullptr),
      mDaughterName(nullptr),
      mHouseMapSet(false),
      mNumMapSpots(0),
      mHouseMapIDs(nullptr),
      mHouseMapCellStates(nullptr),
      mHouseMapMobileIDs(nullptr),
      mHouseMapMobileCellStates(nullptr),
      mHouseMapCellFades(nullptr),
      mHouseMapMobileCellFades(nullptr),
      mDoNotApplyFades(false),
      mBottomRowNonConnectedFaded(true),
      mHouseMapToolTipOverrideOn(nullptr),
      mHouseMapToolTipOverrideState(nullptr),
      mHouseMapMobileToolTipOverrideOn(nullptr),
      mHouseMapMobileToolTipOverrideState(nullptr),
      mUntouchedHouseMapIDs(nullptr),
      mUntouchedHouseMapCellStates(nullptr),
      mUntouchedHouseMapMobileIDs(nullptr),
      mUntouchedHouseMapMobileCellStates(nullptr),
      mHouseMapSpotsTouched(nullptr),
      mTouchedHighlightFade(0),
      mTouchedHighlightRed(false),
      mTouchedHighlightOn(false),
      mMapStartedOutEmpty(true),
      mFullMapD(0),
      mHouseMapNoiseTileIndices(nullptr),
      mSubMapOffsetX(0),
      mSubMapOffsetY(0),
      mHighlightIndex(-1),
      mPointerDownIndex(-1),
      mDraggedAway(false),
      mPointerDownObjectID(-1),
      mPlaceOnDrag(false),
      mTileRadius(0.4375),
      mStartIndex(0),
      mGoalIndex(-1),
      mMandatoryNeedsPlacing(false),
      mMandatoryToPlaceID(-1),
      mAllFamilyObjectsHaveExitPath(true),
      mDeadFamilyBlocking(true),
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
    for (int i = 0; i < HOUSE_SUB_CELLS; i++) {
        mHouseSubMapIDs[i] = 0;
        mHouseSubMapCellStates[i] = 0;
    }
    clearMovementKeyHolds();

    if (sInstanceCount == 0) {
        populateSharedSprites();
    }
    sInstanceCount++;

    mToolTargetSprite = loadSprite("toolTarget.tga", true);
    mToolTargetBorderSprite = loadSprite("toolTargetBorder.tga", true);
}

HouseGridDisplay::~HouseGridDisplay() {
    freeKeptRegion(mHouseRegion);
    freeMap();
    delete[] mWifeName;
    delete[] mSonName;
    delete[] mDaughterName;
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
    unsigned char pixels[32 * 32];
    for (int t = 0; t < NUM_NOISE_TILES; t++) {
        memset(pixels, 0, 16 * 16);
        for (int y = 1; y <= 14; y++) {
            for (int x = 1; x <= 14; x++) {
                pixels[y * 16 + x] = (unsigned char)randSource.getRandomBoundedInt(0, 255);
            }
        }
        sNoiseTileBank[t] = fillSpriteAlphaOnly(pixels, 16, 16);

        memset(pixels, 0, 16 * 16);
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
            pixels[y * 32 + x] = sqrt(dx * dx + dy * dy) < 4 ? 255 : 0;
        }
    }
    int touch[29 * 29];
    int n = 0;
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
    sHouseMapNoiseTileIndicesSize = -1;
    sNoiseTileBankPopulated = false;
}

void HouseGridDisplay::freeMap() {
    delete[] mHouseMapIDs;
    delete[] mHouseMapCellStates;
    delete[] mHouseMapMobileIDs;
    delete[] mHouseMapMobileCellStates;
    delete[] mHouseMapCellFades;
    delete[] mHouseMapMobileCellFades;
    delete[] mHouseMapToolTipOverrideOn;
    delete[] mHouseMapToolTipOverrideState;
    delete[] mHouseMapMobileToolTipOverrideOn;
    delete[] mHouseMapMobileToolTipOverrideState;
    delete[] mUntouchedHouseMapIDs;
    delete[] mUntouchedHouseMapCellStates;
    delete[] mUntouchedHouseMapMobileIDs;
    delete[] mUntouchedHouseMapMobileCellStates;
    delete[] mHouseMapSpotsTouched;
    delete[] mHouseMapNoiseTileIndices;
    mHouseMapIDs = mHouseMapCellStates = mHouseMapMobileIDs = mHouseMapMobileCellStates = nullptr;
    mHouseMapCellFades = mHouseMapMobileCellFades = nullptr;
    mHouseMapToolTipOverrideOn = mHouseMapMobileToolTipOverrideOn = nullptr;
    mHouseMapToolTipOverrideState = mHouseMapMobileToolTipOverrideState = nullptr;
    mUntouchedHouseMapIDs = mUntouchedHouseMapCellStates = nullptr;
    mUntouchedHouseMapMobileIDs = mUntouchedHouseMapMobileCellStates = nullptr;
    mHouseMapSpotsTouched = nullptr;
    mHouseMapNoiseTileIndices = nullptr;

    for (int i = 0; i < mFamilyExitPaths.size(); i++) {
        delete[] *mFamilyExitPaths.getElement(i);
    }
    mFamilyExitPaths.deleteAll();
    mFamilyExitPathLengths.deleteAll();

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
    return (inSubCellIndex % HOUSE_D + mSubMapOffsetX) +
           (inSubCellIndex / HOUSE_D + mSubMapOffsetY) * mFullMapD;
}

int HouseGridDisplay::fullToSub(int inFullCellIndex) {
    if (mFullMapD <= 0 || inFullCellIndex < 0 || inFullCellIndex >= mFullMapD * mFullMapD) {
        return -1;
    }
    int y = inFullCellIndex / mFullMapD;
    int x = inFullCellIndex % mFullMapD;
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
    doublePair p = {2 * mTileRadius * col - 12 * mTileRadius,
                    2 * mTileRadius * row - 12 * mTileRadius};
    return p;
}

doublePair HouseGridDisplay::getTilePosFull(int inFullIndex) {
    int col = 0, row = 0;
    if (mFullMapD > 0) {
        col = inFullIndex % mFullMapD - mSubMapOffsetX;
        row = inFullIndex / mFullMapD - mSubMapOffsetY;
    }
    doublePair p = {2 * mTileRadius * col - 12 * mTileRadius,
                    2 * mTileRadius * row - 12 * mTileRadius};
    return p;
}

int HouseGridDisplay::getTileIndex(double inX, double inY) {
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
    return (inFullIndex >= 0 && inFullIndex < mNumMapSpots) ? mHouseMapIDs[inFullIndex] : 0;
}

int HouseGridDisplay::getCellState(int inFullIndex) {
    return (inFullIndex >= 0 && inFullIndex < mNumMapSpots) ? mHouseMapCellStates[inFullIndex]
                                                              : 0;
}

int HouseGridDisplay::getCellMobileID(int inFullIndex) {
    return (inFullIndex >= 0 && inFullIndex < mNumMapSpots) ? mHouseMapMobileIDs[inFullIndex]
                                                              : 0;
}

int HouseGridDisplay::getCellMobileState(int inFullIndex) {
    return (inFullIndex >= 0 && inFullIndex < mNumMapSpots)
               ? mHouseMapMobileCellStates[inFullIndex]
               : 0;
}

char HouseGridDisplay::isMapPropertySet(int inFullCellIndex, propertyID inProperty) {
    if (inFullCellIndex < 0 || inFullCellIndex >= mNumMapSpots) {
        return false;
    }
    return isPropertySet(mHouseMapIDs[inFullCellIndex], mHouseMapCellStates[inFullCellIndex],
                         inProperty);
}

char HouseGridDisplay::isSubMapPropertySet(int inSubCellIndex, propertyID inProperty) {
    if (inSubCellIndex < 0 || inSubCellIndex >= HOUSE_SUB_CELLS) {
        return false;
    }
    return isPropertySet(mHouseSubMapIDs[inSubCellIndex], mHouseSubMapCellStates[inSubCellIndex],
                         inProperty);
}

char HouseGridDisplay::isCellTouched(int inFullIndex) {
    if (!mHouseMapSet || inFullIndex < 0 || inFullIndex >= mNumMapSpots) {
        return false;
    }
    return mHouseMapSpotsTouched[inFullIndex];
}

// ---------------------------------------------------------------------------
// Names and money

void HouseGridDisplay::setWifeMoney(int inMoney) { mWifeMoney = inMoney; }

void HouseGridDisplay::setWifeName(const char *inWifeName) {
    delete[] mWifeName;
    mWifeName = copyOrNull(inWifeName);
}

void HouseGridDisplay::setSonName(const char *inSonName) {
    delete[] mSonName;
    mSonName = copyOrNull(inSonName);
}

void HouseGridDisplay::setDaughterName(const char *inDaughterName) {
    delete[] mDaughterName;
    mDaughterName = copyOrNull(inDaughterName);
}

char *HouseGridDisplay::getWifeName() { return copyOrNull(mWifeName); }
char *HouseGridDisplay::getSonName() { return copyOrNull(mSonName); }
char *HouseGridDisplay::getDaughterName() { return copyOrNull(mDaughterName); }

// ---------------------------------------------------------------------------
// The map string

void HouseGridDisplay::setHouseMap(const char *inHouseMap) {
    HouseMapLayers layers;
    readHouseMapText(inHouseMap, loadedElementProperties(), &layers, countFamilyObjects());

    freeMap();
    mHouseMapSet = true;
    mNumMapSpots = (int)layers.ids.size();
    mFullMapD = layers.fullMapD;
    int n = mNumMapSpots;

    mHouseMapIDs = new int[n]();
    mHouseMapCellStates = new int[n]();
    mHouseMapMobileIDs = new int[n]();
    mHouseMapMobileCellStates = new int[n]();
    mHouseMapCellFades = new float[n];
    mHouseMapMobileCellFades = new float[n];
    mHouseMapToolTipOverrideOn = new bool[n]();
    mHouseMapToolTipOverrideState = new int[n]();
    mHouseMapMobileToolTipOverrideOn = new bool[n]();
    mHouseMapMobileToolTipOverrideState = new int[n]();
    mUntouchedHouseMapIDs = new int[n];
    mUntouchedHouseMapCellStates = new int[n];
    mUntouchedHouseMapMobileIDs = new int[n];
    mUntouchedHouseMapMobileCellStates = new int[n];
    mHouseMapSpotsTouched = new bool[n]();
    mHouseMapNoiseTileIndices = new int[n];
    for (int i = 0; i < n; i++) {
        mHouseMapCellFades[i] = 1.0f;
        mHouseMapMobileCellFades[i] = 1.0f;
        mHouseMapIDs[i] = layers.ids[i];
        mHouseMapCellStates[i] = layers.states[i];
        mHouseMapMobileIDs[i] = layers.mobileIDs[i];
        mHouseMapMobileCellStates[i] = layers.mobileStates[i];
    }
    // A new map never keeps the vault of the one before.
    mGoalIndex = layers.goalIndex;

    if (sHouseMapNoiseTileIndices != nullptr && sHouseMapNoiseTileIndicesSize == n) {
        memcpy(mHouseMapNoiseTileIndices, sHouseMapNoiseTileIndices, sizeof(int) * n);
    } else {
        for (int i = 0; i < n; i++) {
            mHouseMapNoiseTileIndices[i] = randSource.getRandomBoundedInt(0, NUM_NOISE_TILES - 1);
        }
        delete[] sHouseMapNoiseTileIndices;
        sHouseMapNoiseTileIndices = new int[n];
        memcpy(sHouseMapNoiseTileIndices, mHouseMapNoiseTileIndices, sizeof(int) * n);
        sHouseMapNoiseTileIndicesSize = n;
    }

    memcpy(mUntouchedHouseMapIDs, mHouseMapIDs, sizeof(int) * n);
    memcpy(mUntouchedHouseMapCellStates, mHouseMapCellStates, sizeof(int) * n);
    memcpy(mUntouchedHouseMapMobileIDs, mHouseMapMobileIDs, sizeof(int) * n);
    memcpy(mUntouchedHouseMapMobileCellStates, mHouseMapMobileCellStates, sizeof(int) * n);
    mTouchedHighlightFade = 0;
    mTouchedHighlightRed = false;
    mTouchedHighlightOn = false;

    mSubMapOffsetX = 0;
    mSubMapOffsetY = 0;
    setVisibleOffset(initialWindowOffsetX(mFullMapD), initialWindowOffsetY(mFullMapD));

    mStartIndex = mFullMapD * (mFullMapD / 2);
    mRobberIndex = mStartIndex;
    mLastRobberIndex = mStartIndex;
    mRobberState = 0;
    mRobberOrientation = 1;

    mEditHistory.deleteAll();
    checkExitPaths();

    mMapStartedOutEmpty = true;
    for (int i = 0; i < n; i++) {
        int id = mHouseMapIDs[i];
        int state = mHouseMapCellStates[i];
        if (mHouseMapMobileIDs[i] != 0 ||
            (id != 0 && !isPropertySet(id, state, mandatory) &&
             !isPropertySet(id, state, permanent))) {
            mMapStartedOutEmpty = false;
            break;
        }
    }

    mMandatoryNeedsPlacing = false;
    mMandatoryToPlaceID = -1;
    mForbiddenMoveHappened = false;
    mHighlightIndex = -1;
    mPointerDownIndex = -1;
    mPointerDownObjectID = -1;
    mDraggedAway = false;
    clearMovementKeyHolds();
}

char *HouseGridDisplay::getHouseMap() {
    if (!mHouseMapSet) {
        return nullptr;
    }
    return copyString(writeHouseMapText(mNumMapSpots, mHouseMapIDs, mHouseMapCellStates,
                                        mHouseMapMobileIDs, mHouseMapMobileCellStates,
                                        loadedElementProperties()));
}

// ---------------------------------------------------------------------------
// Window

void HouseGridDisplay::setVisibleOffset(int inXOffset, int inYOffset) {
    if (!mHouseMapSet) {
        return;
    }
    // Callers compute offsets; the window never leaves the map.
    int maxOffset = mFullMapD - HOUSE_D;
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

void HouseGridDisplay::copyAllIntoSubCells() {
    if (!mHouseMapSet) {
        return;
    }
    for (int s = 0; s < HOUSE_SUB_CELLS; s++) {
        int full = subToFull(s);
        mHouseSubMapIDs[s] = mHouseMapIDs[full];
        mHouseSubMapCellStates[s] = mHouseMapCellStates[full];
    }
    recomputeWallShadows();
}

void HouseGridDisplay::copySubCellBack(int inSubCellIndex) {
    if (!mHouseMapSet || inSubCellIndex < 0 || inSubCellIndex >= HOUSE_SUB_CELLS) {
        return;
    }
    int full = subToFull(inSubCellIndex);
    int id = mHouseSubMapIDs[inSubCellIndex];
    int state = mHouseSubMapCellStates[inSubCellIndex];
    if (isPropertySet(id, state, mobile)) {
        mHouseMapMobileIDs[full] = id;
        mHouseMapMobileCellStates[full] = state;
        mHouseSubMapIDs[inSubCellIndex] = 0;
        mHouseSubMapCellStates[inSubCellIndex] = 0;
    }
    mHouseMapIDs[full] = mHouseSubMapIDs[inSubCellIndex];
    mHouseMapCellStates[full] = mHouseSubMapCellStates[inSubCellIndex];
    checkExitPaths();
    recomputeWallShadows();
}

void HouseGridDisplay::recomputeWallShadows() {
    if (mSkipShadowComputation || !mHouseMapSet) {
        return;
    }
    // Made when next drawn: a grid that is never drawn (the server's) never
    // pays for the blur.
    mWallShadowDirty = true;
}

void HouseGridDisplay::updateWallShadow() {
    if (!mWallShadowDirty || !mHouseMapSet) {
        return;
    }
    mWallShadowDirty = false;
    prepareShadowTouchIndices();
    if (mWallShadowPixels == nullptr) {
        mWallShadowPixels = new unsigned char[shadowCanvas * shadowCanvas];
    }
    unsigned char *pixels = mWallShadowPixels;
    fillShadowMargins(pixels);
    for (int row = 0; row < HOUSE_D; row++) {
        for (int col = 0; col < HOUSE_D; col++) {
            int s = col + row * HOUSE_D;
            unsigned char value = isPropertySet(mHouseSubMapIDs[s], mHouseSubMapCellStates[s],
                                                shadowMaking)
                                      ? 255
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
    fillShadowMargins(pixels);
    freeSprite(mWallShadowSprite);
    mWallShadowSprite = fillSpriteAlphaOnly(pixels, shadowCanvas, shadowCanvas);
}

// ---------------------------------------------------------------------------
// State reset, history, diff

void HouseGridDisplay::resetToggledStates(int inTargetState, char inForceUnstuck) {
    if (!mHouseMapSet) {
        return;
    }
    for (int i = 0; i < mNumMapSpots; i++) {
        int id = mHouseMapIDs[i];
        int state = mHouseMapCellStates[i];
        bool isStuck = isPropertySet(id, state, stuck);
        if (inForceUnstuck || (!isStuck && !isPropertySet(id, state, noAutoRevert))) {
            if (isStuck && !isPropertySet(id, state, deadFamily)) {
                mHouseMapToolTipOverrideOn[i] = true;
                mHouseMapToolTipOverrideState[i] = state;
            }
            mHouseMapCellStates[i] = inTargetState;
        }
        int mobileID = mHouseMapMobileIDs[i];
        if (mobileID != 0) {
            int mobileState = mHouseMapMobileCellStates[i];
            bool mobileStuck = isPropertySet(mobileID, mobileState, stuck);
            if (inForceUnstuck ||
                (!mobileStuck && !isPropertySet(mobileID, mobileState, noAutoRevert))) {
                if (mobileStuck) {
                    mHouseMapMobileToolTipOverrideOn[i] = true;
                    mHouseMapMobileToolTipOverrideState[i] = mobileState;
                }
                mHouseMapMobileCellStates[i] = inTargetState;
            }
        }
    }
    mLastResetTargetState = inTargetState;
    copyAllIntoSubCells();
}

void HouseGridDisplay::logEdit(int inFullIndex, int inNewID) {
    GridChangeRecord r;
    r.fullIndex = inFullIndex;
    r.oldID = mHouseMapIDs[inFullIndex];
    r.oldState = mHouseMapCellStates[inFullIndex];
    r.oldMobileID = mHouseMapMobileIDs[inFullIndex];
    r.oldMobileState = mHouseMapMobileCellStates[inFullIndex];
    r.newID = inNewID;
    r.robberIndex = mRobberIndex;
    r.subMapOffsetX = mSubMapOffsetX;
    r.subMapOffsetY = mSubMapOffsetY;
    mEditHistory.push_back(r);
}

char *HouseGridDisplay::getEditList() {
    std::string text;
    char buffer[40];
    for (int i = 0; i < mEditHistory.size(); i++) {
        GridChangeRecord *r = mEditHistory.getElement(i);
        snprintf(buffer, sizeof(buffer), "%s%d@%d", i > 0 ? "#" : "", r->newID, r->fullIndex);
        text += buffer;
    }
    return copyString(text);
}

char HouseGridDisplay::canUndo() { return mEditHistory.size() > 0; }

int HouseGridDisplay::undo() {
    int count = mEditHistory.size();
    if (count == 0) {
        return 0;
    }
    GridChangeRecord r = *mEditHistory.getElement(count - 1);
    int i = r.fullIndex;
    mHouseMapIDs[i] = r.oldID;
    mHouseMapCellStates[i] = r.oldState;
    mHouseMapMobileIDs[i] = r.oldMobileID;
    mHouseMapMobileCellStates[i] = r.oldMobileState;

    resetToggledStates(0, false);

    mLastRobberIndex = mRobberIndex;
    mRobberIndex = r.robberIndex;

    if (isPropertySet(r.newID, 0, mandatory)) {
        mMandatoryNeedsPlacing = true;
        mMandatoryToPlaceID = r.newID;
    } else if (isPropertySet(r.oldID, 0, mandatory)) {
        mMandatoryNeedsPlacing = false;
        mMandatoryToPlaceID = -1;
        if (r.oldID == vaultObjectID) {
            mGoalIndex = i;
        }
    }
    setVisibleOffset(r.subMapOffsetX, r.subMapOffsetY);

    int price = -1;
    if (mPicker != nullptr) {
        price = mPicker->getPrice(r.newID);
    }
    mEditHistory.deleteElement(count - 1);
    checkExitPaths();
    return price < 0 ? 0 : price;
}

namespace {

struct Tally {
    SimpleVector<int> ids;
    SimpleVector<int> counts;

    void add(int inID) {
        for (int k = 0; k < ids.size(); k++) {
            if (*ids.getElement(k) == inID) {
                (*counts.getElement(k))++;
                return;
            }
        }
        ids.push_back(inID);
        counts.push_back(1);
    }

    int countOf(int inID) {
        for (int k = 0; k < ids.size(); k++) {
            if (*ids.getElement(k) == inID) {
                return *counts.getElement(k);
            }
        }
        return 0;
    }
};

// The mobile of a cell for the diff: the floor object when it is a non-stuck
// mobile, overridden by a non-stuck object of the mobile layer.
int diffMobileOf(int inID, int inState, int inMobileID, int inMobileState) {
    int result = 0;
    if (isPropertySet(inID, inState, mobile) && !isPropertySet(inID, inState, stuck)) {
        result = inID;
    }
    if (inMobileID != 0 && !isPropertySet(inMobileID, inMobileState, stuck)) {
        result = inMobileID;
    }
    return result;
}

void addToDiff(SimpleVector<GridDiffRecord> *inDiff, int inID, int inCount) {
    for (int k = 0; k < inDiff->size(); k++) {
        GridDiffRecord *r = inDiff->getElement(k);
        if (r->objectID == inID) {
            r->placementCount += inCount;
            return;
        }
    }
    GridDiffRecord r = {inID, inCount};
    inDiff->push_back(r);
}

}  // namespace

SimpleVector<GridDiffRecord> *HouseGridDisplay::getEditDiff() {
    SimpleVector<GridDiffRecord> *result = new SimpleVector<GridDiffRecord>();
    if (!mHouseMapSet) {
        return result;
    }
    int n = mNumMapSpots;
    for (int i = 0; i < n; i++) {
        mHouseMapSpotsTouched[i] = false;
    }

    Tally oldMobiles, newMobiles;
    int *currentMobile = new int[n];

    for (int i = 0; i < n; i++) {
        int uID = mUntouchedHouseMapIDs[i];
        int uState = mUntouchedHouseMapCellStates[i];
        int cID = mHouseMapIDs[i];
        int cState = mHouseMapCellStates[i];

        if (!isPropertySet(cID, cState, mobile) && !isPropertySet(cID, cState, mandatory)) {
            if (cID != uID || (isPropertySet(uID, uState, stuck) && cState != uState)) {
                addToDiff(result, cID, 1);
                mHouseMapSpotsTouched[i] = true;
            }
        }

        int um = diffMobileOf(uID, uState, mUntouchedHouseMapMobileIDs[i],
                              mUntouchedHouseMapMobileCellStates[i]);
        int cm = diffMobileOf(cID, cState, mHouseMapMobileIDs[i], mHouseMapMobileCellStates[i]);
        currentMobile[i] = cm;
        if (um != 0) {
            oldMobiles.add(um);
        }
        if (cm != 0) {
            newMobiles.add(cm);
        }
        if (cm != 0 && cm != um) {
            mHouseMapSpotsTouched[i] = true;
        }
    }

    for (int k = 0; k < newMobiles.ids.size(); k++) {
        int id = *newMobiles.ids.getElement(k);
        int net = *newMobiles.counts.getElement(k) - oldMobiles.countOf(id);
        if (net > 0) {
            addToDiff(result, id, net);
        }
        int kept = 0;
        for (int i = 0; i < n; i++) {
            if (mHouseMapSpotsTouched[i] && currentMobile[i] == id) {
                if (kept < net) {
                    kept++;
                } else {
                    mHouseMapSpotsTouched[i] = false;
                }
            }
        }
    }
    delete[] currentMobile;

    mTouchedHighlightFade = mTouchedHighlightOn ? 1 : 0;
    return result;
}

void HouseGridDisplay::toggleTouchedHighlights(char inOn) {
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

bool *HouseGridDisplay::getBlockedMap() {
    int cells = mFullMapD * mFullMapD;
    bool *blocked = new bool[cells > 0 ? cells : 1]();
    for (int i = 0; i < cells; i++) {
        int id = mHouseMapIDs[i];
        int state = mHouseMapCellStates[i];
        if (id != 0 && !isPropertySet(id, state, family) && !isPropertySet(id, state, mobile)) {
            blocked[i] = true;
            if (!mDeadFamilyBlocking && isPropertySet(id, state, deadFamily)) {
                blocked[i] = false;
            }
        }
    }
    return blocked;
}

void HouseGridDisplay::checkExitPaths() {
    for (int i = 0; i < mFamilyExitPaths.size(); i++) {
        delete[] *mFamilyExitPaths.getElement(i);
    }
    mFamilyExitPaths.deleteAll();
    mFamilyExitPathLengths.deleteAll();
    mAllFamilyObjectsHaveExitPath = true;
    if (!mHouseMapSet) {
        return;
    }

    bool *blocked = getBlockedMap();
    int d = mFullMapD;
    GridPos goal = {mStartIndex % d, mStartIndex / d};
    for (int i = 0; i < d * d; i++) {
        if (!isPropertySet(mHouseMapIDs[i], mHouseMapCellStates[i], family)) {
            continue;
        }
        GridPos start = {i % d, i / d};
        int length = 0;
        GridPos *path = nullptr;
        if (pathFind(d, d, blocked, start, goal, &length, &path) && length > 0) {
            mFamilyExitPaths.push_back(path);
            mFamilyExitPathLengths.push_back(length);
        } else {
            delete[] path;
            GridPos *single = new GridPos[1];
            single[0] = start;
            mFamilyExitPaths.push_back(single);
            mFamilyExitPathLengths.push_back(1);
            mAllFamilyObjectsHaveExitPath = false;
        }
    }
    delete[] blocked;
}

char *HouseGridDisplay::getFamilyExitPaths() {
    std::string text;
    char buffer[24];
    bool any = false;
    for (int p = 0; p < mFamilyExitPaths.size(); p++) {
        int length = *mFamilyExitPathLengths.getElement(p);
        if (length <= 1) {
            continue;
        }
        if (any) {
            text += "##";
        }
        any = true;
        GridPos *path = *mFamilyExitPaths.getElement(p);
        for (int k = 0; k < length; k++) {
            snprintf(buffer, sizeof(buffer), "%s%d", k > 0 ? "#" : "", posToIndex(path[k]));
            text += buffer;
        }
    }
    if (!any) {
        text = "##";
    }
    return copyString(text);
}

char HouseGridDisplay::getWifeLiving() {
    for (int i = 0; i < mNumMapSpots; i++) {
        int id = mHouseMapIDs[i];
        int state = mHouseMapCellStates[i];
        if (isPropertySet(id, state, wife)) {
            if (isPropertySet(id, state, deadFamily)) {
                return false;
            }
            if (isPropertySet(id, state, family)) {
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Editing

void HouseGridDisplay::fireChange(char inDiffChanged, char inMotion) {
    mLastActionChangedDiff = inDiffChanged;
    mLastActionPlayerMotion = inMotion;
    fireActionPerformed(this);
}

void HouseGridDisplay::refreshToolTip(int inSubIndex) {
    if (inSubIndex < 0) {
        return;
    }
    int full = subToFull(inSubIndex);
    int id = mHouseSubMapIDs[inSubIndex];
    int state = mHouseSubMapCellStates[inSubIndex];

    char *floorText = nullptr;
    if (full == mStartIndex && id == 0) {
        floorText = copyOrNull(translate("startTileDescription"));
    } else {
        int described = mHouseMapToolTipOverrideOn[full] ? mHouseMapToolTipOverrideState[full]
                                                          : state;
        char *text = getObjectDescription(id, described, mWifeName);
        const char *name = nullptr;
        if (isPropertySet(id, described, wife)) {
            name = mWifeName;
        } else if (isPropertySet(id, described, son)) {
            name = mSonName;
        } else if (isPropertySet(id, described, daughter)) {
            name = mDaughterName;
        }
        if (name != nullptr) {
            char *named = formatText(text, {name});
            delete[] text;
            text = named;
        }
        if (mWifeMoney > 0 && isPropertySet(id, described, wife)) {
            char *holding = formatText(translate("wifeHolding"), {text, mWifeMoney});
            delete[] text;
            text = holding;
        }
        floorText = text;
    }

    char *mobileText = nullptr;
    int mobileID = mHouseMapMobileIDs[full];
    if (mobileID != 0) {
        int described = mHouseMapMobileToolTipOverrideOn[full]
                            ? mHouseMapMobileToolTipOverrideState[full]
                            : mHouseMapMobileCellStates[full];
        mobileText = getObjectDescription(mobileID, described, mWifeName);
    }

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
    if (!mHouseMapSet) {
        return;
    }
    mHighlightIndex = getTileIndex(inX, inY);
    if (mHighlightIndex == -1) {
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
    if (!(mHouseSubMapIDs[inSubIndex] == inObjectID && mHouseMapMobileIDs[full] == inObjectID)) {
        logEdit(full, inObjectID);
    }
    mHouseSubMapIDs[inSubIndex] = inObjectID;
    mHouseSubMapCellStates[inSubIndex] = 0;
    mHouseMapMobileIDs[full] = 0;
    mHouseMapMobileCellStates[full] = 0;
    mPointerDownObjectID = inObjectID;
    mPlaceOnDrag = true;
    mLastPlacedObject = inObjectID;
}

void HouseGridDisplay::eraseCell(int inSubIndex, int inSelected) {
    int full = subToFull(inSubIndex);
    logEdit(full, 0);
    mHouseSubMapIDs[inSubIndex] = 0;
    mHouseSubMapCellStates[inSubIndex] = 0;
    mHouseMapMobileIDs[full] = 0;
    mHouseMapMobileCellStates[full] = 0;
    mPointerDownObjectID = inSelected;
    mPlaceOnDrag = false;
    mLastPlacedObject = 0;
}

void HouseGridDisplay::pointerDown(float inX, float inY) {
    if (!mHouseMapSet) {
        return;
    }
    int s = getTileIndex(inX, inY);
    mPointerDownIndex = s;
    mDraggedAway = false;
    mPointerDownObjectID = -1;

    if (s == -1 || isSubMapPropertySet(s, permanent)) {
        return;
    }
    int full = subToFull(s);
    printf("pointer down at full index %d (%d,%d)\n", full, s % HOUSE_D, s / HOUSE_D);

    int id = mHouseSubMapIDs[s];
    int state = mHouseSubMapCellStates[s];
    int mobileID = mHouseMapMobileIDs[full];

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
    if (mMandatoryNeedsPlacing && full != mStartIndex) {
        placeMandatory(full, s);
    } else if (!mMandatoryNeedsPlacing && isPropertySet(id, state, mandatory)) {
        mMandatoryToPlaceID = id;
        mMandatoryNeedsPlacing = true;
        logEdit(full, 0);
        mHouseSubMapIDs[s] = 0;
        mHouseSubMapCellStates[s] = 0;
        copySubCellBack(s);
        mLastPlacedObject = 0;
        fireChange(false, false);
    } else if (full != mStartIndex && mPicker != nullptr) {
        int selected = mPicker->getSelectedObject();
        bool changed = false;
        if (selected != 0 && (selected == id || selected == mobileID)) {
            eraseCell(s, selected);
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
    if (!mHouseMapSet) {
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
    if (isSubMapPropertySet(s, permanent) || isSubMapPropertySet(s, mandatory)) {
        return;
    }
    mDraggedAway = true;
    int full = subToFull(s);
    if (full == mRobberIndex || full == mStartIndex) {
        return;
    }
    int d = mPointerDownObjectID;
    int id = mHouseSubMapIDs[s];
    int mobileID = mHouseMapMobileIDs[full];
    if (mPlaceOnDrag) {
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
    if (!mHouseMapSet) {
        return;
    }
    pointerOver(inX, inY);
    int s = getTileIndex(inX, inY);
    if (s == -1 || mPointerDownIndex == -1 || !mDraggedAway) {
        return;
    }
    if (isSubMapPropertySet(s, permanent)) {
        return;
    }
    int full = subToFull(s);
    if (mMandatoryNeedsPlacing && full != mStartIndex && full != mRobberIndex) {
        placeMandatory(full, s);
    }
}

void HouseGridDisplay::placeMandatory(int inFullIndex, int inIndex) {
    if (!mHouseMapSet || !mMandatoryNeedsPlacing || inIndex < 0 || inIndex >= HOUSE_SUB_CELLS ||
        subToFull(inIndex) != inFullIndex) {
        return;
    }
    int oldID = mHouseSubMapIDs[inIndex];
    int oldState = mHouseSubMapCellStates[inIndex];
    logEdit(inFullIndex, mMandatoryToPlaceID);
    mHouseSubMapIDs[inIndex] = mMandatoryToPlaceID;
    mHouseSubMapCellStates[inIndex] = 0;
    if (mMandatoryToPlaceID == vaultObjectID) {
        mGoalIndex = inFullIndex;
    }
    if (isPropertySet(oldID, oldState, mandatory)) {
        mMandatoryToPlaceID = oldID;
    } else {
        mMandatoryNeedsPlacing = false;
    }
    mLastPlacedObject = mMandatoryToPlaceID;
    if (!mMandatoryNeedsPlacing) {
        mMandatoryToPlaceID = -1;
    }
    mHouseMapMobileIDs[inFullIndex] = 0;
    mHouseMapMobileCellStates[inFullIndex] = 0;
    copySubCellBack(inIndex);
    fireChange(true, false);
}

// ---------------------------------------------------------------------------
// Keys and the robber

void HouseGridDisplay::clearMovementKeyHolds() {
    for (int i = 0; i < NUM_HELD_KEY_CODES; i++) {
        mSpecialKeysHeldSteps[i] = 0;
        mSpecialKeysHeldStepsTotal[i] = 0;
    }
}

void HouseGridDisplay::setKeyRepeat(char inAllowHold, char inAcceleration,
                                    int inStepsBetweenRepeats) {
    mAllowMoveKeyHold = inAllowHold;
    mAllowKeyRepeatAcceleration = inAcceleration;
    mStepsBetweenHeldKeyRepeat = inStepsBetweenRepeats;
}

namespace {

int movementCodeFor(unsigned char inASCII) {
    int c = tolower(inASCII);
    if (c == tolower((unsigned char)upKey)) return upKeyCode;
    if (c == tolower((unsigned char)leftKey)) return leftKeyCode;
    if (c == tolower((unsigned char)downKey)) return downKeyCode;
    if (c == tolower((unsigned char)rightKey)) return rightKeyCode;
    return -1;
}

}  // namespace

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

void HouseGridDisplay::specialKeyDown(int inKeyCode) {
    if (inKeyCode < 0 || inKeyCode >= NUM_HELD_KEY_CODES) {
        return;
    }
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
    if (!mHouseMapSet) {
        return;
    }

    int d = mFullMapD;
    int x = mRobberIndex % d;
    int y = mRobberIndex / d;
    int nx = x, ny = y;
    switch (inKeyCode) {
        case leftKeyCode:
            if (x > 0) {
                nx = x - 1;
            } else if (mRobberIndex == mStartIndex) {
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
    if (dest == mRobberIndex) {
        return;
    }
    // The window copy equals the full map inside the window; outside it the
    // full map answers and moveRobber refuses the move.
    int id = mHouseMapIDs[dest];
    int state = mHouseMapCellStates[dest];
    int sub = fullToSub(dest);
    if (sub != -1) {
        id = mHouseSubMapIDs[sub];
        state = mHouseSubMapCellStates[sub];
    }
    if (isPropertySet(id, state, blocking)) {
        return;
    }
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
        long first = lrint(30 / frameRateFactor);
        long every = lrint(mStepsBetweenHeldKeyRepeat / frameRateFactor);
        for (int code = leftKeyCode; code <= downKeyCode; code++) {
            if (mSpecialKeysHeldSteps[code] > first) {
                specialKeyDown(code);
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

void HouseGridDisplay::moveRobber(int inNewIndex) {
    if (!mHouseMapSet) {
        return;
    }
    int sub = fullToSub(inNewIndex);
    if (sub == -1 || isSubMapPropertySet(sub, blocking)) {
        mForbiddenMoveHappened = true;
        return;
    }
    int d = mFullMapD;
    int x = mRobberIndex % d, y = mRobberIndex / d;
    int nx = inNewIndex % d, ny = inNewIndex / d;
    int dx = nx - x, dy = ny - y;
    if (abs(dx) + abs(dy) != 1) {
        return;
    }
    if (dx == 1) mRobberOrientation = 1;
    if (dx == -1) mRobberOrientation = 3;
    if (dy == 1) mRobberOrientation = 0;
    if (dy == -1) mRobberOrientation = 2;
    mLastRobberIndex = mRobberIndex;
    mRobberIndex = inNewIndex;

    int col = sub % HOUSE_D;
    int row = sub / HOUSE_D;
    auto shiftFor = [](int inCell) {
        if (inCell >= 10) return (2 * inCell - 13) / 2 + 2;
        if (inCell <= 2) return (2 * inCell - 13) / 2 - 1;
        return 0;
    };
    int shiftX = shiftFor(col);
    int shiftY = shiftFor(row);
    int maxOffset = d - HOUSE_D;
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
