// The text formats the server reads from and writes to the client: house
// maps, quantity lists, galleries, move lists.  Readers here are strict:
// anything the client would never write is refused rather than guessed at.
#ifndef BRICKLORE_SERVER_GAME_FORMATS_H
#define BRICKLORE_SERVER_GAME_FORMATS_H

#include <string>
#include <utility>
#include <vector>

#include "ElementCatalog.h"
#include "sim/moveListText.h"

// Object ids with fixed roles.
enum {
    kFloorID = 0,
    kStartMarkerID = 997,
    kFillerID = 998,
    kVaultID = 999,
    kRobberID = 1000,
};

struct MapCell {
    int id = 0;
    int state = 0;
    int mobileID = 0;
    int mobileState = 0;
};

struct HouseMap {
    int size = 0;  // D: the map is D x D cells
    std::vector<MapCell> cells;

    int startIndex() const { return size * (size / 2); }
    // Cell of the first vault, -1 when none.
    int vaultIndex() const;
    int countFloorID(int inID) const;
};

// Reads a house map string.  Every part must be "id", "id:state" or
// "id:state!", ids of known objects (or 0), the cell count D * D with D in
// [inMinSize, inMaxSize].  Parts go to the floor or mobile layer by the
// object's mobile property, as the client reads them.
bool parseHouseMap(const std::string &inText, const ElementCatalog &inCatalog, int inMinSize,
                   int inMaxSize, HouseMap *outMap);

// The canonical text form, as the client's writer produces it.
std::string writeHouseMap(const HouseMap &inMap, const ElementCatalog &inCatalog);

// The map text after every object that reverts by itself went back to
// state 0 (the house model's toggled-state reset): equal texts mean the
// same house.
std::string normalizedHouseMap(const HouseMap &inMap, const ElementCatalog &inCatalog);

// True when every family member has a walkable route to the start tile.
bool allFamilyHaveExitPaths(const HouseMap &inMap, const ElementCatalog &inCatalog);

// Scanning cells in order, the first wife: living unless dead.
bool isWifeLiving(const HouseMap &inMap, const ElementCatalog &inCatalog);

// ---- Quantity lists ("id:qty" joined by '#', '#' when empty) ----

typedef std::vector<std::pair<int, int>> QuantityList;

// Strict: every record two decimal numbers, quantity >= inMinQuantity.
bool parseQuantityList(const std::string &inText, int inMinQuantity, QuantityList *outList);
std::string writeQuantityList(const QuantityList &inList);
// Adds inQuantity to the first record of inID or appends one.
void addQuantity(QuantityList *ioList, int inID, int inQuantity);
// Sum per id over the list.
int totalQuantity(const QuantityList &inList, int inID);
bool hasDuplicateIDs(const QuantityList &inList);

// ---- What an edit paid for, by the house model's edit diff ----

// Placements paid for between inBefore and inAfter (same size), per object
// id (erasures as id 0), as the editor counts them.
QuantityList editPlacements(const HouseMap &inBefore, const HouseMap &inAfter,
                            const ElementCatalog &inCatalog);
// Their cost at inPrices (id, price); false when one of them has no price.
bool priceHouseEdit(const HouseMap &inBefore, const HouseMap &inAfter,
                    const ElementCatalog &inCatalog, const QuantityList &inPrices,
                    long long *outCost);

// ---- Id lists ('#' when empty, else ids joined by '#': galleries, loot) ----

bool parseIDList(const std::string &inText, std::vector<int> *outIDs);
std::string writeIDList(const std::vector<int> &inIDs);

#endif
