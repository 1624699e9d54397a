// The rule book of the house simulation: per object state its property
// flags, per trigger its transition rules, per tool its reach.
//
// The simulation asks these questions for every cell of every step, so the
// answers are flat-array lookups.  Ids and states come from house maps and
// move lists that other players wrote: every lookup is bounds-checked, an
// unknown id has no properties and no rules, an unknown state reads as
// state 0 of its object.
#ifndef BRICKLORE_SIM_RULES_H
#define BRICKLORE_SIM_RULES_H

#include <stdint.h>

#include <string>
#include <vector>

#include "elements/propertyID.h"

namespace simProp {
typedef propertyID ID;

constexpr uint64_t bit(ID inProperty) { return ((uint64_t)1) << (int)inProperty; }

// The property whose name this is, endPropertyID when none.
inline ID mapNameToID(const char *inName) { return ::mapNameToID(inName); }
inline const char *propertyName(ID inProperty) { return getPropertyName(inProperty); }
}  // namespace simProp

// Built-in trigger ids (trigger_player ... trigger_END); tool and object ids
// share the table with them.
#include "elements/houseTransitions.h"

struct SimRule {
    int triggerID;
    int triggerState;  // -1 any
    int targetID;
    int targetStartState;  // -1 any
    int targetEndState;
};

class SimRules {
  public:
    SimRules();

    // ---- building ----
    // A new object with one (empty) state slot.  A later object with the
    // same id takes the id; names are looked up first-come.
    void addObject(int inID, const char *inName);
    // Fills state slot inState (slots up to it are created empty).  A slot
    // with 0 orientations is empty and reads as slot 0.
    void setState(int inID, int inState, uint64_t inProperties, int inNumOrientations = 1);
    void setGroupWith(int inID, const std::vector<std::string> &inNames);
    void addTool(int inID, const char *inName, int inReach);
    // Appends a rule (ids already resolved); false when the trigger id is
    // negative or so large that it would not fit the dense table.
    bool addRule(const SimRule &inRule);
    // One line of the rule file grammar, names resolved against what is
    // already added.  False (and nothing added) when it does not parse.
    bool parseRuleLine(const char *inLine);
    // Every line of a rule text (the rule file's grammar); unparsable lines
    // are reported on standard output and skipped.  Returns the number of
    // rules added.  Tests build small books with it.
    int parseRuleText(const char *inText);

    // Points the game's element loaders at a game elements folder, runs them
    // (house objects, tools, transitions; signatures not checked) and copies
    // their records.  For programs that need only the rules: the server, the
    // re-simulator, tests and benchmarks, which load no elements otherwise:
    // the loaders' records are freed again once copied.  Pictures are read
    // through the drawing build the program links (the headless one reads
    // only files).  Returns false when the folder has no house objects.
    bool loadFromFolder(const char *inGameElementsPath);

    // Copies what the game's element loaders (house objects, tools,
    // transitions) hold now, signatures checked and sprites read.  Returns
    // false when no house objects are loaded.
    bool loadFromLoadedElements();
    void setGroupWithIDs(int inID, const std::vector<int> &inIDs);

    // ---- lookups ----
    int getObjectID(const char *inName) const;
    int getToolID(const char *inName) const;
    int getTriggerID(const char *inName) const;
    bool isObjectKnown(int inID) const;

    bool isPropertySet(int inID, int inState, simProp::ID inProperty) const {
        return (getPropertyMask(inID, inState) >> (int)inProperty) & 1;
    }
    uint64_t getPropertyMask(int inID, int inState) const {
        if (inID < 0 || inID >= (int)mIDToIndex.size()) {
            return 0;
        }
        int index = mIDToIndex[inID];
        if (index < 0) {
            return 0;
        }
        const ObjectRecord &r = mObjects[index];
        if (inState < 0 || inState >= (int)r.effectiveMasks.size()) {
            return r.effectiveMasks[0];
        }
        return r.effectiveMasks[inState];
    }
    bool isPropertyEverSet(int inID, simProp::ID inProperty) const;
    uint64_t getEverSetMask(int inID) const;
    int getNumOrientations(int inID, int inState) const;
    bool isInGroup(int inID, int inOtherID) const;
    // The object is the target of some rule of one of the four power triggers.
    bool isPowerTarget(int inID) const;
    // Some state of the object is a power source or conductor, or it is a
    // power target: its cells take part in power settling.
    bool isPowerAffected(int inID) const {
        if (inID < 0 || inID >= (int)mIDToIndex.size() || mIDToIndex[inID] < 0) {
            return false;
        }
        const ObjectRecord &r = mObjects[mIDToIndex[inID]];
        return r.powerTarget || (r.everSet & kPowerKinds) != 0;
    }

    bool getToolInRange(int inToolID) const;
    int getToolReach(int inToolID) const;
    std::vector<int> getToolIDs() const;

    // End state of the first rule of the trigger for this target (start
    // state matching or any, trigger state matching or any, end state
    // different from the current one); inTargetState when none.
    int checkTransition(int inTargetID, int inTargetState, int inTriggerID,
                        int inTriggerState) const;

    // The rules of one trigger in file order, or null when it has none.
    const SimRule *getRules(int inTriggerID, int *outCount) const {
        if (inTriggerID < 0 || inTriggerID >= (int)mTriggerRules.size() ||
            mTriggerRules[inTriggerID].empty()) {
            *outCount = 0;
            return nullptr;
        }
        *outCount = (int)mTriggerRules[inTriggerID].size();
        return mTriggerRules[inTriggerID].data();
    }
    int getNumRules() const { return mNumRules; }

    // Ids of the whole id space this book knows (objects, largest + 1).
    int getIDSpaceSize() const { return (int)mIDToIndex.size(); }

  private:
    static constexpr uint64_t kPowerKinds =
        simProp::bit(powered) | simProp::bit(conductive) | simProp::bit(conductiveLeftToRight) |
        simProp::bit(conductiveTopToBottom) | simProp::bit(conductiveInternal);
    struct ObjectRecord {
        int id;
        std::string name;
        std::vector<uint64_t> masks;           // per slot, as filled
        std::vector<int> orientations;         // per slot, 0 empty
        std::vector<uint64_t> effectiveMasks;  // with empty slots read as 0
        uint64_t everSet;
        std::vector<std::string> groupWithNames;
        std::vector<int> groupWith;
        bool powerTarget;
    };
    struct ToolRecord {
        int id;
        std::string name;
        int reach;
    };

    ObjectRecord *findObject(int inID);
    const ObjectRecord *findObject(int inID) const;
    void refreshObject(ObjectRecord &inRecord);
    void resolveGroups();

    std::vector<ObjectRecord> mObjects;
    std::vector<int> mIDToIndex;
    std::vector<ToolRecord> mTools;
    std::vector<int> mToolIDToIndex;
    std::vector<std::vector<SimRule>> mTriggerRules;
    int mNumRules;
};

#endif
