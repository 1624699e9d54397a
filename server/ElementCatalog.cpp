/*
 * Copies what the game's element loaders read into the server's own lists, so that later questions
 * about ids, names and properties need neither files nor loaders. One load run clears the lists,
 * reads the folder, turns property words into bits, frees the loaders' records and then rejects
 * shared ids. Lookups scan the lists from the front and take the first match, which is why ids
 * must be unique. Property questions go through the object lookup and fall back to state 0 when a
 * state is absent.
 */
#include "ElementCatalog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ServerConfig.h"
#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/propertyID.h"
#include "elements/tools.h"

// The result is a bit number, not a mask: "wife" gives 4, and load shifts 1ULL by it to get 16.
int serverPropertyByName(const std::string &inWord) {
    static const struct {
        const char *name;
        ServerProperty property;
    } names[] = {
        {"permanent", kPermanent}, {"mandatory", kMandatory},
        {"family", kFamily},       {"deadFamily", kDeadFamily},
        {"wife", kWife},           {"son", kSon},
        {"daughter", kDaughter},   {"blocking", kBlocking},
        {"stuck", kStuck},         {"noAutoRevert", kNoAutoRevert},
        {"mobile", kMobile},       {"interactingWithPlayer", kInteractingWithPlayer},
    };
    for (const auto &entry : names) {
        if (inWord == entry.name) {
            return entry.property;
        }
    }
    return -1;
}

// Accepts text such as 12 "Lamp" and writes 12; outID is written only on success. The sign counts
// as part of the number.
bool readInfoText(const std::string &inText, int *outID) {
    size_t pos = 0;
    while (pos < inText.size() && isspace((unsigned char)inText[pos])) {
        pos++;
    }
    size_t digitsStart = pos;
    if (pos < inText.size() && (inText[pos] == '-' || inText[pos] == '+')) {
        pos++;
    }
    while (pos < inText.size() && isdigit((unsigned char)inText[pos])) {
        pos++;
    }
    std::string number = inText.substr(digitsStart, pos - digitsStart);
    // Nine characters at most, sign included, keep the value within 999999999, so atoi cannot
    // overflow an int.
    if (number.empty() || number == "-" || number == "+" || number.size() > 9) {
        return false;
    }
    size_t quote = inText.find('"');
    if (quote == std::string::npos || quote + 1 >= inText.size() || inText[quote + 1] == '"') {
        return false;
    }
    *outID = atoi(number.c_str());
    return true;
}

void ElementCatalog::addObject(const CatalogObject &inObject) { mObjects.push_back(inObject); }

void ElementCatalog::addTool(int inID, const std::string &inName) {
    mTools.push_back({inID, inName});
}

void ElementCatalog::addPainting(int inID, const std::string &inName) {
    mPaintings.push_back({inID, inName});
}

// The lists are cleared first, so a second load replaces the catalog instead of adding to it.
// Elements added by hand before the call are dropped too.
bool ElementCatalog::load(const std::string &inDir, std::string *outError) {
    mObjects.clear();
    mTools.clear();
    mPaintings.clear();

    // The game's own element loaders read the folder, so the server knows
    // exactly the objects, states and properties the clients know (a state
    // whose picture a client cannot read is no state there either).  The
    // folder is the server's own copy: signatures are not checked.
    bool checked = areElementSignaturesChecked();
    setElementSignaturesChecked(false);
    setGameElementsFolder(inDir.c_str());
    initHouseObjects();
    initTools();
    initGalleryObjects();
    // The switch belongs to the loaders and outlives this call, so the value found at the start is
    // put back.
    setElementSignaturesChecked(checked);

    for (int i = 0; i < getNumHouseObjectRecords(); i++) {
        const houseObjectRecord *record = getHouseObjectRecordAt(i);
        CatalogObject object;
        object.id = record->id;
        object.name = record->name;
        for (int s = 0; s < record->numStates; s++) {
            CatalogObjectState state;
            // Absent states are stored as well, because the position in the vector is the state
            // number; skipping one would shift those after it.
            state.present = record->states[s].numOrientations > 0;
            for (int p = 0; p < endPropertyID; p++) {
                int bit = serverPropertyByName(getPropertyName((propertyID)p));
                // Words that the server does not list give -1 and leave no bit behind.
                if (bit >= 0 && record->states[s].properties[p]) {
                    state.properties |= 1ULL << bit;
                }
            }
            object.states.push_back(state);
        }
        mObjects.push_back(object);
    }
    for (int i = 0; i < getNumToolRecords(); i++) {
        const toolRecord *tool = getToolRecordAt(i);
        addTool(tool->id, tool->name);
    }
    for (int i = 0; i < getNumGalleryObjectRecords(); i++) {
        const galleryObjectRecord *painting = getGalleryObjectRecordAt(i);
        addPainting(painting->id, painting->name);
    }
    // By now the names are copied into strings of the catalog, so the records they came from can
    // go.
    freeGalleryObjects();
    freeTools();
    freeHouseObjects();

    // Each pair is compared once. With a shared id, the second object could never be found by id.
    for (size_t i = 0; i < mObjects.size(); i++) {
        for (size_t j = i + 1; j < mObjects.size(); j++) {
            if (mObjects[i].id == mObjects[j].id) {
                *outError = "house objects " + mObjects[i].name + " and " + mObjects[j].name +
                            " share id " + std::to_string(mObjects[i].id);
                return false;
            }
        }
    }
    for (size_t i = 0; i < mTools.size(); i++) {
        if (isObject(mTools[i].id)) {
            *outError = "tool " + mTools[i].name + " uses an object id";
            return false;
        }
        for (size_t j = i + 1; j < mTools.size(); j++) {
            if (mTools[i].id == mTools[j].id) {
                *outError = "tools " + mTools[i].name + " and " + mTools[j].name + " share an id";
                return false;
            }
        }
    }
    // Paintings are compared only with each other, so a painting may have the same number as an
    // object or a tool.
    for (size_t i = 0; i < mPaintings.size(); i++) {
        for (size_t j = i + 1; j < mPaintings.size(); j++) {
            if (mPaintings[i].id == mPaintings[j].id) {
                *outError = "paintings " + mPaintings[i].name + " and " + mPaintings[j].name +
                            " share an id";
                return false;
            }
        }
    }
    return true;
}

// The pointer leads into mObjects, so it must not be kept across addObject or load, which can move
// or remove the entries.
const CatalogObject *ElementCatalog::object(int inID) const {
    for (const CatalogObject &object : mObjects) {
        if (object.id == inID) {
            return &object;
        }
    }
    return nullptr;
}

bool ElementCatalog::isObject(int inID) const { return object(inID) != nullptr; }

bool ElementCatalog::isTool(int inID) const {
    for (const CatalogElement &tool : mTools) {
        if (tool.id == inID) {
            return true;
        }
    }
    return false;
}

bool ElementCatalog::isPainting(int inID) const {
    for (const CatalogElement &painting : mPaintings) {
        if (painting.id == inID) {
            return true;
        }
    }
    return false;
}

int ElementCatalog::objectIDByName(const std::string &inName) const {
    for (const CatalogObject &object : mObjects) {
        if (object.name == inName) {
            return object.id;
        }
    }
    return -1;
}

int ElementCatalog::stateCount(int inID) const {
    const CatalogObject *found = object(inID);
    return found == nullptr ? 0 : (int)found->states.size();
}

// An object with states 0 and 2 answers for state 2 from its own flags, but for 1, 7 or -1 from
// state 0. Unknown ids and objects without states have no property.
bool ElementCatalog::hasProperty(int inID, int inState, ServerProperty inProperty) const {
    const CatalogObject *found = object(inID);
    if (found == nullptr || found->states.empty()) {
        return false;
    }
    const CatalogObjectState *state = &found->states[0];
    if (inState > 0 && (size_t)inState < found->states.size() &&
        found->states[(size_t)inState].present) {
        state = &found->states[(size_t)inState];
    }
    // The 64-bit flags are needed here: kInteractingWithPlayer is bit 33, beyond a 32-bit word.
    return (state->properties >> inProperty) & 1ULL;
}

// Only state 0 counts, and with several matches the order of the list decides.
int ElementCatalog::findObjectWith(ServerProperty inA, ServerProperty inB) const {
    for (const CatalogObject &object : mObjects) {
        if (hasProperty(object.id, 0, inA) && hasProperty(object.id, 0, inB)) {
            return object.id;
        }
    }
    return -1;
}
