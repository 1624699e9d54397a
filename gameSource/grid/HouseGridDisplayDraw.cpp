// Drawing of the house window, its markers and the whole-map snapshot.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "grid/HouseGridDisplay.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "ostrakit/graphics/Image.h"
#include "widgets/HouseObjectPicker.h"
#include "widgets/elementSprites.h"

namespace {

// Draws the house window and saves pictures of the whole map. draw runs drawHouse inside a kept
// region, and drawHouse builds the picture from back to front: floor, row above, tiles beneath the
// wall shadow, the shadow, tiles above it, row below, markers, paper noise. Each object's sprite
// is chosen by getOrientationIndex from the neighbouring cells or the robber's place. drawTiles
// runs once on each side of the shadow, and the two passes share out the layers of a cell between
// them. saveWholeMapImage moves the same window over the map, draws it and joins the screen grabs,
// then restores the view.
const double objectZoom = 1.0 / 32;
const double markerZoom = 1.0 / 16;

// Directions 0 north, 1 east, 2 south, 3 west.
const int dirX[4] = {0, 1, 0, -1};
// North is +y, so a step north adds the map side to a full index, and row 0 is the bottom row on
// screen.
const int dirY[4] = {1, 0, -1, 0};

}  // namespace

// ---------------------------------------------------------------------------
// Orientation

// Full index of the neighbour in a direction, -1 outside the map.
static int neighbourIndex(int inFullIndex, int inDirection, int inD) {
    // The bounds test comes before the division, so a map side of 0 gives -1 and never divides by
    // zero.
    if (inD <= 0 || inFullIndex < 0 || inFullIndex >= inD * inD) {
        return -1;
    }
    // Column and row are split before stepping, so a step cannot wrap into another row. With a
    // side of 20, index 20 is column 0 of row 1; its west neighbour is -1, not 19, and its north
    // neighbour is 40.
    int x = inFullIndex % inD + dirX[inDirection];
    int y = inFullIndex / inD + dirY[inDirection];
    if (x < 0 || y < 0 || x >= inD || y >= inD) {
        return -1;
    }
    return x + y * inD;
}

bool HouseGridDisplay::neighbourHas(int inFullIndex, int inDirection, propertyID inProperty) {
    // Looks only at the fixed layer, not at mobile objects. A side outside the map counts as not
    // having the property.
    int n = neighbourIndex(inFullIndex, inDirection, mMap.fullMapD);
    if (n == -1) {
        return false;
    }
    return isPropertySet(mMap.ids[n], mMap.states[n], inProperty);
}

// Picks one of four facings from the sides that have the property. None or all four give no hint,
// so 3 (west) is the fixed answer.
int HouseGridDisplay::computeBlockedOrientation(int inFullIndex, propertyID inProperty) {
    bool has[4];
    int count = 0;
    for (int d = 0; d < 4; d++) {
        has[d] = neighbourHas(inFullIndex, d, inProperty);
        if (has[d]) {
            count++;
        }
    }
    if (count == 0 || count == 4) {
        return 3;
    }
    if (count == 1) {
        // Face away from the one blocked side.
        const int opposite[4] = {2, 3, 0, 1};
        for (int d = 0; d < 4; d++) {
            if (has[d]) {
                return opposite[d];
            }
        }
    }
    // With two or three blocked sides the first open one wins, in the order north, east, south,
    // west. Blocked north and east gives 2, south.
    for (int d = 0; d < 4; d++) {
        if (!has[d]) {
            return d;
        }
    }
    return 3;
}

// Only the neighbours and the robber decide the result, never what now stands in the cell itself.
// The click preview relies on this to ask how an object would look before it is placed.
int HouseGridDisplay::getOrientationIndex(int inFullIndex, int inTileID, int inTileState) {
    int n = getNumOrientations(inTileID, inTileState);
    int d = mMap.fullMapD;
    if (n == 16) {
        // The index is a bit mask of joined sides: north 1, east 2, south 4, west 8. Joined sides
        // north and east give 3. A neighbour counts only if it is in the tile's group and has 16
        // orientations itself in its current state.
        int orientation = 0;
        for (int dir = 0; dir < 4; dir++) {
            int nb = neighbourIndex(inFullIndex, dir, d);
            if (nb == -1) {
                continue;
            }
            int nID = mMap.ids[nb];
            if (isInGroup(inTileID, nID) && getNumOrientations(nID, mMap.states[nb]) == 16) {
                orientation |= 1 << dir;
            }
        }
        return orientation;
    }
    if (n == 4) {
        bool facing = isPropertySet(inTileID, inTileState, playerFacing);
        bool away = isPropertySet(inTileID, inTileState, playerFacingAway);
        if (facing || away) {
            if (d <= 0) {
                return 1;
            }
            // The vector points from the object to the robber and is reversed for an object that
            // faces away.
            int dx = mRobberIndex % d - inFullIndex % d;
            int dy = mRobberIndex / d - inFullIndex / d;
            if (away) {
                dx = -dx;
                dy = -dy;
            }
            // On the robber's own cell there is no direction to take, so the object copies a
            // sideways robber and otherwise faces east.
            if (dx == 0 && dy == 0) {
                return (mRobberOrientation == 1 || mRobberOrientation == 3) ? mRobberOrientation
                                                                            : 1;
            }
            // The horizontal facing needs a strictly larger distance, so ties go to north or
            // south. A robber 2 cells east and 2 south gives 2, while 3 east and 2 south gives 1.
            if (abs(dy) < abs(dx)) {
                return dx < 0 ? 3 : 1;
            }
            return dy < 0 ? 2 : 0;
        }
        // When all four neighbours are structural, that property would only yield the fallback
        // facing, so walls alone are compared instead. A cell on the map's edge never gets here
        // with all four, as a missing neighbour is not structural.
        bool allStructural = true;
        for (int dir = 0; dir < 4; dir++) {
            if (!neighbourHas(inFullIndex, dir, structural)) {
                allStructural = false;
            }
        }
        return computeBlockedOrientation(inFullIndex, allStructural ? wall : structural);
    }
    if (n == 2) {
        // Walls are tried before anything structural, so a single wall to the north gives 0 even
        // when structural objects stand both east and west. Within one kind, a pair on opposite
        // sides beats a single neighbour.
        const propertyID kinds[2] = {wall, structural};
        for (propertyID p : kinds) {
            bool north = neighbourHas(inFullIndex, 0, p);
            bool east = neighbourHas(inFullIndex, 1, p);
            bool south = neighbourHas(inFullIndex, 2, p);
            bool west = neighbourHas(inFullIndex, 3, p);
            if (north && south) return 0;
            if (east && west) return 1;
            if (north || south) return 0;
            if (east || west) return 1;
        }
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Markers

void HouseGridDisplay::setTargetHighlights(SimpleVector<int> *inToolTargetFullIndices) {
    // Copies the caller's list, so later changes to it have no effect here. Null just removes the
    // highlights.
    mToolTargetFullIndices.deleteAll();
    if (inToolTargetFullIndices != nullptr) {
        for (int i = 0; i < inToolTargetFullIndices->size(); i++) {
            mToolTargetFullIndices.push_back(*inToolTargetFullIndices->getElement(i));
        }
    }
    // A new list drops the old pick, so setPickedTargetHighlight has to be called after this.
    mToolTargetPickedFullIndex = -1;
}

void HouseGridDisplay::setPickedTargetHighlight(int inPickedFullIndex) {
    mToolTargetPickedFullIndex = inPickedFullIndex;
}

void HouseGridDisplay::addSpecialHighlight(int inFullIndex, SpriteHandle inSprite) {
    // The two lists are matched by position and must grow and be emptied together. A cell added
    // twice is drawn with both sprites.
    mSpecialHighlightFullIndices.push_back(inFullIndex);
    mSpecialHighlightSprites.push_back(inSprite);
}

void HouseGridDisplay::clearSpecialHighlights() {
    mSpecialHighlightFullIndices.deleteAll();
    mSpecialHighlightSprites.deleteAll();
}

// True when a marker in this cell is treated as covered from the south. The map's bottom row has
// no southern neighbour and counts as covered too.
bool HouseGridDisplay::southBlockingOrAbsent(int inFullIndex) {
    int n = neighbourIndex(inFullIndex, 2, mMap.fullMapD);
    if (n == -1) {
        return true;
    }
    return isPropertySet(mMap.ids[n], mMap.states[n], blocking);
}

// ---------------------------------------------------------------------------
// Drawing

void HouseGridDisplay::drawDropShadow(doublePair inPosition, double inFade) {
    setDrawColor(0, 0, 0, (float)inFade);
    // Filtering is switched on for this sprite only. Left on, it would blur the sprites drawn
    // next.
    toggleLinearMagFilter(true);
    drawSpriteAlphaOnly(sDropShadowSprite, inPosition, markerZoom);
    toggleLinearMagFilter(false);
}

void HouseGridDisplay::drawDarkHaloBehind(int inObjectID, int inOrientation, int inState,
                                          doublePair inPosition, double inFade) {
    setDrawColor(1, 1, 1, (float)(inFade * 0.5));
    toggleLinearMagFilter(true);
    drawSpriteAlphaOnly(getObjectHaloSprite(inObjectID, inOrientation, inState), inPosition,
                        objectZoom);
    toggleLinearMagFilter(false);
}

// The order is shadow, halo, then body, since each must lie under the next.
void HouseGridDisplay::drawRobber(doublePair inPosition) {
    if (mHideRobber) {
        return;
    }
    if (!isPropertySet(robberObjectID, mRobberState, noDropShadow)) {
        drawDropShadow(inPosition, 1);
    }
    if (isPropertySet(robberObjectID, mRobberState, darkHaloBehind)) {
        drawDarkHaloBehind(robberObjectID, mRobberOrientation, mRobberState, inPosition, 1);
    }
    setDrawColor(1, 1, 1, 1);
    drawSprite(getObjectSprite(robberObjectID, mRobberOrientation, mRobberState), inPosition,
               objectZoom);
}

namespace {

struct Overlay {
    bool on;
    float r, g, b, a;
};

// A sprite at a fade, then (when on) the same sprite as a tinted overlay.
void drawWithOverlay(SpriteHandle inSprite, doublePair inPos, double inFade,
                     const Overlay &inOverlay) {
    // Callers may pass a null sprite, which draws nothing, overlay included.
    if (inSprite == nullptr) {
        return;
    }
    setDrawColor(1, 1, 1, (float)inFade);
    drawSprite(inSprite, inPos, objectZoom);
    if (inOverlay.on) {
        setDrawColor(inOverlay.r, inOverlay.g, inOverlay.b, inOverlay.a);
        // Only the sprite's alpha is used here, so the tint takes the object's shape and not its
        // colours.
        drawSpriteAlphaOnly(inSprite, inPos, objectZoom);
    }
}

}  // namespace

// One row just outside the window (above or below), full-map row inFullRow.
void HouseGridDisplay::drawBorderRow(int inFullRow, char inForceUnderPass) {
    // At the map's edge there is no such row, so callers may pass one that is out of range.
    if (inFullRow < 0 || inFullRow >= mMap.fullMapD) {
        return;
    }
    for (int col = 0; col < HOUSE_D; col++) {
        int full = (mSubMapOffsetX + col) + inFullRow * mMap.fullMapD;
        int id = mMap.ids[full];
        int state = mMap.states[full];
        if (id == 0) {
            continue;
        }
        // Called once before and once after the wall shadow. Each object in the row matches just
        // one of the two calls, so it is drawn once, on its proper side of the shadow.
        if (isPropertySet(id, state, forceUnderShadows) != (bool)inForceUnderPass) {
            continue;
        }
        // With this flag on, only objects with 16 orientations in state 0, the ones that join with
        // their neighbours, remain in the row.
        if (mBottomRowNonConnectedFaded && getNumOrientations(id, 0) != 16) {
            continue;
        }
        int orientation = getOrientationIndex(full, id, state);
        doublePair pos = getTilePosFull(full);
        if (isPropertySet(id, state, darkHaloBehind)) {
            drawDarkHaloBehind(id, orientation, state, pos, 1);
        }
        setDrawColor(1, 1, 1, 1);
        drawSprite(getObjectSprite(id, orientation, state), pos, objectZoom);
    }
}

void HouseGridDisplay::draw() {
    if (!mMap.isSet()) {
        return;
    }
    drawHouseThroughCopy();
}

// On a software rasteriser the window's many blended layers (white square,
// floor, wall shadow, paper noise) cost most of a frame, yet they change only
// when the house, the view or what moves in it does: while the calls stay the
// same, one opaque copy replaces them.
void HouseGridDisplay::drawHouseThroughCopy() {
    // The white square is opaque and bounds everything else drawn.
    double side = 13 * mTileRadius + 0.125;
    beginKeptRegion(mHouseRegion, -side, -side, 2 * side, 2 * side);
    drawHouse();
    endKeptRegion();
}

void HouseGridDisplay::drawHouse() {
    double r = mTileRadius;
    doublePair center = {0, 0};

    setDrawColor(1, 1, 1, 1);
    // Bounds the window's kept region (drawHouseThroughCopy).
    drawSquare(center, 13 * r + 0.125);

    // The clip excludes the 0.125 frame, so the white border stays visible and rows drawn outside
    // the window show only where their sprites reach into it.
    enableScissor(-13 * r, -13 * r, 26 * r, 26 * r);

    SpriteHandle floorSprite = getObjectSprite(0, 0, mLastResetTargetState);
    setDrawColor(1, 1, 1, 1);
    // Rows run from the top of the screen down, so sprites further south cover those behind them.
    // drawTiles keeps the same order.
    for (int row = HOUSE_D - 1; row >= 0; row--) {
        for (int col = 0; col < HOUSE_D; col++) {
            drawSprite(floorSprite, getTilePos(col + row * HOUSE_D), objectZoom);
        }
    }

    int aboveRow = mSubMapOffsetY + HOUSE_D;
    // Drawn before all window tiles because it lies behind them. With the window at the map's top
    // edge there is no such row.
    if (aboveRow < mMap.fullMapD) {
        for (int col = 0; col < HOUSE_D; col++) {
            int full = (mSubMapOffsetX + col) + aboveRow * mMap.fullMapD;
            int id = mMap.ids[full];
            int state = mMap.states[full];
            setDrawColor(1, 1, 1, 1);
            drawSprite(getObjectSprite(id, getOrientationIndex(full, id, state), state),
                       getTilePosFull(full), objectZoom);
        }
    }

    drawTiles(true);

    // The start marker goes over the lower tile pass but under the wall shadow, so it is darkened
    // like the floor.
    if (fullToSub(mMap.startIndex()) != -1) {
        setDrawColor(1, 1, 1, 1);
        drawSprite(getObjectSprite(startObjectID, 0, mLastResetTargetState),
                   getTilePosFull(mMap.startIndex()), objectZoom);
    }

    drawBorderRow(mSubMapOffsetY - 1, true);

    // The shadow must be brought up to date before its sprite is used, as the map may have changed
    // since the last frame.
    updateWallShadow();
    setDrawColor(0, 0, 0, 0.75);
    toggleLinearMagFilter(true);
    drawSpriteAlphaOnly(mWallShadowSprite, center, 2 * r / 8);
    toggleLinearMagFilter(false);

    drawTiles(false);

    drawBorderRow(mSubMapOffsetY - 1, false);

    // Markers whose cell is hidden behind the object south of it are drawn
    // again on top, fainter.
    for (int i = 0; i < mToolTargetFullIndices.size(); i++) {
        int full = *mToolTargetFullIndices.getElement(i);
        // Cells outside the window are skipped, and so are markers that drawTiles has already
        // shown at full strength.
        if (fullToSub(full) == -1 || !southBlockingOrAbsent(full)) {
            continue;
        }
        doublePair pos = getTilePosFull(full);
        if (full == mToolTargetPickedFullIndex) {
            setDrawColor(1, 0, 0, 0.25);
        } else {
            setDrawColor(1, 1, 1, 0.25);
        }
        drawSprite(mToolTargetSprite, pos, markerZoom);
        setDrawColor(1, 1, 1, 0.5);
        drawSprite(mToolTargetBorderSprite, pos, markerZoom);
    }
    for (int i = 0; i < mSpecialHighlightFullIndices.size(); i++) {
        int full = *mSpecialHighlightFullIndices.getElement(i);
        // drawTiles leaves out special highlights whose south side is covered, so those appear
        // only through this loop.
        if (fullToSub(full) == -1 || !southBlockingOrAbsent(full)) {
            continue;
        }
        setDrawColor(1, 1, 1, 0.5);
        drawSprite(*mSpecialHighlightSprites.getElement(i), getTilePosFull(full), markerZoom);
    }

    for (int s = 0; s < HOUSE_SUB_CELLS; s++) {
        int full = subToFull(s);
        int noise = mHouseMapNoiseTileIndices[full];
        // An index outside the sprite banks falls back to 0, so both lookups below stay in range.
        if (noise < 0 || noise >= NUM_NOISE_TILES) {
            noise = 0;
        }
        doublePair pos = getTilePos(s);
        // A scratch mark shows when the tool tip state of either layer is overridden. It shares
        // the noise index, so a cell keeps the same scratch from frame to frame.
        if (mHouseMapToolTipOverrideOn[full] || mHouseMapMobileToolTipOverrideOn[full]) {
            setDrawColor(1, 1, 1, 1);
            drawSpriteAlphaOnly(sPencilScratchBank[noise], pos, markerZoom);
        }
        setDrawColor(1, 1, 1, 0.0625);
        drawSpriteAlphaOnly(sNoiseTileBank[noise], pos, markerZoom);
    }

    // The scissor is global drawing state. Left on, it would clip whatever is drawn after the
    // house.
    disableScissor();
}

// Draws one of two passes over the window, beneath or above the wall shadow. In a cell the layers
// go behind sprite, mobile object, family, robber, front sprite, markers, preview. The fixed
// layer's ids and states come from the window's own copy; mobile objects, fades and touched flags
// come from arrays over the full map.
void HouseGridDisplay::drawTiles(char inBeneathShadowsOnly) {
    bool beneath = inBeneathShadowsOnly;
    Overlay overlay = {false, 0, 0, 0, 0};
    if (mTouchedHighlightRed) {
        overlay.r = 1;
    } else {
        overlay.r = 0.06666f;
        overlay.g = 0.686f;
        overlay.b = 0.4549f;
    }
    overlay.a = (float)(0.75 * mTouchedHighlightFade);
    Overlay none = {false, 0, 0, 0, 0};

    // Without a picker the selection stays -1, which turns off the click preview further down.
    int selected = -1;
    if (mPicker != nullptr) {
        selected = mPicker->getSelectedObject();
    }

    for (int row = HOUSE_D - 1; row >= 0; row--) {
        for (int col = 0; col < HOUSE_D; col++) {
            int s = col + row * HOUSE_D;
            int full = subToFull(s);
            int id = mHouseSubMapIDs[s];
            int state = mHouseSubMapCellStates[s];
            double fade = mHouseMapCellFades[full];
            if (mDoNotApplyFades || isPropertySet(id, state, neverFade)) {
                fade = 1;
            }
            overlay.on = mMap.isTouched(full) && mTouchedHighlightOn && mTouchedHighlightFade != 0;

            // S marks objects whose main sprite belongs above the shadow, F family members alive
            // or dead, and U what must lie beneath it. U wins over S, so a structural object
            // forced under is drawn whole in the lower pass.
            bool S = isPropertySet(id, state, structural) || isPropertySet(id, state, shadowMaking);
            bool F = isPropertySet(id, state, family) || isPropertySet(id, state, deadFamily);
            bool U =
                isPropertySet(id, state, forceUnderShadows) || isPropertySet(id, state, deadFamily);
            if (U) {
                S = false;
            }
            int mobileID = mMap.mobileIDs[full];
            int mobileState = mMap.mobileStates[full];
            // A busy cell holds something besides its fixed object, or is under the pointer, so it
            // must go through both passes. The highlight is a window index and the robber a full
            // map index, hence the different comparisons.
            bool busy = s == mHighlightIndex || full == mRobberIndex || mobileID != 0 || F;
            int orientation = getOrientationIndex(full, id, state);
            doublePair pos = getTilePos(s);

            // In the lower pass a structural object shows only its under sprite. A busy cell goes
            // on, because a mobile object or the robber in it may belong beneath the shadow.
            if (beneath && S) {
                if (isUnderSpritePresent(id, state)) {
                    drawWithOverlay(getObjectSpriteUnder(id, orientation, state), pos, fade,
                                    overlay);
                }
                if (!busy) continue;
            }
            // The lower pass has already finished this cell, and drawing it again would put it
            // over the shadow.
            if (!beneath && !S && !busy) {
                continue;
            }
            // The behind sprite comes before the cell's occupants and the main sprite after them,
            // so they appear to stand between the two.
            if (!beneath && S && id != 0 && isBehindSpritePresent(id, state)) {
                drawWithOverlay(getObjectSpriteBehind(id, orientation, state), pos, fade, overlay);
            }
            if (beneath && !S && !F && id != 0) {
                if (isPropertySet(id, state, darkHaloBehind)) {
                    drawDarkHaloBehind(id, orientation, state, pos, fade);
                }
                if (isPropertySet(id, state, mobile) && !isPropertySet(id, state, noDropShadow)) {
                    drawDropShadow(pos, fade);
                }
                drawWithOverlay(getObjectSprite(id, orientation, state), pos, fade, overlay);
            }
            if (mobileID != 0) {
                // Stuck mobile objects count as lying on the floor and go beneath the shadow. The
                // comparison with the pass draws each mobile object just once.
                bool mobileBeneath = isPropertySet(mobileID, mobileState, stuck) ||
                                     isPropertySet(mobileID, mobileState, forceUnderShadows);
                if (mobileBeneath == beneath) {
                    double mobileFade = mDoNotApplyFades ? 1 : mHouseMapMobileCellFades[full];
                    int mobileOrientation = getOrientationIndex(full, mobileID, mobileState);
                    if (isPropertySet(mobileID, mobileState, darkHaloBehind)) {
                        drawDarkHaloBehind(mobileID, mobileOrientation, mobileState, pos,
                                           mobileFade);
                    }
                    if (!isPropertySet(mobileID, mobileState, noDropShadow)) {
                        drawDropShadow(pos, mobileFade);
                    }
                    drawWithOverlay(getObjectSprite(mobileID, mobileOrientation, mobileState), pos,
                                    mobileFade, overlay);
                }
            }
            // Dead family members and those forced under are drawn in the lower pass, living ones
            // in the upper. They get no touched tint, hence the empty overlay.
            if (F && U == beneath) {
                if (isPropertySet(id, state, darkHaloBehind)) {
                    drawDarkHaloBehind(id, orientation, state, pos, fade);
                }
                drawDropShadow(pos, fade);
                drawWithOverlay(getObjectSprite(id, orientation, state), pos, fade, none);
            }
            if (full == mRobberIndex) {
                bool robberBeneath = isPropertySet(robberObjectID, mRobberState, forceUnderShadows);
                if (robberBeneath == beneath) {
                    drawRobber(pos);
                }
            }
            // The main sprite comes last among the objects, so it covers whatever shares its cell.
            if (!beneath && S && id != 0) {
                if (isPropertySet(id, state, darkHaloBehind)) {
                    drawDarkHaloBehind(id, orientation, state, pos, fade);
                }
                drawWithOverlay(getObjectSprite(id, orientation, state), pos, fade, overlay);
            }

            // In a cell with a mobile object the marker waits for the upper pass, or a mobile
            // object drawn in that pass would cover it.
            if (!beneath || mobileID == 0) {
                bool target = false;
                for (int i = 0; i < mToolTargetFullIndices.size(); i++) {
                    if (*mToolTargetFullIndices.getElement(i) == full) {
                        target = true;
                        break;
                    }
                }
                if (target) {
                    // A marker that will be drawn again on top by drawHouse starts fainter here,
                    // so the two together do not come out too strong.
                    float alpha = southBlockingOrAbsent(full) ? 0.25f : 0.5f;
                    if (full == mToolTargetPickedFullIndex) {
                        setDrawColor(1, 0, 0, alpha);
                    } else {
                        setDrawColor(1, 1, 1, alpha);
                    }
                    drawSprite(mToolTargetSprite, pos, markerZoom);
                    setDrawColor(1, 1, 1, 1);
                    drawSprite(mToolTargetBorderSprite, pos, markerZoom);
                } else if (full != mMap.startIndex() && !southBlockingOrAbsent(full)) {
                    for (int i = 0; i < mSpecialHighlightFullIndices.size(); i++) {
                        if (*mSpecialHighlightFullIndices.getElement(i) == full) {
                            setDrawColor(1, 1, 1, 0.5);
                            drawSprite(*mSpecialHighlightSprites.getElement(i), pos, markerZoom);
                        }
                    }
                }
            }

            // The preview of what a click would do, once, over everything.
            if (!beneath && s == mHighlightIndex && full != mMap.startIndex() &&
                full != mRobberIndex && !isPropertySet(id, state, permanent) && selected != -1) {
                // A mandatory object still waiting to be placed comes before the picker's
                // selection.
                if (mMandatoryNeedsPlacing) {
                    int o = getOrientationIndex(full, mMandatoryToPlaceID, 0);
                    setDrawColor(1, 1, 1, 0.35f);
                    drawSprite(getObjectSprite(mMandatoryToPlaceID, o, 0), pos, objectZoom);
                } else if ((selected == 0 && (id != 0 || mobileID != 0)) || selected == id ||
                           (mobileID != 0 && (selected == 0 || selected == mobileID)) || F ||
                           id == vaultObjectID) {
                    setDrawColor(0, 0, 0, 0.35f);
                    if (id != 0) {
                        if (isUnderSpritePresent(id, state)) {
                            drawSprite(getObjectSpriteUnder(id, orientation, state), pos,
                                       objectZoom);
                        }
                        if (isBehindSpritePresent(id, state)) {
                            drawSprite(getObjectSpriteBehind(id, orientation, state), pos,
                                       objectZoom);
                        }
                        drawSprite(getObjectSprite(id, orientation, state), pos, objectZoom);
                    }
                    if (mobileID != 0) {
                        drawSprite(getObjectSprite(mobileID,
                                                   getOrientationIndex(full, mobileID, mobileState),
                                                   mobileState),
                                   pos, objectZoom);
                    }
                } else if (selected != id) {
                    // The selected object is shown faintly in state 0, turned as it would be among
                    // the present neighbours.
                    int o = getOrientationIndex(full, selected, 0);
                    setDrawColor(1, 1, 1, 0.35f);
                    if (isUnderSpritePresent(selected, 0)) {
                        drawSprite(getObjectSpriteUnder(selected, o, 0), pos, objectZoom);
                    }
                    if (isBehindSpritePresent(selected, 0)) {
                        drawSprite(getObjectSpriteBehind(selected, o, 0), pos, objectZoom);
                    }
                    drawSprite(getObjectSprite(selected, o, 0), pos, objectZoom);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Whole-map snapshot

namespace {

// The folder is checked and the next number found once per run. A failed check is remembered too,
// so a folder created later is not noticed until the program starts again.
bool mapShotsFolderChecked = false;
bool mapShotsFolderUsable = false;
int nextMapShotNumber = -1;

bool prepareMapShotsFolder() {
    if (!mapShotsFolderChecked) {
        mapShotsFolderChecked = true;
        struct stat info;
        if (stat("mapShots", &info) != 0) {
            mkdir("mapShots", 0755);
        }
        // The second stat decides, not the result of mkdir, so a plain file with this name also
        // counts as unusable.
        mapShotsFolderUsable = stat("mapShots", &info) == 0 && S_ISDIR(info.st_mode);
    }
    if (!mapShotsFolderUsable) {
        return false;
    }
    if (nextMapShotNumber == -1) {
        int largest = 0;
        DIR *dir = opendir("mapShots");
        if (dir != nullptr) {
            struct dirent *entry;
            while ((entry = readdir(dir)) != nullptr) {
                int number = 0;
                int consumed = 0;
                // consumed stays 0 unless the text after the number matched as well, and the end
                // test rejects longer names. "map00012.tga" gives 12, while "map00012.tga.bak" is
                // ignored.
                if (sscanf(entry->d_name, "map%d.tga%n", &number, &consumed) == 1 && consumed > 0 &&
                    entry->d_name[consumed] == '\0' && number > largest) {
                    largest = number;
                }
            }
            closedir(dir);
        }
        // With no matching files, or a folder that cannot be listed, numbering starts at 1.
        nextMapShotNumber = largest + 1;
    }
    return true;
}

}  // namespace

char HouseGridDisplay::saveWholeMapImage() {
    if (!mMap.isSet() || !prepareMapShotsFolder()) {
        return false;
    }
    int d = mMap.fullMapD;
    // Blocks of the largest divisor up to the window side; a prime side
    // falls back to single cells.
    int blockSize = 1;
    // The last divisor found is the largest. A side of 32 gives blocks of 8, four to a side; 26
    // gives 13, two to a side; 17 gives single cells and 289 grabs.
    for (int s = 2; s <= HOUSE_D; s++) {
        if (d % s == 0) {
            blockSize = s;
        }
    }
    int blocks = d / blockSize;

    // The view is borrowed for the snapshot. Failures leave the loops through ok and not by
    // returning, so the restoring lines below always run.
    int oldX = mSubMapOffsetX, oldY = mSubMapOffsetY;
    int oldHighlight = mHighlightIndex;
    // Hides the click preview, which would otherwise end up in the picture.
    mHighlightIndex = -1;
    mDoNotApplyFades = true;

    Image *result = nullptr;
    int grabSide = 0;
    double grabWidth = blockSize * 2 * mTileRadius;
    bool ok = true;
    for (int j = 0; j < blocks && ok; j++) {
        for (int k = 0; k < blocks && ok; k++) {
            // One cell of margin, so overhangs from the south show, but a
            // block of the full window side must lie inside the window.
            int x = k * blockSize - 1;
            int y = j * blockSize - 1;
            // The lowest offset at which the block's far edge still fits in the window. With a
            // side of 26 and blocks of 13, block 1 wants offset 12 but needs 13, so it loses its
            // margin.
            int lowestX = k * blockSize + blockSize - HOUSE_D;
            int lowestY = j * blockSize + blockSize - HOUSE_D;
            if (x < lowestX) x = lowestX;
            if (y < lowestY) y = lowestY;
            // Keeps the window inside the map. The test against 0 must come last, because on a map
            // smaller than the window the upper limit is negative.
            if (x > d - HOUSE_D) x = d - HOUSE_D;
            if (y > d - HOUSE_D) y = d - HOUSE_D;
            if (x < 0) x = 0;
            if (y < 0) y = 0;
            setVisibleOffset(x, y);
            draw();
            // The corner is the block's place in the window, measured from the window's centre.
            // With a side of 32, block 3 starts at cell 24 and the offset is 19, so the grab
            // starts 5 cells in, at -3 radii, and its 16 radii end at the window's edge.
            Image *grab = getScreenRegion((k * blockSize - x) * 2 * mTileRadius - 13 * mTileRadius,
                                          (j * blockSize - y) * 2 * mTileRadius - 13 * mTileRadius,
                                          grabWidth, grabWidth);
            if (grab == nullptr || grab->getWidth() <= 0 || grab->getNumChannels() < 3) {
                delete grab;
                ok = false;
                break;
            }
            // The first grab fixes the pixel size of all blocks, as it is known only after reading
            // the screen.
            if (result == nullptr) {
                grabSide = grab->getWidth();
                result = new Image(blocks * grabSide, blocks * grabSide, 3, true);
            }
            int bandX = k * grabSide;
            // Block rows count from the south but image rows from the top, so block row 0 goes
            // into the last band: band 3 of 4.
            int bandY = (blocks - 1 - j) * grabSide;
            int gw = grab->getWidth(), gh = grab->getHeight();
            for (int c = 0; c < 3; c++) {
                double *dst = result->getChannel(c);
                double *src = grab->getChannel(c);
                // Both limits apply, so a later grab of another size neither runs past its own
                // pixels nor into the next block.
                for (int py = 0; py < grabSide && py < gh; py++) {
                    for (int px = 0; px < grabSide && px < gw; px++) {
                        dst[(bandY + py) * result->getWidth() + bandX + px] = src[py * gw + px];
                    }
                }
            }
            delete grab;
        }
    }

    mDoNotApplyFades = false;
    setVisibleOffset(oldX, oldY);
    mHighlightIndex = oldHighlight;

    // A picture with a missing block is dropped whole, and its number stays free for the next try.
    if (!ok || result == nullptr) {
        delete result;
        return false;
    }
    char name[64];
    snprintf(name, sizeof(name), "mapShots/map%05d.tga", nextMapShotNumber);
    // The number is used up before the write is known to have worked, so a failed write leaves a
    // gap in the numbering.
    nextMapShotNumber++;
    char written = writeTGAFile(name, result);
    delete result;
    return written;
}
