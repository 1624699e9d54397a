/*
 * Turns the text rules of transitions.txt into a table indexed by trigger id, then uses it to
 * answer which state a target moves to when a trigger acts on it. Loading parses each line into a
 * flat list, checks that list against a signature, and groups the rules by trigger without
 * changing their order. Names become ids during parsing, so tools and house objects have to be
 * loaded first. The list and the table are shared state, replaced by each load, and pointers
 * handed out from them die with it.
 */
#include "elements/houseTransitions.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/tools.h"
#include "ostrakit/util/stringUtils.h"

// The order must match the trigger enum, because getTriggerID adds the index found here to
// trigger_player.
const char *builtInTriggerNames[trigger_END - trigger_player] = {
    "player",     "mobile",       "noMobile", "power",     "noPower",
    "powerNorth", "noPowerNorth", "visible",  "notVisible"};

namespace {

TransitionTriggerRecord *triggerRecords = nullptr;
int numTriggerRecords = 0;
// Accepted rules in file order, kept after the table is built because getParsedTransitions hands
// them out.
std::vector<TransitionRecord> parsedRules;

int countColons(const char *inLine) {
    int count = 0;
    for (const char *p = inLine; *p != '\0'; p++) {
        if (*p == ':') {
            count++;
        }
    }
    return count;
}

// True when a number of the line (a digit run after a blank, ":" or "=>")
// does not fit an int; "%d" cannot read such a number safely.
bool hasOversizedNumber(const char *inLine) {
    for (const char *p = inLine; *p != '\0'; p++) {
        if (*p < '0' || *p > '9') {
            continue;
        }
        // Digits inside a name, as in "door2", follow a letter and are therefore not taken for a
        // number.
        char before = p == inLine ? ' ' : p[-1];
        bool numeric = before == ' ' || before == '\t' || before == ':' || before == '>' ||
                       before == '-' || before == '+';
        long long value = 0;
        const char *digit = p;
        while (*digit >= '0' && *digit <= '9') {
            // Growth stops once the value has passed INT_MAX, so even a very long digit run cannot
            // overflow the long long.
            if (value <= INT_MAX) {
                value = value * 10 + (*digit - '0');
            }
            digit++;
        }
        if (numeric && value > INT_MAX) {
            return true;
        }
        // Steps back to the last digit, so the loop's own increment lands just after the run.
        p = digit - 1;
    }
    return false;
}

}  // namespace

// Built-in names win over tools, and tools over objects, when the same name exists in more than
// one group. Returns -1 when none has it.
int getTriggerID(const char *inTriggerName) {
    if (inTriggerName == nullptr) {
        return -1;
    }
    for (int t = 0; t < trigger_END - trigger_player; t++) {
        if (strcmp(builtInTriggerNames[t], inTriggerName) == 0) {
            return trigger_player + t;
        }
    }
    int id = getToolID(inTriggerName);
    if (id != -1) {
        return id;
    }
    return getObjectID(inTriggerName);
}

bool parseTransitionLine(const char *inLine, TransitionRecord *outRecord) {
    return parseTransitionLine(inLine, getTriggerID, getObjectID, outRecord);
}

// The name lookups are parameters, so the syntax can be parsed against other name tables.
// outRecord is written only when the whole line is valid. A state missing from the line stays -1,
// which checkTransition reads as any state.
bool parseTransitionLine(const char *inLine, const TransitionNameLookup &inTriggerID,
                         const TransitionNameLookup &inTargetID, TransitionRecord *outRecord) {
    char trigger[100];
    char target[100];
    int triggerState = -1;
    int startState = -1;
    int endState = -1;
    bool parsed = false;

    // The number of colons tells how many states are given, and so which format applies. The width
    // 99 leaves room for the terminator in the 100-byte buffers.
    switch (countColons(inLine)) {
        case 0:
            parsed =
                sscanf(inLine, "%99[^# \t] # %99[^=> \t] => %d", trigger, target, &endState) == 3;
            break;
        case 2:
            parsed = sscanf(inLine, "%99[^:# \t] : %d # %99[^:=> \t] : %d => %d", trigger,
                            &triggerState, target, &startState, &endState) == 5;
            break;
        case 1:
            parsed = sscanf(inLine, "%99[^:# \t] : %d # %99[^=> \t] => %d", trigger, &triggerState,
                            target, &endState) == 4;
            // A single colon may belong to either side. For "player # door:0 => 1" the first
            // format stops at "#", and this one reads start state 0 and end state 1. The trigger
            // state is reset because a failed attempt may already have stored one.
            if (!parsed) {
                triggerState = -1;
                parsed = sscanf(inLine, "%99[^# \t] # %99[^:=> \t] : %d => %d", trigger, target,
                                &startState, &endState) == 4;
            }
            break;
        default:
            break;
    }
    if (!parsed || hasOversizedNumber(inLine)) {
        return false;
    }
    int triggerID = inTriggerID(trigger);
    int targetID = inTargetID(target);
    if (triggerID == -1 || targetID == -1) {
        return false;
    }
    outRecord->triggerID = triggerID;
    outRecord->triggerState = triggerState;
    outRecord->targetID = targetID;
    outRecord->targetStartState = startState;
    outRecord->targetEndState = endState;
    return true;
}

void initHouseTransitions() {
    freeHouseTransitions();

    char *path = joinElementPath(getGameElementsFolder(), "transitions.txt");
    char *content = elementIsFolder(getGameElementsFolder()) ? readElementFile(path) : nullptr;
    delete[] path;

    if (content != nullptr) {
        char found;
        // Pairs are replaced before lone carriage returns, otherwise each Windows line end would
        // become two line breaks.
        char *unixEnds = replaceAll(content, "\r\n", "\n", &found);
        char *plain = replaceAll(unixEnds, "\r", "\n", &found);
        delete[] unixEnds;
        delete[] content;

        int numLines;
        char **lines = split(plain, "\n", &numLines);
        delete[] plain;
        for (int i = 0; i < numLines; i++) {
            char *line = trimWhitespace(lines[i]);
            delete[] lines[i];
            if (line[0] != '\0') {
                TransitionRecord record;
                // A bad line is reported and skipped, and the lines after it still load.
                if (parseTransitionLine(line, &record)) {
                    parsedRules.push_back(record);
                } else {
                    printf("Failed to parse transition line:\n    '%s'\n", line);
                    std::string problem = "rule line does not parse: '" + std::string(line) + "'";
                    char *rulePath = joinElementPath(getGameElementsFolder(), "transitions.txt");
                    reportElementProblem(rulePath, problem.c_str());
                    delete[] rulePath;
                }
            }
            delete[] line;
        }
        delete[] lines;

        // The digest covers only accepted rules, so a skipped line changes it just as an edited or
        // reordered one does.
        char *expected = computeTransitionsSignature(parsedRules.data(), (int)parsedRules.size());
        char *signaturePath = joinElementPath(getGameElementsFolder(), "transitionsSignature.txt");
        if (!checkSignatureFile(signaturePath, expected)) {
            reportSignatureFailure("badTransitionSignature", getGameElementsFolder());
        }
        delete[] signaturePath;
        delete[] expected;
    }

    // Starting at trigger_END gives the built-in triggers records even when no rule was read.
    int largest = trigger_END;
    for (const TransitionRecord &rule : parsedRules) {
        if (rule.triggerID > largest) {
            largest = rule.triggerID;
        }
    }
    numTriggerRecords = largest + 1;
    // The parentheses zero the records. The counting below and the delete[] of unused transition
    // arrays rely on that.
    triggerRecords = new TransitionTriggerRecord[numTriggerRecords]();
    for (int t = 0; t < numTriggerRecords; t++) {
        triggerRecords[t].triggerID = t;
    }
    for (const TransitionRecord &rule : parsedRules) {
        triggerRecords[rule.triggerID].numTransitions++;
    }
    for (int t = 0; t < numTriggerRecords; t++) {
        if (triggerRecords[t].numTransitions > 0) {
            triggerRecords[t].transitions = new TransitionRecord[triggerRecords[t].numTransitions];
        }
    }
    // Filling in list order keeps each trigger's rules in file order, which decides the winner in
    // checkTransition.
    for (const TransitionRecord &rule : parsedRules) {
        TransitionTriggerRecord *record = &triggerRecords[rule.triggerID];
        record->transitions[record->numFilled] = rule;
        record->numFilled++;
    }
}

void freeHouseTransitions() {
    if (triggerRecords != nullptr) {
        for (int t = 0; t < numTriggerRecords; t++) {
            delete[] triggerRecords[t].transitions;
        }
        delete[] triggerRecords;
    }
    triggerRecords = nullptr;
    numTriggerRecords = 0;
    parsedRules.clear();
}

// The first matching rule wins, and an unchanged state means nothing applied. Rules that would end
// in the current state are passed over so that a later one can act: with "any to 1" followed by "1
// to 0", state 0 becomes 1 and state 1 becomes 0.
int checkTransition(int inTargetID, int inTargetState, int inTriggerID, int inTriggerState) {
    const TransitionTriggerRecord *record = getTriggerRecord(inTriggerID);
    if (record == nullptr) {
        return inTargetState;
    }
    for (int i = 0; i < record->numTransitions; i++) {
        const TransitionRecord *rule = &record->transitions[i];
        if (rule->targetID == inTargetID &&
            (rule->targetStartState == inTargetState || rule->targetStartState == -1) &&
            (rule->triggerState == inTriggerState || rule->triggerState == -1) &&
            rule->targetEndState != inTargetState) {
            return rule->targetEndState;
        }
    }
    return inTargetState;
}

// Null for an id outside the table, which includes every id before loading. An id inside it
// without rules gets a record with zero transitions.
const TransitionTriggerRecord *getTriggerRecord(int inTriggerID) {
    if (inTriggerID < 0 || inTriggerID >= numTriggerRecords) {
        return nullptr;
    }
    return &triggerRecords[inTriggerID];
}

int getNumTriggerRecords() { return numTriggerRecords; }

// The array belongs to this module and is valid until the next load or free.
const TransitionRecord *getParsedTransitions(int *outNumRules) {
    *outNumRules = (int)parsedRules.size();
    return parsedRules.data();
}

char *computeTransitionsSignature(const TransitionRecord *inRules, int inNumRules) {
    std::string text;
    for (int i = 0; i < inNumRules; i++) {
        const TransitionRecord &r = inRules[i];
        // Each number is followed by a space, so neighbours cannot run together: trigger 3 in any
        // state on target 12 from 0 to 1 adds "3 -1 12 0 1 ".
        text += std::to_string(r.triggerID) + " " + std::to_string(r.triggerState) + " " +
                std::to_string(r.targetID) + " " + std::to_string(r.targetStartState) + " " +
                std::to_string(r.targetEndState) + " ";
    }
    text += getElementSignatureKey();
    return computeTextDigest(text.c_str());
}
