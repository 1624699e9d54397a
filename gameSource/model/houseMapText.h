// The house map string: cells in full-index order joined by "#", each cell
// one or more parts "id[:state][!]" joined by ",".
//
// One reader and one writer for every user of the text (the editor's grid,
// the robbery, its replay, the re-simulator and the server's replays), so
// that all of them see the same house in the same text, down to numbers that
// do not fit and maps too small to play.
#ifndef BRICKLORE_HOUSE_MAP_TEXT_H
#define BRICKLORE_HOUSE_MAP_TEXT_H

#include <functional>
#include <string>
#include <vector>

#include "elements/propertyID.h"

// Whether an object in a state has a property: the grid asks the loaded
// elements, the simulation its rule book.
typedef std::function<bool(int inID, int inState, propertyID inProperty)> MapPropertyTest;

// Map sides a text may have; anything else is replaced by the default map.
const int kMinHouseMapD = 13;
const int kMaxHouseMapD = 255;

struct HouseMapLayers {
    int fullMapD = 0;
    // One entry per cell of the text.  Cells beyond D x D (a count that is
    // not a square) are kept, and written back, but are no part of the grid.
    std::vector<int> ids, states, mobileIDs, mobileStates;
    // The last vault read on the floor of the D x D grid, -1 when none.
    int goalIndex = -1;
    // The text could not be read and the default map stands in.
    bool replacedByDefault = false;
};

// Reads a map text (null reads as empty).  A part whose id is no decimal int
// (no digits, or a value outside int) is empty floor; a state that is no int
// is state 0.  A part goes to the mobile layer when the object is mobile in
// that state, to the floor otherwise; a later part overwrites an earlier one
// of its layer.  A mobile read interacting with the player, and not stuck,
// is put into state 0.  A text with fewer than 13 x 13 or more than
// 255 x 255 cells prints "House map corrupted" and reads as the default
// map: 13 x 13 filler with the start tile (78) empty and the vault beside it.
// So does a text with more family members (living or dead) than
// inMaxFamilyMembers, when that is not negative: a house holds each member
// once, and every one costs a path search.
void readHouseMapText(const char *inText, const MapPropertyTest &inIsSet, HouseMapLayers *outLayers,
                      int inMaxFamilyMembers = -1);

// The text of inNumCells cells.  A part in state 0 or 1 is its bare id;
// other states are "id:state", with "!" after a stuck state.  A mobile on
// plain floor is written alone, otherwise after the floor part and a comma.
std::string writeHouseMapText(int inNumCells, const int *inIDs, const int *inStates,
                              const int *inMobileIDs, const int *inMobileStates,
                              const MapPropertyTest &inIsSet);

// The window (13 x 13 cells) a house opens with, for the editor's grid, the
// robbery, its replay and the server's replays alike: centred, except where
// the centred window would hold neither the start tile (x = 0) nor its east
// neighbour, leaving the robber no first move (houses 17 and wider); those
// open at the west wall.  Rows are always centred (the start row is).
int initialWindowOffsetX(int inFullMapD);
int initialWindowOffsetY(int inFullMapD);

#endif
