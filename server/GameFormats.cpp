/*
 * Turns the text forms of house maps, quantity lists and id lists into values and back, and
 * answers questions about maps with the game's own house model. Map cells and list records are
 * separated by '#', and a list that is just "#" is empty. The map and list parsers fill a local
 * value and copy it out only on success, so a refused text leaves the caller's value alone. For
 * the model, a parsed map is spread into flat arrays by ModelLayers, together with a property test
 * that asks the catalog.
 */
#include "GameFormats.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "model/HouseModel.h"

namespace {

// "123", "123:4" or "123:4!"; ids and states non-negative and small.
bool parsePart(const std::string &inText, int *outID, int *outState) {
    size_t pos = 0;
    auto readNumber = [&](int *outNumber) {
        size_t start = pos;
        while (pos < inText.size() && isdigit((unsigned char)inText[pos])) {
            pos++;
        }
        // Six digits at most, so atoi stays far inside the range of an int.
        if (pos == start || pos - start > 6) {
            return false;
        }
        *outNumber = atoi(inText.substr(start, pos - start).c_str());
        return true;
    };
    *outState = 0;
    if (!readNumber(outID)) {
        return false;
    }
    if (pos < inText.size() && inText[pos] == ':') {
        pos++;
        if (!readNumber(outState)) {
            return false;
        }
        // The mark is accepted only after a state, and its presence is not passed on; writePart
        // works it out again from the catalog.
        if (pos < inText.size() && inText[pos] == '!') {
            pos++;
        }
    }
    // Anything left over refuses the part, so "12x" and "12!" both fail.
    return pos == inText.size();
}

// States 0 and 1 are both written as the bare id, so a state 1 reads back as 0. Id 20 in state 3
// becomes "20:3", or "20:3!" if that state is stuck.
std::string writePart(int inID, int inState, const ElementCatalog &inCatalog) {
    if (inState == 0 || inState == 1) {
        return std::to_string(inID);
    }
    std::string part = std::to_string(inID) + ":" + std::to_string(inState);
    if (inCatalog.hasProperty(inID, inState, kStuck)) {
        part += "!";
    }
    return part;
}

// One present state with the family flag is enough, so a member is recognized whatever state its
// cell is in.
bool isFamilyObject(const CatalogObject &inObject) {
    for (const CatalogObjectState &state : inObject.states) {
        if (state.present && (state.properties >> kFamily) & 1) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The index counts row by row, like the cells themselves; -1 means that the map has no vault.
int HouseMap::vaultIndex() const {
    for (size_t i = 0; i < cells.size(); i++) {
        if (cells[i].id == kVaultID) {
            return (int)i;
        }
    }
    return -1;
}

// Counts any id, not just the floor's, but looks only at the fixed layer: an object standing as a
// mobile is not counted.
int HouseMap::countFloorID(int inID) const {
    int count = 0;
    for (const MapCell &cell : cells) {
        if (cell.id == inID) {
            count++;
        }
    }
    return count;
}

bool parseHouseMap(const std::string &inText, const ElementCatalog &inCatalog, int inMinSize,
                   int inMaxSize, HouseMap *outMap) {
    if (inText.empty() || inText.size() > 100000) {
        return false;
    }
    std::vector<std::string> cellTexts = splitText(inText, '#');
    // The root is computed in floating point, so the two loops correct it to the exact whole root.
    // 169 cells give 13; 170 also give 13, and are then refused because 13 times 13 is not 170.
    int size = (int)std::sqrt((double)cellTexts.size());
    while (size * size > (int)cellTexts.size()) {
        size--;
    }
    while ((size + 1) * (size + 1) <= (int)cellTexts.size()) {
        size++;
    }
    if (size * size != (int)cellTexts.size() || size < inMinSize || size > inMaxSize) {
        return false;
    }
    HouseMap map;
    map.size = size;
    map.cells.resize(cellTexts.size());
    for (size_t i = 0; i < cellTexts.size(); i++) {
        MapCell &cell = map.cells[i];
        std::vector<std::string> parts = splitText(cellTexts[i], ',');
        if (parts.size() > 2) {
            return false;
        }
        for (const std::string &partText : parts) {
            int id, state;
            if (!parsePart(partText, &id, &state)) {
                return false;
            }
            // The floor, vault and filler ids are accepted even if the catalog has no such
            // objects.
            if (id != kFloorID && !inCatalog.isObject(id) && id != kVaultID && id != kFillerID) {
                return false;
            }
            // Refused even when the catalog knows them, so a parsed map never contains a start
            // marker or a robber.
            if (id == kStartMarkerID || id == kRobberID) {
                return false;
            }
            // The catalog, not the position in the text, decides the layer: a part that is mobile
            // in its state goes to the mobile layer, any other to the fixed one.
            if (inCatalog.hasProperty(id, state, kMobile)) {
                // A mobile read in a state that interacts with the player starts over in state 0,
                // unless that state is stuck. This makes the parsed map differ from its text.
                if (inCatalog.hasProperty(id, state, kInteractingWithPlayer) &&
                    !inCatalog.hasProperty(id, state, kStuck)) {
                    state = 0;
                }
                cell.mobileID = id;
                cell.mobileState = state;
            } else {
                cell.id = id;
                cell.state = state;
            }
        }
    }
    // Each family member stands in a house once (the clients read a map
    // with more of them as a corrupted one).
    int familyObjects = 0, familyCells = 0;
    // The two totals are compared: if the catalog has four family objects, a map with five family
    // cells is refused.
    for (const CatalogObject &object : inCatalog.objects()) {
        familyObjects += isFamilyObject(object) ? 1 : 0;
    }
    for (const MapCell &cell : map.cells) {
        const CatalogObject *object = inCatalog.object(cell.id);
        familyCells += object != nullptr && isFamilyObject(*object) ? 1 : 0;
    }
    if (familyCells > familyObjects) {
        return false;
    }
    *outMap = map;
    return true;
}

std::string writeHouseMap(const HouseMap &inMap, const ElementCatalog &inCatalog) {
    std::string text;
    for (size_t i = 0; i < inMap.cells.size(); i++) {
        const MapCell &cell = inMap.cells[i];
        if (i > 0) {
            text += '#';
        }
        // A mobile id of 0 stands for no mobile, so only the fixed part is written.
        if (cell.mobileID == 0) {
            text += writePart(cell.id, cell.state, inCatalog);
        } else if (cell.id != 0 || (cell.state != 0 && cell.state != 1)) {
            // The fixed part comes first: object 5 in state 2 under mobile 70 gives "5:2,70". If
            // the fixed part is id 0 in state 0 or 1, it is left out and the cell is just "70".
            text += writePart(cell.id, cell.state, inCatalog);
            text += ',';
            text += writePart(cell.mobileID, cell.mobileState, inCatalog);
        } else {
            text += writePart(cell.mobileID, cell.mobileState, inCatalog);
        }
    }
    return text;
}

namespace {

// The catalog's property bits are the model's property ids.
constexpr bool sameBit(ServerProperty inBit, propertyID inID) { return (int)inBit == (int)inID; }
// The property test in ModelLayers casts a model id straight to a server bit, so a mismatch would
// silently test another property. This stops the build instead.
static_assert(sameBit(kPermanent, permanent) && sameBit(kMandatory, mandatory) &&
                  sameBit(kFamily, family) && sameBit(kDeadFamily, deadFamily) &&
                  sameBit(kWife, wife) && sameBit(kSon, son) && sameBit(kDaughter, daughter) &&
                  sameBit(kBlocking, blocking) && sameBit(kStuck, stuck) &&
                  sameBit(kNoAutoRevert, noAutoRevert) && sameBit(kMobile, mobile) &&
                  sameBit(kInteractingWithPlayer, interactingWithPlayer),
              "server property bits differ from the model's property ids");

// A parsed map as the house model's layers, its lookups from the catalog.
struct ModelLayers {
    // The layers point into these vectors, so they are valid only while this object lives, and a
    // copy of it would still point at the original's arrays.
    std::vector<int> ids, states, mobileIDs, mobileStates;
    HouseLayers layers;
    MapPropertyTest isSet;

    ModelLayers(const HouseMap &inMap, const ElementCatalog &inCatalog) {
        for (const MapCell &cell : inMap.cells) {
            ids.push_back(cell.id);
            states.push_back(cell.state);
            mobileIDs.push_back(cell.mobileID);
            mobileStates.push_back(cell.mobileState);
        }
        layers.fullMapD = inMap.size;
        layers.numCells = (int)inMap.cells.size();
        // The addresses are taken after the last push_back, because a growing vector moves its
        // contents.
        layers.ids = ids.data();
        layers.states = states.data();
        layers.mobileIDs = mobileIDs.data();
        layers.mobileStates = mobileStates.data();
        // The lambda keeps a plain pointer, so the catalog must outlive this object and any copy
        // of the test.
        const ElementCatalog *catalog = &inCatalog;
        isSet = [catalog](int inID, int inState, propertyID inProperty) {
            return catalog->hasProperty(inID, inState, (ServerProperty)inProperty);
        };
    }
};

}  // namespace

std::string normalizedHouseMap(const HouseMap &inMap, const ElementCatalog &inCatalog) {
    ModelLayers map(inMap, inCatalog);
    resetToggledStates(map.layers, map.isSet, 0, false);
    HouseMap reset = inMap;
    // The model works through the layer pointers on the arrays in map, so the reset states are
    // read from there. Ids are kept from the input.
    for (size_t i = 0; i < reset.cells.size(); i++) {
        reset.cells[i].state = map.states[i];
        reset.cells[i].mobileState = map.mobileStates[i];
    }
    return writeHouseMap(reset, inCatalog);
}

QuantityList editPlacements(const HouseMap &inBefore, const HouseMap &inAfter,
                            const ElementCatalog &inCatalog) {
    ModelLayers before(inBefore, inCatalog), after(inAfter, inCatalog);
    QuantityList placements;
    for (const GridDiffRecord &r : houseEditDiff(before.layers, after.layers, after.isSet)) {
        placements.push_back({r.objectID, r.placementCount});
    }
    return placements;
}

// One placed object without a price refuses the whole edit and leaves outCost untouched. Three
// placements at a price of 20 add 60.
bool priceHouseEdit(const HouseMap &inBefore, const HouseMap &inAfter,
                    const ElementCatalog &inCatalog, const QuantityList &inPrices,
                    long long *outCost) {
    long long cost = 0;
    for (const auto &placed : editPlacements(inBefore, inAfter, inCatalog)) {
        auto price = std::find_if(inPrices.begin(), inPrices.end(), [&](const auto &inPrice) {
            return inPrice.first == placed.first;
        });
        if (price == inPrices.end()) {
            return false;
        }
        // Widened before the multiplication, so a large count times a high price does not overflow
        // an int.
        cost += (long long)placed.second * price->second;
    }
    *outCost = cost;
    return true;
}

bool allFamilyHaveExitPaths(const HouseMap &inMap, const ElementCatalog &inCatalog) {
    ModelLayers map(inMap, inCatalog);
    return findFamilyExitPaths(map.layers, map.isSet).allHaveExitPath;
}

bool isWifeLiving(const HouseMap &inMap, const ElementCatalog &inCatalog) {
    ModelLayers map(inMap, inCatalog);
    return isWifeLivingIn(map.layers, map.isSet);
}

// Reads "12:3#7:1" as three of 12 and one of 7. The caller chooses through inMinQuantity whether a
// quantity of 0 is allowed. Repeated ids are kept as separate records; callers that mind them have
// hasDuplicateIDs.
bool parseQuantityList(const std::string &inText, int inMinQuantity, QuantityList *outList) {
    QuantityList list;
    if (inText != "#") {
        // An empty text is an error, not an empty list, so a blank field is not mistaken for
        // "nothing".
        if (inText.empty() || inText.size() > 10000) {
            return false;
        }
        for (const std::string &record : splitText(inText, '#')) {
            size_t colon = record.find(':');
            long long id, quantity;
            if (colon == std::string::npos ||
                !parseDecimal(record.substr(0, colon), 0, 1000000, &id) ||
                !parseDecimal(record.substr(colon + 1), inMinQuantity, 1000000, &quantity)) {
                return false;
            }
            list.push_back({(int)id, (int)quantity});
        }
    }
    *outList = list;
    return true;
}

// The empty list has to become "#", as parseQuantityList refuses an empty text.
std::string writeQuantityList(const QuantityList &inList) {
    if (inList.empty()) {
        return "#";
    }
    std::string text;
    for (size_t i = 0; i < inList.size(); i++) {
        if (i > 0) {
            text += '#';
        }
        text += std::to_string(inList[i].first) + ":" + std::to_string(inList[i].second);
    }
    return text;
}

// Adds to the first record with that id, or appends one, so a list built only through this method
// has no duplicates.
void addQuantity(QuantityList *ioList, int inID, int inQuantity) {
    for (auto &record : *ioList) {
        if (record.first == inID) {
            record.second += inQuantity;
            return;
        }
    }
    ioList->push_back({inID, inQuantity});
}

// Sums over all records, so the total is right for a parsed list with repeated ids as well; an id
// that does not occur gives 0.
int totalQuantity(const QuantityList &inList, int inID) {
    int total = 0;
    for (const auto &record : inList) {
        if (record.first == inID) {
            total += record.second;
        }
    }
    return total;
}

// Compares every pair, which stays affordable because parsed lists are limited to 10000
// characters, at most 2500 records.
bool hasDuplicateIDs(const QuantityList &inList) {
    for (size_t i = 0; i < inList.size(); i++) {
        for (size_t j = i + 1; j < inList.size(); j++) {
            if (inList[i].first == inList[j].first) {
                return true;
            }
        }
    }
    return false;
}

// Order and repeats are preserved: "4#9#4" gives three ids.
bool parseIDList(const std::string &inText, std::vector<int> *outIDs) {
    std::vector<int> ids;
    if (inText != "#") {
        if (inText.empty() || inText.size() > 10000) {
            return false;
        }
        for (const std::string &part : splitText(inText, '#')) {
            long long id;
            if (!parseDecimal(part, 0, 1000000, &id)) {
                return false;
            }
            ids.push_back((int)id);
        }
    }
    *outIDs = ids;
    return true;
}

// Mirrors parseIDList, including the "#" for an empty list.
std::string writeIDList(const std::vector<int> &inIDs) {
    if (inIDs.empty()) {
        return "#";
    }
    std::string text;
    for (size_t i = 0; i < inIDs.size(); i++) {
        if (i > 0) {
            text += '#';
        }
        text += std::to_string(inIDs[i]);
    }
    return text;
}
