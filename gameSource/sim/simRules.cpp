#include "simRules.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

static const char *const sBuiltInTriggerNames[trigger_END - trigger_player] = {
    "player", "mobile", "noMobile", "power", "noPower",
    "powerNorth", "noPowerNorth", "visible", "notVisible"};

// Ids this large would make the dense tables absurd; nothing the game ships
// comes near.
static const int kMaxID = 1 << 20;

SimRules::SimRules() : mTriggerRules(trigger_END + 1), mNumRules(0) {}

SimRules::ObjectRecord *SimRules::findObject(int inID) {
    if (inID < 0 || inID >= (int)mIDToIndex.size() || mIDToIndex[inID] < 0) {
        return nullptr;
    }
    return &mObjects[mIDToIndex[inID]];
}

const SimRules::ObjectRecord *SimRules::findObject(int inID) const {
    if (inID < 0 || inID >= (int)mIDToIndex.size() || mIDToIndex[inID] < 0) {
        return nullptr;
    }
    return &mObjects[mIDToIndex[inID]];
}

void SimRules::addObject(int inID, const char *inName) {
    if (inID < 0 || inID >= kMaxID) {
        return;
    }
    ObjectRecord r;
    r.id = inID;
    r.name = inName != nullptr ? inName : "";
    r.masks.push_back(0);
    r.orientations.push_back(0);
    r.everSet = 0;
    r.powerTarget = false;
    refreshObject(r);
    mObjects.push_back(r);
    if (inID >= (int)mIDToIndex.size()) {
        mIDToIndex.resize(inID + 1, -1);
    }
    mIDToIndex[inID] = (int)mObjects.size() - 1;
    // Rules added earlier may name this id as a power target.
    static const int powerTriggers[4] = {trigger_power, trigger_noPower, trigger_powerNorth,
                                         trigger_noPowerNorth};
    for (int t : powerTriggers) {
        for (const SimRule &rule : mTriggerRules[t]) {
            if (rule.targetID == inID) {
                mObjects.back().powerTarget = true;
            }
        }
    }
}

void SimRules::refreshObject(ObjectRecord &inRecord) {
    int n = (int)inRecord.masks.size();
    inRecord.effectiveMasks.assign(n, 0);
    inRecord.everSet = 0;
    for (int s = 0; s < n; s++) {
        inRecord.effectiveMasks[s] =
            inRecord.orientations[s] > 0 ? inRecord.masks[s] : inRecord.masks[0];
        // Only slots that were read contribute (an empty slot's mask is 0).
        inRecord.everSet |= inRecord.masks[s];
    }
}

void SimRules::setState(int inID, int inState, uint64_t inProperties, int inNumOrientations) {
    ObjectRecord *r = findObject(inID);
    if (r == nullptr || inState < 0 || inState >= kMaxID) {
        return;
    }
    if (inState >= (int)r->masks.size()) {
        r->masks.resize(inState + 1, 0);
        r->orientations.resize(inState + 1, 0);
    }
    r->masks[inState] = inProperties;
    r->orientations[inState] = inNumOrientations < 0 ? 0 : inNumOrientations;
    refreshObject(*r);
}

void SimRules::setGroupWith(int inID, const std::vector<std::string> &inNames) {
    ObjectRecord *r = findObject(inID);
    if (r == nullptr) {
        return;
    }
    r->groupWithNames = inNames;
    r->groupWith.clear();
    for (const std::string &name : inNames) {
        r->groupWith.push_back(getObjectID(name.c_str()));
    }
}

void SimRules::setGroupWithIDs(int inID, const std::vector<int> &inIDs) {
    ObjectRecord *r = findObject(inID);
    if (r != nullptr) {
        r->groupWithNames.clear();
        r->groupWith = inIDs;
    }
}

void SimRules::resolveGroups() {
    for (ObjectRecord &r : mObjects) {
        r.groupWith.clear();
        for (const std::string &name : r.groupWithNames) {
            r.groupWith.push_back(getObjectID(name.c_str()));
        }
    }
}

void SimRules::addTool(int inID, const char *inName, int inReach) {
    if (inID < 0 || inID >= kMaxID) {
        return;
    }
    ToolRecord t;
    t.id = inID;
    t.name = inName != nullptr ? inName : "";
    t.reach = inReach;
    mTools.push_back(t);
    if (inID >= (int)mToolIDToIndex.size()) {
        mToolIDToIndex.resize(inID + 1, -1);
    }
    mToolIDToIndex[inID] = (int)mTools.size() - 1;
}

bool SimRules::addRule(const SimRule &inRule) {
    if (inRule.triggerID < 0 || inRule.triggerID >= kMaxID) {
        return false;
    }
    if (inRule.triggerID >= (int)mTriggerRules.size()) {
        mTriggerRules.resize(inRule.triggerID + 1);
    }
    mTriggerRules[inRule.triggerID].push_back(inRule);
    mNumRules++;
    if (inRule.triggerID >= trigger_power && inRule.triggerID <= trigger_noPowerNorth) {
        ObjectRecord *r = findObject(inRule.targetID);
        if (r != nullptr) {
            r->powerTarget = true;
        }
    }
    return true;
}

int SimRules::getObjectID(const char *inName) const {
    if (inName == nullptr) {
        return -1;
    }
    for (const ObjectRecord &r : mObjects) {
        if (r.name == inName) {
            return r.id;
        }
    }
    return -1;
}

int SimRules::getToolID(const char *inName) const {
    if (inName == nullptr) {
        return -1;
    }
    for (const ToolRecord &t : mTools) {
        if (t.name == inName) {
            return t.id;
        }
    }
    return -1;
}

int SimRules::getTriggerID(const char *inName) const {
    if (inName == nullptr) {
        return -1;
    }
    for (int i = 0; i < trigger_END - trigger_player; i++) {
        if (strcmp(sBuiltInTriggerNames[i], inName) == 0) {
            return trigger_player + i;
        }
    }
    int id = getToolID(inName);
    if (id != -1) {
        return id;
    }
    return getObjectID(inName);
}

bool SimRules::isObjectKnown(int inID) const { return findObject(inID) != nullptr; }

bool SimRules::isPropertyEverSet(int inID, simProp::ID inProperty) const {
    return (getEverSetMask(inID) >> (int)inProperty) & 1;
}

uint64_t SimRules::getEverSetMask(int inID) const {
    const ObjectRecord *r = findObject(inID);
    return r != nullptr ? r->everSet : 0;
}

int SimRules::getNumOrientations(int inID, int inState) const {
    const ObjectRecord *r = findObject(inID);
    if (r == nullptr) {
        return 0;
    }
    if (inState < 0 || inState >= (int)r->orientations.size() || r->orientations[inState] == 0) {
        return r->orientations[0];
    }
    return r->orientations[inState];
}

bool SimRules::isInGroup(int inID, int inOtherID) const {
    if (inID == inOtherID) {
        return true;
    }
    const ObjectRecord *r = findObject(inID);
    if (r == nullptr) {
        return false;
    }
    return std::find(r->groupWith.begin(), r->groupWith.end(), inOtherID) != r->groupWith.end();
}

bool SimRules::isPowerTarget(int inID) const {
    const ObjectRecord *r = findObject(inID);
    return r != nullptr && r->powerTarget;
}

bool SimRules::getToolInRange(int inToolID) const {
    return inToolID >= 0 && inToolID < (int)mToolIDToIndex.size() && mToolIDToIndex[inToolID] >= 0;
}

int SimRules::getToolReach(int inToolID) const {
    if (!getToolInRange(inToolID)) {
        return mTools.empty() ? 1 : mTools[0].reach;
    }
    return mTools[mToolIDToIndex[inToolID]].reach;
}

std::vector<int> SimRules::getToolIDs() const {
    std::vector<int> ids;
    for (const ToolRecord &t : mTools) {
        ids.push_back(t.id);
    }
    return ids;
}

int SimRules::checkTransition(int inTargetID, int inTargetState, int inTriggerID,
                              int inTriggerState) const {
    int n;
    const SimRule *rules = getRules(inTriggerID, &n);
    for (int i = 0; i < n; i++) {
        const SimRule &r = rules[i];
        if (r.targetID == inTargetID &&
            (r.targetStartState == -1 || r.targetStartState == inTargetState) &&
            (r.triggerState == -1 || r.triggerState == inTriggerState) &&
            r.targetEndState != inTargetState) {
            return r.targetEndState;
        }
    }
    return inTargetState;
}

// ---------------------------------------------------------------- rule file

// Reads 1..99 characters not in inStop from *ioText (after skipping
// blanks) into outWord.
static bool readWord(const char **ioText, const char *inStop, char *outWord) {
    const char *p = *ioText;
    while (*p == ' ' || *p == '\t') {
        p++;
    }
    int n = 0;
    while (*p != '\0' && strchr(inStop, *p) == nullptr && n < 99) {
        outWord[n++] = *p++;
    }
    outWord[n] = '\0';
    *ioText = p;
    return n > 0;
}

static bool readLiteral(const char **ioText, const char *inLiteral) {
    const char *p = *ioText;
    while (*p == ' ' || *p == '\t') {
        p++;
    }
    size_t len = strlen(inLiteral);
    if (strncmp(p, inLiteral, len) != 0) {
        return false;
    }
    *ioText = p + len;
    return true;
}

static bool readInt(const char **ioText, int *outValue) {
    const char *p = *ioText;
    while (*p == ' ' || *p == '\t') {
        p++;
    }
    char *end;
    long v = strtol(p, &end, 10);
    if (end == p) {
        return false;
    }
    if (v > 2147483647L) {
        v = 2147483647L;
    }
    if (v < -2147483647L) {
        v = -2147483647L;
    }
    *outValue = (int)v;
    *ioText = end;
    return true;
}

bool SimRules::parseRuleLine(const char *inLine) {
    int colons = 0;
    for (const char *p = inLine; *p != '\0'; p++) {
        if (*p == ':') {
            colons++;
        }
    }
    char trigger[100], target[100];
    int triggerState = -1, startState = -1, endState = 0;
    bool ok = false;
    const char *p = inLine;
    if (colons == 0) {
        ok = readWord(&p, "# \t", trigger) && readLiteral(&p, "#") &&
             readWord(&p, "=> \t", target) && readLiteral(&p, "=>") && readInt(&p, &endState);
    } else if (colons == 2) {
        ok = readWord(&p, ":# \t", trigger) && readLiteral(&p, ":") &&
             readInt(&p, &triggerState) && readLiteral(&p, "#") &&
             readWord(&p, ":=> \t", target) && readLiteral(&p, ":") &&
             readInt(&p, &startState) && readLiteral(&p, "=>") && readInt(&p, &endState);
    } else if (colons == 1) {
        ok = readWord(&p, ":# \t", trigger) && readLiteral(&p, ":") &&
             readInt(&p, &triggerState) && readLiteral(&p, "#") &&
             readWord(&p, "=> \t", target) && readLiteral(&p, "=>") && readInt(&p, &endState);
        if (!ok) {
            p = inLine;
            triggerState = -1;
            ok = readWord(&p, "# \t", trigger) && readLiteral(&p, "#") &&
                 readWord(&p, ":=> \t", target) && readLiteral(&p, ":") &&
                 readInt(&p, &startState) && readLiteral(&p, "=>") && readInt(&p, &endState);
        }
    }
    if (!ok) {
        return false;
    }
    SimRule rule;
    rule.triggerID = getTriggerID(trigger);
    rule.triggerState = triggerState;
    rule.targetID = getObjectID(target);
    rule.targetStartState = startState;
    rule.targetEndState = endState;
    if (rule.triggerID == -1 || rule.targetID == -1) {
        return false;
    }
    return addRule(rule);
}

int SimRules::parseRuleText(const char *inText) {
    std::string text = inText != nullptr ? inText : "";
    int added = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        size_t a = line.find_first_not_of(" \t\f\v");
        size_t b = line.find_last_not_of(" \t\f\v");
        if (a != std::string::npos) {
            line = line.substr(a, b - a + 1);
            if (parseRuleLine(line.c_str())) {
                added++;
            } else {
                printf("Failed to parse transition line:\n    '%s'\n", line.c_str());
            }
        }
        start = end + 1;
    }
    return added;
}

// ------------------------------------------------------------- data folder

static bool readWholeFile(const std::string &inPath, std::string *outText) {
    FILE *f = fopen(inPath.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    outText->clear();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) {
        outText->append(buffer, n);
    }
    fclose(f);
    return true;
}

static bool isFolder(const std::string &inPath) {
    struct stat s;
    return stat(inPath.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

static std::vector<std::string> listFolder(const std::string &inPath) {
    std::vector<std::string> names;
    DIR *d = opendir(inPath.c_str());
    if (d == nullptr) {
        return names;
    }
    struct dirent *e;
    while ((e = readdir(d)) != nullptr) {
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) {
            names.push_back(e->d_name);
        }
    }
    closedir(d);
    // Listing order of the file system differs between machines; the id
    // and name tables must not.
    std::sort(names.begin(), names.end());
    return names;
}

// An info file: an id, then a quoted description of at least one character.
static bool readInfoID(const std::string &inPath, int *outID) {
    std::string text;
    if (!readWholeFile(inPath, &text)) {
        return false;
    }
    const char *p = text.c_str();
    char *end;
    long id = strtol(p, &end, 10);
    if (end == p) {
        return false;
    }
    size_t quote = text.find('"');
    if (quote == std::string::npos || quote + 1 >= text.size() || text[quote + 1] == '"') {
        return false;
    }
    *outID = (int)id;
    return true;
}

static bool hasQuotedText(const std::string &inPath) {
    std::string text;
    if (!readWholeFile(inPath, &text)) {
        return false;
    }
    size_t quote = text.find('"');
    return quote != std::string::npos && quote + 1 < text.size() && text[quote + 1] != '"';
}

static bool endsWith(const std::string &inText, const char *inTail) {
    size_t n = strlen(inTail);
    return inText.size() >= n && inText.compare(inText.size() - n, n, inTail) == 0;
}

// Orientations of a vertical strip of square frames, read from the TGA header.
static int countOrientations(const std::string &inPath) {
    FILE *f = fopen(inPath.c_str(), "rb");
    if (f == nullptr) {
        return 0;
    }
    unsigned char h[18];
    size_t got = fread(h, 1, 18, f);
    fclose(f);
    if (got != 18) {
        return 0;
    }
    int w = h[12] | (h[13] << 8);
    int ht = h[14] | (h[15] << 8);
    if (w <= 0 || ht <= 0) {
        return 0;
    }
    int n = ht / w;
    return n > 16 ? 16 : n;
}

static bool isDecimalName(const std::string &inName, int *outValue) {
    if (inName.empty() || inName.size() > 9) {
        return false;
    }
    for (char c : inName) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    if (inName.size() > 1 && inName[0] == '0') {
        return false;
    }
    *outValue = atoi(inName.c_str());
    return true;
}

bool SimRules::loadFromFolder(const char *inGameElementsPath) {
    std::string root = inGameElementsPath != nullptr ? inGameElementsPath : "";
    std::string objectsPath = root + "/houseObjects";
    if (!isFolder(objectsPath)) {
        return false;
    }
    for (const std::string &name : listFolder(objectsPath)) {
        std::string folder = objectsPath + "/" + name;
        int id;
        if (!isFolder(folder) || !readInfoID(folder + "/info.txt", &id)) {
            continue;
        }
        addObject(id, name.c_str());
        std::string groupText;
        if (readWholeFile(folder + "/groupWith.txt", &groupText)) {
            std::vector<std::string> names;
            size_t i = 0;
            while (i < groupText.size()) {
                size_t a = groupText.find_first_not_of(" \t\r\n", i);
                if (a == std::string::npos) {
                    break;
                }
                size_t b = groupText.find_first_of(" \t\r\n", a);
                if (b == std::string::npos) {
                    b = groupText.size();
                }
                names.push_back(groupText.substr(a, b - a));
                i = b;
            }
            ObjectRecord *r = findObject(id);
            r->groupWithNames = names;
        }
        for (const std::string &stateName : listFolder(folder)) {
            int state;
            std::string stateFolder = folder + "/" + stateName;
            if (!isDecimalName(stateName, &state) || !isFolder(stateFolder)) {
                continue;
            }
            uint64_t mask = 0;
            std::string props;
            if (readWholeFile(stateFolder + "/properties.txt", &props)) {
                size_t i = 0;
                while (i < props.size()) {
                    size_t a = props.find_first_not_of(" \t\r\n", i);
                    if (a == std::string::npos) {
                        break;
                    }
                    size_t b = props.find_first_of(" \t\r\n", a);
                    if (b == std::string::npos) {
                        b = props.size();
                    }
                    simProp::ID p = simProp::mapNameToID(props.substr(a, b - a).c_str());
                    if (p != endPropertyID) {
                        mask |= simProp::bit(p);
                    }
                    i = b;
                }
            }
            std::string front;
            for (const std::string &file : listFolder(stateFolder)) {
                if (file.find("_behind.tga") != std::string::npos ||
                    file.find("_behind_shadeMap.tga") != std::string::npos ||
                    file.find("_under.tga") != std::string::npos ||
                    file.find("_under_shadeMap.tga") != std::string::npos ||
                    file.find("_shadeMap.tga") != std::string::npos) {
                    continue;
                }
                if (file.find(".tga") != std::string::npos) {
                    front = file;
                }
            }
            int orientations = front.empty() ? 0 : countOrientations(stateFolder + "/" + front);
            setState(id, state, mask, orientations);
        }
    }
    resolveGroups();

    std::string toolsPath = root + "/tools";
    for (const std::string &name : listFolder(toolsPath)) {
        std::string folder = toolsPath + "/" + name;
        int id;
        if (!isFolder(folder) || !readInfoID(folder + "/info.txt", &id) ||
            !hasQuotedText(folder + "/plural.txt")) {
            continue;
        }
        bool picture = false;
        for (const std::string &file : listFolder(folder)) {
            if (file.find(".tga") != std::string::npos && !endsWith(file, "_shadeMap.tga") &&
                file.find("_shadeMap.tga") == std::string::npos) {
                picture = true;
            }
        }
        if (!picture) {
            continue;
        }
        int reach = 1;
        std::string reachText;
        if (readWholeFile(folder + "/reach.txt", &reachText)) {
            reach = atoi(reachText.c_str());
        }
        addTool(id, name.c_str(), reach);
    }

    std::string rulesText;
    if (readWholeFile(root + "/transitions.txt", &rulesText)) {
        parseRuleText(rulesText.c_str());
    }
    return true;
}
