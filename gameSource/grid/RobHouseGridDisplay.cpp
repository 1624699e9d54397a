/*
 * Drives a RobberyReplay with moves, keys and pointer actions and shows the result through the
 * base house grid. The simulation owns the robbery: a method that changes it forwards to mSim, and
 * where the picture must follow at once, syncFromSimulation copies the house, robber, window and
 * highlights back. Listeners are told after that copy, so they find the grid up to date. Each draw
 * steps the shroud by one frame and redraws the house with two darkness layers over it. A map has
 * to be set in both the grid and the simulation before any copying takes place.
 */
#include "grid/RobHouseGridDisplay.h"

#include <string.h>

#include "elements/houseObjects.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/SimpleVector.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/shellState.h"

// The same static object is returned each time and is filled in place, so its address can be
// handed out while the book is still empty. As long as no records are loaded, each call tries
// again.
const SimRules *RobHouseGridDisplay::getSharedRules() {
    // Elements are loaded once at start-up and never change; the book is
    // filled the first time a robbery starts after that (pages may be built
    // before), on the frame thread.
    static SimRules sRules;
    static bool sFilled = false;
    if (!sFilled && getNumHouseObjectRecords() > 0) {
        sRules.loadFromLoadedElements();
        sFilled = true;
    }
    return &sRules;
}

// mShroud is built from mSim, so mSim has to stay declared before it in the class: members are
// initialised in declaration order, not in the order of this list.
RobHouseGridDisplay::RobHouseGridDisplay(double inX, double inY)
    : HouseGridDisplay(inX, inY, nullptr),
      mSim(new RobberyReplay(getSharedRules())),
      mShroud(mSim),
      mSettingMap(false),
      mLeaveDisplayCanBeShown(true),
      mShroudSprites{nullptr, nullptr},
      mUnderShroudRegion(newKeptRegion()) {
    // The shroud sizes its fade arrays in mapStarted, which reaches it only as the listener.
    // Without this link, syncFromSimulation would copy from empty arrays.
    mSim->setMapListener(&mShroud);
    memset(mShroudPixels, 0, sizeof(mShroudPixels));
    mLeaveSprite = loadSprite("left.tga", true);
    mSafeUpSprite = loadSprite("moveUp.tga", true);
    mSafeLeftSprite = loadSprite("moveLeft.tga", true);
    mSafeDownSprite = loadSprite("moveDown.tga", true);
    mSafeRightSprite = loadSprite("moveRight.tga", true);
}

RobHouseGridDisplay::~RobHouseGridDisplay() {
    // mShroud is a member and is destroyed after this body, when mSim is already gone, so tearing
    // down the shroud must not use the simulation.
    delete mSim;
    freeKeptRegion(mUnderShroudRegion);
    freeSprite(mShroudSprites[0]);
    freeSprite(mShroudSprites[1]);
    SpriteHandle sprites[5] = {mLeaveSprite, mSafeUpSprite, mSafeLeftSprite, mSafeDownSprite,
                               mSafeRightSprite};
    for (SpriteHandle s : sprites) {
        if (s != nullptr) {
            freeSprite(s);
        }
    }
}

// The copy goes one way, from simulation to grid. A change made only to the copied base fields
// lasts until the next call.
void RobHouseGridDisplay::syncFromSimulation() {
    if (!mMap.isSet() || !mSim->isHouseMapSet()) {
        return;
    }
    // The smaller of the two cell counts bounds every copy below, so maps of different size
    // overrun neither side.
    int n = mMap.numCells() < mSim->getNumMapSpots() ? mMap.numCells() : mSim->getNumMapSpots();
    memcpy(mMap.ids.data(), mSim->getFloorIDs(), sizeof(int) * n);
    memcpy(mMap.states.data(), mSim->getFloorStates(), sizeof(int) * n);
    memcpy(mMap.mobileIDs.data(), mSim->getMobileIDs(), sizeof(int) * n);
    memcpy(mMap.mobileStates.data(), mSim->getMobileStates(), sizeof(int) * n);
    memcpy(mHouseMapCellFades, mShroud.getFloorFades(), sizeof(float) * n);
    memcpy(mHouseMapMobileCellFades, mShroud.getMobileFades(), sizeof(float) * n);
    mRobberIndex = mSim->getRobberIndex();
    mLastRobberIndex = mSim->getLastRobberIndex();
    mRobberState = mSim->getRobberState();
    mRobberOrientation = mSim->getRobberOrientation();
    mMap.goalIndex = mSim->getGoalIndex();
    mWifeMoney = mSim->getWifeMoney();
    // This only raises the flag; a later sync without a forbidden move leaves it set.
    if (mSim->didForbiddenMoveHappen()) {
        mForbiddenMoveHappened = true;
    }
    mHideRobber = mSim->isRobberHidden();
    // The base version is named on purpose: this class's override would pass the offset back to
    // the simulation and call this method again without end.
    HouseGridDisplay::setVisibleOffset(mSim->getVisibleOffsetX(), mSim->getVisibleOffsetY());

    SimpleVector<int> targets;
    for (int t : mSim->getToolTargets()) {
        targets.push_back(t);
    }
    setTargetHighlights(&targets);
    setPickedTargetHighlight(mSim->getPickedToolTarget());

    clearSpecialHighlights();
    if (mSim->isSafeMoveProposed()) {
        int d = mMap.fullMapD;
        int to = mSim->getSafeMoveIndex();
        // Column and row differences pick the arrow. On a map 32 wide, a robber at 100 (column 4,
        // row 3) and a proposed 101 (column 5, row 3) give dx 1 and the right arrow. Rows grow
        // upwards, so a negative dy means down.
        int dx = to % d - mRobberIndex % d, dy = to / d - mRobberIndex / d;
        SpriteHandle arrow = dx < 0   ? mSafeLeftSprite
                             : dx > 0 ? mSafeRightSprite
                             : dy < 0 ? mSafeDownSprite
                                      : mSafeUpSprite;
        if (arrow != nullptr) {
            addSpecialHighlight(to, arrow);
        }
    }
}

void RobHouseGridDisplay::setHouseMap(const char *inHouseMap) {
    // Called for its effect: the constructor may have run before the elements were loaded, and the
    // rules must be filled before the simulation reads a map.
    getSharedRules();
    // While the base grid loads, mSim still holds the previous map or none. The flag keeps
    // setVisibleOffset within the base grid until both hold the new one.
    mSettingMap = true;
    HouseGridDisplay::setHouseMap(inHouseMap);
    mSim->setHouseMap(inHouseMap);
    mSettingMap = false;
    mLastResetTargetState = 1;
    syncFromSimulation();
}

std::string RobHouseGridDisplay::getHouseMap() {
    if (!mMap.isSet()) {
        return std::string();
    }
    // The sync comes after the request, so the grid shows the state the simulation is in once the
    // text has been made.
    std::string map = mSim->getHouseMap();
    syncFromSimulation();
    return map;
}

void RobHouseGridDisplay::setWifeMoney(int inMoney) {
    // Both sides need the amount, since the next sync overwrites the grid's copy with the
    // simulation's.
    HouseGridDisplay::setWifeMoney(inMoney);
    mSim->setWifeMoney(inMoney);
}

void RobHouseGridDisplay::setVisibleOffset(int inXOffset, int inYOffset) {
    if (mSettingMap || !mSim->isHouseMapSet()) {
        HouseGridDisplay::setVisibleOffset(inXOffset, inYOffset);
        return;
    }
    mSim->setVisibleOffset(inXOffset, inYOffset);
    syncFromSimulation();
}

void RobHouseGridDisplay::moveRobber(int inNewIndex) {
    // Taken before the move so that listeners hear only of the change from a running robbery to
    // success 1, not of each later move. A death is not announced here.
    bool wasOn = mSim->getSuccess() == 0 && !mSim->getDead();
    mSim->moveRobber(inNewIndex);
    syncFromSimulation();
    if (mSim->isSafeMoveProposed()) {
        setToolTip(translate("safeMoveTip"));
    }
    if (wasOn && mSim->getSuccess() == 1) {
        fireActionPerformed(this);
    }
}

void RobHouseGridDisplay::robberTriedToLeave() {
    if (mSim->getSuccess() != 0 || mSim->getDead()) {
        return;
    }
    mSim->robberTriedToLeave();
    syncFromSimulation();
    fireActionPerformed(this);
}

void RobHouseGridDisplay::keyDown(unsigned char inASCII) {
    // 13 is the Enter key, which confirms a proposed safe move. The base grid receives the key
    // afterwards as well, like any other.
    if (inASCII == 13 && mSim->isSafeMoveProposed()) {
        mSim->keyDown(13);
        syncFromSimulation();
        setToolTip(translate("safeMoveTip"));
        fireActionPerformed(this);
    }
    HouseGridDisplay::keyDown(inASCII);
}

// Gives the full-map index of the tile under the pointer, or -1 when the pointer is on no tile.
int RobHouseGridDisplay::fullIndexAt(float inX, float inY) {
    int sub = getTileIndex(inX, inY);
    return sub < 0 ? -1 : subToFull(sub);
}

void RobHouseGridDisplay::pointerMove(float inX, float inY) { pointerOver(inX, inY); }

void RobHouseGridDisplay::pointerDown(float inX, float inY) { pointerDrag(inX, inY); }

void RobHouseGridDisplay::pointerDrag(float inX, float inY) {
    pointerOver(inX, inY);
    if (mSim->getCurrentTool() == -1) {
        return;
    }
    mSim->pickToolTarget(fullIndexAt(inX, inY));
    syncFromSimulation();
}

// A release fires the tool only on one of its targets. Anywhere else nothing reaches the
// simulation, so the tool stays in hand and the player can aim again.
void RobHouseGridDisplay::pointerUp(float inX, float inY) {
    pointerOver(inX, inY);
    int full = fullIndexAt(inX, inY);
    if (mSim->getCurrentTool() == -1 || full < 0 || !mSim->isToolTarget(full)) {
        return;
    }
    mSim->fireToolAt(full);
    syncFromSimulation();
    fireActionPerformed(this);
}

void RobHouseGridDisplay::pointerOver(float inX, float inY) {
    int full = fullIndexAt(inX, inY);
    // Tips would give away what the shroud hides, so they need a visible tile or the lifted
    // shroud, and they stop once the robber stands on the goal.
    bool shown = full >= 0 && mSim->getRobberIndex() != mSim->getGoalIndex() &&
                 (mSim->getVisibilityToggle() || mSim->isFullCellVisible(full));
    if (!shown) {
        setToolTip(nullptr);
        mHighlightIndex = -1;
        return;
    }
    HouseGridDisplay::pointerOver(inX, inY);
    mHighlightIndex = -1;  // no hover highlight during a robbery
}

void RobHouseGridDisplay::drawHouse() {
    double r = mTileRadius;
    // The white square bounds the house (HouseGridDisplay::drawHouse).
    double side = 13 * r + 0.125;
    beginKeptRegion(mUnderShroudRegion, -side, -side, 2 * side, 2 * side);
    HouseGridDisplay::drawHouse();
    endKeptRegion();
    doublePair center = {0, 0};
    // A tile is 2r wide and a texel a quarter of that, so the 64-texel canvas spans 32r while the
    // house spans 26r. The scissor cuts off the 3r that overhang on each side.
    enableScissor(-13 * r, -13 * r, 26 * r, 26 * r);
    toggleLinearMagFilter(true);
    setDrawColor(0, 0, 0, 1);
    for (SpriteHandle shroud : mShroudSprites) {
        drawSpriteAlphaOnly(shroud, center, 2 * r / 4);
    }
    toggleLinearMagFilter(false);
    disableScissor();
}

void RobHouseGridDisplay::setLeaveCanBeShown(char inCanBeShown) {
    mLeaveDisplayCanBeShown = inCanBeShown;
}

void RobHouseGridDisplay::recomputeVisibility() { mSim->recomputeVisibility(); }

void RobHouseGridDisplay::startUsingTool(int inToolID) {
    mSim->startUsingTool(inToolID);
    syncFromSimulation();
}

void RobHouseGridDisplay::stopUsingTool() {
    mSim->stopUsingTool();
    syncFromSimulation();
}

char RobHouseGridDisplay::getToolJustUsed() { return mSim->getToolJustUsed(); }

void RobHouseGridDisplay::setSafeMoveMode(char inOn) {
    mSim->setSafeMoveMode(inOn);
    syncFromSimulation();
}

// Does not sync: the grid keeps its earlier copy until a method that does, such as getHouseMap.
void RobHouseGridDisplay::processFamilyAndMobilesAtEnd() { mSim->processFamilyAndMobilesAtEnd(); }

std::string RobHouseGridDisplay::getMoveList() { return mSim->getMoveList(); }

void RobHouseGridDisplay::draw() {
    if (!mMap.isSet()) {
        return;
    }
    // The shroud moves on first, but the house is drawn with the fades from
    // before the step: they reach the drawing on the next frame.
    unsigned char canvases[2][kShroudCanvas * kShroudCanvas];
    // The replay's lifted shroud shows every object, and so does the end
    // of a tape, even on the vault.
    mShroud.setBlockFading(mSim->getVisibilityToggle() || mSim->getTapeEnded());
    mShroud.setDarkenOnVault(!mSim->getTapeEnded());
    mShroud.setRevealAll(mSim->getTapeEnded());
    mShroud.stepFrame(frameRateFactor, canvases[0], canvases[1]);
    for (int i = 0; i < 2; i++) {
        // The null test comes first because the stored pixels start at zero, and a first canvas
        // equal to them would otherwise leave no sprite to draw.
        if (mShroudSprites[i] == nullptr ||
            memcmp(canvases[i], mShroudPixels[i], sizeof(canvases[i])) != 0) {
            memcpy(mShroudPixels[i], canvases[i], sizeof(canvases[i]));
            // A fade touches a few texels: the kept house is drawn again
            // only where they reach.
            mShroudSprites[i] = refillSpriteAlphaOnly(mShroudSprites[i], mShroudPixels[i],
                                                      kShroudCanvas, kShroudCanvas);
        }
    }
    drawHouseThroughCopy();
    int n = mMap.numCells() < mSim->getNumMapSpots() ? mMap.numCells() : mSim->getNumMapSpots();
    memcpy(mHouseMapCellFades, mShroud.getFloorFades(), sizeof(float) * n);
    memcpy(mHouseMapMobileCellFades, mShroud.getMobileFades(), sizeof(float) * n);

    if (mLeaveDisplayCanBeShown && mSim->getAboutToLeave()) {
        // The sign belongs to the start tile, which panning can move out of the window; the index
        // is then negative and nothing is drawn.
        int sub = fullToSub(mMap.startIndex());
        if (sub >= 0) {
            doublePair pos = getTilePos(sub);
            pos.x -= 1;
            setDrawColor(1, 1, 1, 1);
            if (mLeaveSprite != nullptr) {
                drawSprite(mLeaveSprite, pos, 1.0 / 16);
            }
            if (mainFont != nullptr) {
                // The text is right-aligned and ends half a unit left of the sprite's centre: for
                // a tile at x -3, the sprite sits at -4 and the text ends at -4.5.
                pos.x -= 0.5;
                mainFont->drawString(translate("leave"), pos, alignRight);
            }
        }
    }
}
