// sign: writes every signature file from the data as the loaders read it.
#include <stdio.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "toolSupport.h"

namespace {

// Tally of one signing run. A failure is remembered but does not stop the run, so the remaining
// files are still written and the exit status tells of it at the end.
struct SignRun {
    int written = 0;
    bool failed = false;

    // Takes ownership of inDigest, which must come from new[]; null means the signature could not
    // be computed and leaves the file on disk as it was.
    void put(const std::string &inPath, char *inDigest) {
        if (inDigest == nullptr) {
            fprintf(stderr, "%s: cannot compute the signature\n", inPath.c_str());
            failed = true;
            return;
        }
        bool writeFailed = false;
        // An unchanged file returns false with writeFailed still false, so it is neither printed
        // nor counted.
        if (writeIfChanged(inPath, std::string(inDigest) + "\n", &writeFailed)) {
            printf("wrote %s\n", inPath.c_str());
            written++;
        }
        if (writeFailed) {
            fprintf(stderr, "%s: cannot write\n", inPath.c_str());
            failed = true;
        }
        delete[] inDigest;
    }
};

// Words may be split by any white space. A missing file gives the same empty list as an empty one.
std::vector<std::string> groupWithNames(const std::string &inObjectFolder) {
    std::string content;
    std::vector<std::string> names;
    if (readWholeFile(joinPath(inObjectFolder, "groupWith.txt"), &content)) {
        std::istringstream words(content);
        std::string word;
        while (words >> word) {
            names.push_back(word);
        }
    }
    return names;
}

// The front picture of a state folder as the loader picks it (last listed).
std::string frontPicture(const std::string &inStateFolder) {
    std::string front;
    for (const std::string &name : listFolder(inStateFolder)) {
        if (classifyStateFile(name.c_str()) == stateFileFront) {
            front = joinPath(inStateFolder, name);
        }
    }
    return front;
}

// The record belongs to the loaders, so this must run before freeElements.
void signObject(const houseObjectRecord *inRecord, const std::string &inFolder, SignRun *run) {
    std::vector<std::string> names = groupWithNames(inFolder);
    std::vector<char *> namePointers;
    for (std::string &name : names) {
        // These pointers lead into the strings of names, so names must not be changed or go out of
        // scope before the signature is computed.
        namePointers.push_back(&name[0]);
    }
    std::vector<int> orientations;
    for (int s = 0; s < inRecord->numStates; s++) {
        orientations.push_back(inRecord->states[s].numOrientations);
    }
    run->put(joinPath(inFolder, "objectSignature.txt"),
             computeObjectSignature(inRecord->id, inRecord->numStates, orientations.data(),
                                    (int)namePointers.size(), namePointers.data()));

    for (int s : stateFolderNumbers(inFolder)) {
        std::string stateFolder = joinPath(inFolder, std::to_string(s));
        const houseObjectState *state = &inRecord->states[s];
        run->put(joinPath(stateFolder, "propertiesSignature.txt"),
                 computePropertiesSignature(inRecord->id, s, state->properties));
        // Only states with this property get a sprite signature, and it covers the raw bytes of
        // the picture file, not decoded pixels.
        if (state->properties[signedSprite]) {
            std::string front = frontPicture(stateFolder);
            std::string bytes;
            if (!front.empty() && readWholeFile(front, &bytes)) {
                run->put(
                    joinPath(stateFolder, "spriteSignature.txt"),
                    computeSpriteSignature(inRecord->id, s, (const unsigned char *)bytes.data(),
                                           (int)bytes.size()));
            }
        }
    }
}

}  // namespace

// Returns 1 when the data cannot be opened or when any single file failed. The loaders' failure
// count is not consulted, so a mismatch with an old signature does not by itself stop the signing.
int runSign(const ToolOptions &inOptions) {
    if (!openElements(inOptions)) {
        return 1;
    }

    SignRun run;
    std::string objects = joinPath(inOptions.elements, "houseObjects");
    for (int i = 0; i < getNumHouseObjectRecords(); i++) {
        const houseObjectRecord *record = getHouseObjectRecordAt(i);
        signObject(record, joinPath(objects, record->name), &run);
    }

    std::string tools = joinPath(inOptions.elements, "tools");
    for (int i = 0; i < getNumToolRecords(); i++) {
        const toolRecord *record = getToolRecordAt(i);
        run.put(joinPath(joinPath(tools, record->name), "reachSignature.txt"),
                computeReachSignature(*record));
    }

    if (fileExists(joinPath(inOptions.elements, "transitions.txt"))) {
        int numRules;
        const TransitionRecord *rules = getParsedTransitions(&numRules);
        run.put(joinPath(inOptions.elements, "transitionsSignature.txt"),
                computeTransitionsSignature(rules, numRules));
    }
    // Must stay after the last use of the records and rules above, which the loaders own.
    freeElements();

    // Counts only files whose content changed, so a second run that computes the same signatures
    // prints "0 files written".
    printf("sign: %d file%s written\n", run.written, run.written == 1 ? "" : "s");
    return run.failed ? 1 : 0;
}
