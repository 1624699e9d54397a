// The rule book of the simulation filled from the game's loaded elements:
// the element loaders are the only reader of the element folders.
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "sim/simRules.h"

bool SimRules::loadFromLoadedElements() {
    int numObjects = getNumHouseObjectRecords();
    for (int i = 0; i < numObjects; i++) {
        const houseObjectRecord *r = getHouseObjectRecordAt(i);
        if (r == nullptr) {
            continue;
        }
        addObject(r->id, r->name);
        for (int s = 0; s < r->numStates; s++) {
            const houseObjectState &state = r->states[s];
            uint64_t mask = 0;
            for (int p = 0; p < endPropertyID; p++) {
                if (state.properties[p]) {
                    mask |= ((uint64_t)1) << p;
                }
            }
            setState(r->id, s, mask, state.numOrientations);
        }
    }
    // Groups after all objects, as the loader resolves them.
    for (int i = 0; i < numObjects; i++) {
        const houseObjectRecord *r = getHouseObjectRecordAt(i);
        if (r == nullptr) {
            continue;
        }
        std::vector<int> ids(r->groupWith, r->groupWith + r->numGroupWith);
        setGroupWithIDs(r->id, ids);
    }
    int numTools = getNumToolRecords();
    for (int i = 0; i < numTools; i++) {
        const toolRecord *t = getToolRecordAt(i);
        if (t != nullptr) {
            addTool(t->id, t->name, t->reach);
        }
    }
    int numRules = 0;
    const TransitionRecord *rules = getParsedTransitions(&numRules);
    for (int i = 0; i < numRules; i++) {
        SimRule rule = {rules[i].triggerID, rules[i].triggerState, rules[i].targetID,
                        rules[i].targetStartState, rules[i].targetEndState};
        addRule(rule);
    }
    return numObjects > 0;
}

bool SimRules::loadFromFolder(const char *inGameElementsPath) {
    // The callers hold their own copy of the data and no signing key; the
    // game itself loads with the checks on before it builds its book.
    bool checked = areElementSignaturesChecked();
    setElementSignaturesChecked(false);
    setGameElementsFolder(inGameElementsPath);
    initHouseObjects();
    initTools();
    initHouseTransitions();
    setElementSignaturesChecked(checked);
    bool loaded = loadFromLoadedElements();
    // The book holds copies; the loaders' records (pictures included) are
    // not needed any more.
    freeHouseTransitions();
    freeTools();
    freeHouseObjects();
    return loaded;
}
