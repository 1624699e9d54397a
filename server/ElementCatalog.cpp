#include "ElementCatalog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ServerConfig.h"

namespace {

// Directory order differs between file systems; the server only needs a
// stable one.
std::vector<std::string> sortedFolder(const std::string &inPath) {
    std::vector<std::string> names = listFolder(inPath);
    std::sort(names.begin(), names.end());
    return names;
}

bool endsWith(const std::string &inText, const std::string &inTail) {
    return inText.size() >= inTail.size() &&
           inText.compare(inText.size() - inTail.size(), inTail.size(), inTail) == 0;
}

bool isFrontSprite(const std::string &inName) {
    return endsWith(inName, ".tga") && inName.find("_behind") == std::string::npos &&
           inName.find("_under") == std::string::npos &&
           inName.find("_shadeMap") == std::string::npos;
}

bool allDigits(const std::string &inText) {
    if (inText.empty() || inText.size() > 6) {
        return false;
    }
    for (char c : inText) {
        if (!isdigit((unsigned char)c)) {
            return false;
        }
    }
    return true;
}

bool readElementInfo(const std::string &inFolder, int *outID) {
    std::string text;
    return readWholeFile(inFolder + "/info.txt", &text) && readInfoText(text, outID);
}

}  // namespace

int serverPropertyByName(const std::string &inWord) {
    static const struct {
        const char *name;
        ServerProperty property;
    } names[] = {
        {"permanent", kPermanent},     {"mandatory", kMandatory},
        {"family", kFamily},           {"deadFamily", kDeadFamily},
        {"wife", kWife},               {"son", kSon},
        {"daughter", kDaughter},       {"blocking", kBlocking},
        {"stuck", kStuck},             {"noAutoRevert", kNoAutoRevert},
        {"mobile", kMobile},           {"interactingWithPlayer", kInteractingWithPlayer},
    };
    for (const auto &entry : names) {
        if (inWord == entry.name) {
            return entry.property;
        }
    }
    return -1;
}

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

bool ElementCatalog::load(const std::string &inDir, std::string *outError) {
    mObjects.clear();
    mTools.clear();
    mPaintings.clear();

    std::string objectsDir = inDir + "/houseObjects";
    if (isFolder(objectsDir)) {
        for (const std::string &name : sortedFolder(objectsDir)) {
            std::string folder = objectsDir + "/" + name;
            int id;
            if (!isFolder(folder) || !readElementInfo(folder, &id)) {
                continue;
            }
            CatalogObject object;
            object.id = id;
            object.name = name;
            for (const std::string &stateName : sortedFolder(folder)) {
                std::string stateFolder = folder + "/" + stateName;
                if (!allDigits(stateName) || !isFolder(stateFolder)) {
                    continue;
                }
                size_t slot = (size_t)atoi(stateName.c_str());
                if (object.states.size() <= slot) {
                    object.states.resize(slot + 1);
                }
                CatalogObjectState &state = object.states[slot];
                for (const std::string &file : sortedFolder(stateFolder)) {
                    if (isFrontSprite(file)) {
                        state.present = true;
                    }
                }
                std::string properties;
                if (readWholeFile(stateFolder + "/properties.txt", &properties)) {
                    size_t pos = 0;
                    while (pos < properties.size()) {
                        while (pos < properties.size() && isspace((unsigned char)properties[pos])) {
                            pos++;
                        }
                        size_t end = pos;
                        while (end < properties.size() && !isspace((unsigned char)properties[end])) {
                            end++;
                        }
                        int bit = serverPropertyByName(properties.substr(pos, end - pos));
                        if (bit >= 0) {
                            state.properties |= 1ULL << bit;
                        }
                        pos = end;
                    }
                }
            }
            mObjects.push_back(object);
        }
    }

    std::string toolsDir = inDir + "/tools";
    if (isFolder(toolsDir)) {
        for (const std::string &name : sortedFolder(toolsDir)) {
            int id;
            std::string plural;
            if (isFolder(toolsDir + "/" + name) && readElementInfo(toolsDir + "/" + name, &id) &&
                readWholeFile(toolsDir + "/" + name + "/plural.txt", &plural)) {
                addTool(id, name);
            }
        }
    }

    std::string galleryDir = inDir + "/gallery";
    if (isFolder(galleryDir)) {
        for (const std::string &name : sortedFolder(galleryDir)) {
            int id;
            if (isFolder(galleryDir + "/" + name) && readElementInfo(galleryDir + "/" + name, &id)) {
                addPainting(id, name);
            }
        }
    }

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
    return (state->properties >> inProperty) & 1ULL;
}

int ElementCatalog::findObjectWith(ServerProperty inA, ServerProperty inB) const {
    for (const CatalogObject &object : mObjects) {
        if (hasProperty(object.id, 0, inA) && hasProperty(object.id, 0, inB)) {
            return object.id;
        }
    }
    return -1;
}
