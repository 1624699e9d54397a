// House transition rules: "when this trigger acts on an object of this kind
// in this state, it goes to that state".  The rule table is read once from
// <elements>/transitions.txt by initHouseTransitions, after the house
// objects and tools are loaded (rules name both).
#ifndef BRICKLORE_HOUSE_TRANSITIONS_H
#define BRICKLORE_HOUSE_TRANSITIONS_H

#include <functional>

// Built-in triggers.  Object and tool ids share the trigger table with them,
// so no object or tool may use an id from 10000 to 10008.
enum builtInTriggerID {
    trigger_player = 10000,
    trigger_mobile,
    trigger_noMobile,
    trigger_power,
    trigger_noPower,
    trigger_powerNorth,
    trigger_noPowerNorth,
    trigger_visible,
    trigger_notVisible,
    trigger_END
};

// The rule-file words of the built-in triggers, in enumeration order.
extern const char *builtInTriggerNames[trigger_END - trigger_player];

struct TransitionRecord {
    int triggerID;
    // -1 for any; checked only when the trigger is an object.
    int triggerState;
    int targetID;
    // -1 for any.
    int targetStartState;
    int targetEndState;
};

struct TransitionTriggerRecord {
    int triggerID;
    int numTransitions;
    TransitionRecord *transitions;
    int numFilled;
};

void initHouseTransitions();
void freeHouseTransitions();

// A built-in trigger word gives its id, else a tool name its tool id, else
// an object name its object id, else -1.
int getTriggerID(const char *inTriggerName);

// One rule line (already trimmed, not empty) parsed into outRecord; false
// when the line has the wrong number of colons, too few fields, a number too
// large for an int, or names an unknown trigger or target.
bool parseTransitionLine(const char *inLine, TransitionRecord *outRecord);

// The same grammar with the trigger and target names resolved by the given
// lookups (-1 for an unknown name), for rule books built outside the loaded
// elements.
typedef std::function<int(const char *inName)> TransitionNameLookup;
bool parseTransitionLine(const char *inLine, const TransitionNameLookup &inTriggerID,
                         const TransitionNameLookup &inTargetID, TransitionRecord *outRecord);

// The end state of the first rule of trigger inTriggerID for target
// inTargetID whose start state is inTargetState or any, whose trigger state
// is inTriggerState or any, and whose end state differs from inTargetState;
// inTargetState when no rule matches (also for ids outside the table).
int checkTransition(int inTargetID, int inTargetState, int inTriggerID, int inTriggerState);

// The rules of one trigger (not a copy), or null for an id outside the table.
const TransitionTriggerRecord *getTriggerRecord(int inTriggerID);

// Number of trigger table entries: max(trigger_END, largest trigger used) + 1.
int getNumTriggerRecords();

// Every parsed rule in file order (not a copy).
const TransitionRecord *getParsedTransitions(int *outNumRules);

// The digest transitionsSignature.txt holds for the given rules (new string).
char *computeTransitionsSignature(const TransitionRecord *inRules, int inNumRules);

#endif
