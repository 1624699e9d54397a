// The rule file (transitions.txt) over the shipped objects and tools: the
// element loaders read it from a folder, the simulation's rule book copies
// what they read, and the book's own rule-text reader (which tests use)
// reads the same text.  All three must answer every transition question
// alike.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <set>

#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "fuzzSupport.h"
#include "sim/simRules.h"

namespace {

std::string ruleFolder;

void quietProblems(const char *, const char *) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setElementProblemHandler(quietProblems);
    setElementSignaturesChecked(false);
    setGameElementsFolder(BRICKLORE_SOURCE_DIR "/data/gameElements");
    initHouseObjects();
    initTools();
    // Freed before the loaders' own tables go at exit, so that the leak
    // check at exit sees nothing.
    atexit([] {
        freeHouseTransitions();
        freeTools();
        freeHouseObjects();
    });
    ruleFolder = makeScratchFolder("rules");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::string path = ruleFolder + "/transitions.txt";
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) abort();
    fwrite(inData, 1, inSize, file);
    fclose(file);

    // The loaders read the rules of this folder; objects and tools stay.
    setGameElementsFolder(ruleFolder.c_str());
    initHouseTransitions();

    SimRules copied;
    copied.loadFromLoadedElements();

    // The book's own reader, on the same objects and tools.
    SimRules read;
    for (int i = 0; i < getNumHouseObjectRecords(); i++) {
        const houseObjectRecord *r = getHouseObjectRecordAt(i);
        read.addObject(r->id, r->name);
    }
    for (int i = 0; i < getNumToolRecords(); i++) {
        const toolRecord *t = getToolRecordAt(i);
        read.addTool(t->id, t->name, t->reach);
    }
    std::string text = cText(std::string((const char *)inData, inSize));
    read.parseRuleText(text.c_str());

    int numRules = 0;
    const TransitionRecord *rules = getParsedTransitions(&numRules);
    FUZZ_CHECK(copied.getNumRules() == numRules, "the book copied %d of %d rules",
               copied.getNumRules(), numRules);
    FUZZ_CHECK(read.getNumRules() == numRules, "the book's reader read %d rules, the loader %d",
               read.getNumRules(), numRules);

    std::set<int> targets = {0, 1, 2, 20, 80}, triggers = {trigger_player, trigger_power, 300};
    std::set<int> states = {-1, 0, 1, 2, 3};
    for (int i = 0; i < numRules && i < 64; i++) {
        targets.insert(rules[i].targetID);
        triggers.insert(rules[i].triggerID);
        states.insert(rules[i].targetStartState);
        states.insert(rules[i].triggerState);
        states.insert(rules[i].targetEndState);
    }
    for (int target : targets) {
        for (int trigger : triggers) {
            for (int state : states) {
                for (int triggerState : states) {
                    int loader = checkTransition(target, state, trigger, triggerState);
                    FUZZ_CHECK(
                        copied.checkTransition(target, state, trigger, triggerState) == loader &&
                            read.checkTransition(target, state, trigger, triggerState) == loader,
                        "target %d state %d trigger %d state %d: loader %d, copy %d, "
                        "read %d",
                        target, state, trigger, triggerState, loader,
                        copied.checkTransition(target, state, trigger, triggerState),
                        read.checkTransition(target, state, trigger, triggerState));
                }
            }
        }
    }
    // Nothing of this input stays: libFuzzer takes an input that leaves more
    // allocations than it freed for a leak and runs it again to check.
    freeHouseTransitions();
    return 0;
}
