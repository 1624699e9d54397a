/*
 * Builds and answers the simulation's rule book. Objects and tools are appended to record vectors,
 * and dense id-to-index tables, with -1 for an unused id, lead from an id to its record. Rules sit
 * in one list per trigger id, in the order they were added, and that order decides which rule wins
 * in checkTransition. Names resolve to ids at the moment a rule line is parsed, so objects and
 * tools must be added before the rule text that names them. Lookups by id then need no string
 * comparison.
 */
#include "sim/simRules.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "ostrakit/util/stringUtils.h"

// Indexed by trigger id minus trigger_player, so the order here must match the trigger enum;
// getTriggerID turns a position straight back into an id.
static const char *const sBuiltInTriggerNames[trigger_END - trigger_player] = {
    "player",     "mobile",       "noMobile", "power",     "noPower",
    "powerNorth", "noPowerNorth", "visible",  "notVisible"};

// Ids this large would make the dense tables absurd; nothing the game ships
// comes near.
static const int kMaxID = 1 << 20;

// The table starts with room for the built-in triggers, so addObject can index the power triggers'
// lists without a bounds check even before a rule exists.
SimRules::SimRules() : mTriggerRules(trigger_END + 1), mNumRules(0) {}

// The pointer leads into mObjects, so a later addObject may reallocate the vector and leave it
// dangling. Use it at once and don't keep it.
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

// Adding an id a second time appends a new record and points the id at it. The earlier record
// stays in mObjects, so its name still resolves to this id.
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
    // Gives the record its effective slot 0, which getPropertyMask reads without checking the size
    // when a state is out of range.
    refreshObject(r);
    mObjects.push_back(r);
    if (inID >= (int)mIDToIndex.size()) {
        // Ids skipped over are marked unused: adding id 7 to an empty book makes eight entries,
        // the first seven -1.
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

// Recomputes all slots, not just the changed one, because empty slots mirror slot 0. With slot 0
// filled and state 3 set next, slots 1 and 2 have 0 orientations and take slot 0's mask; a later
// change to slot 0 must reach them too.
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

// Keeps the names beside the ids, since a group member may be added after this object. Its name
// gives -1 for now, and resolveGroups can look it up again once the objects are in.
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
    // Appending keeps file order within a trigger, which the first-match search in checkTransition
    // depends on.
    mTriggerRules[inRule.triggerID].push_back(inRule);
    mNumRules++;
    // The range test needs the four power trigger ids to be contiguous. A target that isn't added
    // yet is skipped here and gets its flag in addObject, so rules and objects may come in either
    // order.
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

// Built-in names win over tools and tools over objects, so a tool and an object sharing a name
// resolve to the tool.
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
    // Slot 0 exists from addObject on, so it is a valid fallback for both an unknown state and an
    // empty slot.
    if (inState < 0 || inState >= (int)r->orientations.size() || r->orientations[inState] == 0) {
        return r->orientations[0];
    }
    return r->orientations[inState];
}

// Membership is one-way: only inID's own list is searched, so swapping the arguments can change
// the answer. An id is in its own group even when the book doesn't know it.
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

// An unknown tool id takes the reach of the first tool added, or 1 when the book has no tools.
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

// Rules that would leave the state unchanged are passed over and the search goes on. With rules
// any to 2, then 2 to 0, a target in state 1 goes to 2 and a target in state 2 goes to 0. A result
// equal to inTargetState therefore means that no rule applied.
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

// The rule grammar is the transition loader's; only the names are resolved
// against this book.
bool SimRules::parseRuleLine(const char *inLine) {
    TransitionRecord record;
    // The trigger may be a built-in name, a tool or an object, while the target is looked up among
    // objects only.
    if (inLine == nullptr ||
        !parseTransitionLine(
            inLine, [this](const char *inName) { return getTriggerID(inName); },
            [this](const char *inName) { return getObjectID(inName); }, &record)) {
        return false;
    }
    SimRule rule = {record.triggerID, record.triggerState, record.targetID, record.targetStartState,
                    record.targetEndState};
    return addRule(rule);
}

int SimRules::parseRuleText(const char *inText) {
    std::string text = inText != nullptr ? inText : "";
    int added = 0;
    size_t start = 0;
    // The bound includes text.size(), where substr yields an empty piece; the last step sets start
    // to size + 1 and ends the loop. Splitting at either character turns a CR LF pair into a line
    // and an empty piece, which is skipped below.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Trimmed as the rule file loader trims its lines, so both read one
        // text alike.
        char *trimmed = trimWhitespace(text.substr(start, end - start).c_str());
        std::string line = trimmed;
        // The trimmed copy is a new array owned by this loop, so it is released once line holds
        // its text.
        delete[] trimmed;
        if (!line.empty()) {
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
