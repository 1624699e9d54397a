/*
 * Loads the house objects into a table, checks their signatures, prepares their pictures and
 * answers queries by object id and state. initHouseObjects drops the old table, reads the object
 * folders through readObject and readState, builds the id index and finally turns group names into
 * ids. Frames and halos go to the element picture receiver as they are read, filed under the
 * address of their state; the table keeps counts and flags about them. Queries by id go through
 * findRecord, and those about a state through effectiveState as well. Signature failures are
 * reported but do not remove the object.
 */
#include "elements/houseObjects.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "elements/elementPictures.h"
#include "elements/formatText.h"
#include "elements/gameElements.h"
#include "ostrakit/crypto/hashes/sha1.h"
#include "ostrakit/graphics/filters/FastBoxBlurFilter.h"
#include "ostrakit/graphics/tgaFiles.h"
#include "ostrakit/util/stringUtils.h"

namespace {

// Records are copied shallowly into the vector, but their states live in separate arrays, so a
// state's address given to the receiver stays good until freeHouseObjects.
SimpleVector<houseObjectRecord> objects;
int idSpaceSize = 0;
int *idToIndexMap = nullptr;

// What an unknown id, or an object without any picture, reads as.
const houseObjectState emptyState = {};

// Before loading and after freeing, idSpaceSize is 0, so the null index is not touched. When two
// folders share an id the index holds the later one, and the earlier record can be reached by
// position but not by id.
const houseObjectRecord *findRecord(int inObjectID) {
    if (inObjectID < 0 || inObjectID >= idSpaceSize) {
        return nullptr;
    }
    int index = idToIndexMap[inObjectID];
    if (index < 0) {
        return nullptr;
    }
    return objects.getElement(index);
}

// The result is never null. A state outside the range, or one without picture frames, gives way to
// state 0: folders 0 and 3 make four slots, and asking for the empty slot 1 reads state 0. State 0
// itself may have no frames, so callers must accept a numOrientations of 0.
const houseObjectState *effectiveState(const houseObjectRecord *inRecord, int inState) {
    if (inRecord == nullptr || inRecord->numStates < 1) {
        return &emptyState;
    }
    if (inState < 0 || inState >= inRecord->numStates) {
        inState = 0;
    }
    if (inRecord->states[inState].numOrientations == 0) {
        inState = 0;
    }
    return &inRecord->states[inState];
}

bool sameColor(Image *inA, int inIndexA, Image *inB, int inIndexB) {
    for (int c = 0; c < 3; c++) {
        if (inA->getChannel(c)[inIndexA] != inB->getChannel(c)[inIndexB]) {
            return false;
        }
    }
    return true;
}

bool isColor(Image *inImage, int inIndex, double inR, double inG, double inB) {
    return inImage->getChannel(0)[inIndex] == inR && inImage->getChannel(1)[inIndex] == inG &&
           inImage->getChannel(2)[inIndex] == inB;
}

void darkenUniformly(Image *inImage, double inFactor) {
    int numPixels = inImage->getWidth() * inImage->getHeight();
    for (int c = 0; c < 3; c++) {
        double *channel = inImage->getChannel(c);
        for (int i = 0; i < numPixels; i++) {
            channel[i] *= inFactor;
        }
    }
}

// The receiver is told first, while the address still stands for a live state, so it can let go of
// what it filed under that address.
void freeState(houseObjectState *inState) {
    if (ElementPictureReceiver *receiver = getElementPictureReceiver()) {
        receiver->objectStateFreed(inState);
    }
    delete[] inState->subDescription;
    inState->subDescription = nullptr;
}

void printOrientationMismatch(int inLayerCount, int inFrontCount, const char *inPath) {
    printf("  Orientations (%d) doesn't match what is in front TGA (%d)\n", inLayerCount,
           inFrontCount);
    std::string problem = "orientations (" + std::to_string(inLayerCount) +
                          ") don't match the front picture's (" + std::to_string(inFrontCount) +
                          ")";
    reportElementProblem(inPath, problem.c_str());
}

// Reads one state folder into an empty (zeroed) slot.
void readState(int inObjectID, int inStateNumber, const char *inStateFolder,
               houseObjectState *outState) {
    // Indexed by stateFileKind, so a stored kind numbered above stateFileSubInfo would not fit.
    // When several files are of one kind, the last one listed is used.
    char *files[stateFileSubInfo + 1] = {};
    SimpleVector<char *> *names = listElementFolder(inStateFolder);
    for (int i = 0; i < names->size(); i++) {
        const char *name = *names->getElement(i);
        stateFileKind kind = classifyStateFile(name);
        if (kind != stateFileOther) {
            delete[] files[kind];
            files[kind] = joinElementPath(inStateFolder, name);
        }
    }
    freeStringVector(names);

    // Properties and their signature.
    if (files[stateFileProperties] != nullptr) {
        char *content = readElementFile(files[stateFileProperties]);
        if (content != nullptr) {
            SimpleVector<char *> *words = tokenizeString(content);
            for (int i = 0; i < words->size(); i++) {
                propertyID p = mapNameToID(*words->getElement(i));
                // endPropertyID stands for a word that names no property; as an index it would
                // write past the flags.
                if (p != endPropertyID) {
                    outState->properties[p] = true;
                }
            }
            freeStringVector(words);
            delete[] content;
        }
    }
    char *signaturePath = joinElementPath(inStateFolder, "propertiesSignature.txt");
    // Checked even when properties.txt is absent: the flags are then all 0 and still need a
    // matching signature file. The flags must be final here, as the steps below depend on them.
    char *expected = computePropertiesSignature(inObjectID, inStateNumber, outState->properties);
    if (!checkSignatureFile(signaturePath, expected)) {
        reportSignatureFailure("badPropertiesSignature", inStateFolder);
    }
    delete[] expected;
    delete[] signaturePath;

    if (!outState->properties[blockSubInfo] && files[stateFileSubInfo] != nullptr) {
        char *content = readElementFile(files[stateFileSubInfo]);
        if (content != nullptr) {
            readDescription(content, &outState->subDescription);
            delete[] content;
        }
    }

    if (files[stateFileFront] != nullptr) {
        if (outState->properties[signedSprite]) {
            int length = 0;
            // The digest covers the raw bytes of the file, not the decoded picture. An unreadable
            // file leaves spriteExpected null and counts as a failed check; the frames are still
            // read below after a failure.
            unsigned char *bytes = (unsigned char *)readElementFile(files[stateFileFront], &length);
            char *spriteExpected = nullptr;
            if (bytes != nullptr) {
                spriteExpected = computeSpriteSignature(inObjectID, inStateNumber, bytes, length);
            }
            char *spritePath = joinElementPath(inStateFolder, "spriteSignature.txt");
            if (spriteExpected == nullptr || !checkSignatureFile(spritePath, spriteExpected)) {
                reportSignatureFailure("badSpriteSignature", inStateFolder);
            }
            delete[] spritePath;
            delete[] spriteExpected;
            delete[](char *) bytes;
        }

        bool halos = outState->properties[darkHaloBehind];
        ElementPictureReceiver *receiver = getElementPictureReceiver();
        auto handTo = [receiver, outState](objectPictureLayer inLayer) {
            return [receiver, outState, inLayer](int inOrientation, Image *inFrame) {
                if (receiver != nullptr) {
                    receiver->objectFrameRead(outState, inLayer, inOrientation, inFrame);
                }
            };
        };
        // readShadeMappedFrames deletes each frame after its callback, so a receiver has to copy
        // what it keeps. The halo is made from the same doubled and shaded frame, right after that
        // frame is handed over.
        outState->numOrientations = readShadeMappedFrames(
            files[stateFileFront], files[stateFileFrontShadeMap], false,
            [&](int inOrientation, Image *inFrame) {
                handTo(objectLayerFront)(inOrientation, inFrame);
                if (halos) {
                    int w = 0, h = 0;
                    std::vector<unsigned char> alpha = imageToHaloAlpha(inFrame, &w, &h);
                    if (receiver != nullptr && !alpha.empty()) {
                        receiver->objectHaloRead(outState, inOrientation, alpha.data(), w, h);
                    }
                }
            });
        outState->haloGenerated = halos && outState->numOrientations > 0;
        if (outState->numOrientations == 0) {
            reportElementProblem(files[stateFileFront], "front picture could not be read");
        }

        bool layersOK = true;
        if (files[stateFileBehind] != nullptr) {
            int count =
                readShadeMappedFrames(files[stateFileBehind], files[stateFileBehindShadeMap], false,
                                      handTo(objectLayerBehind));
            // The frames have already reached the receiver when the count is known, so a mismatch
            // has to be undone with objectLayerDropped. It also stops the under layer from being
            // read.
            if (count != outState->numOrientations) {
                printOrientationMismatch(count, outState->numOrientations, files[stateFileBehind]);
                if (receiver != nullptr) {
                    receiver->objectLayerDropped(outState, objectLayerBehind);
                }
                layersOK = false;
            } else {
                outState->behindSpritePresent = true;
            }
        }
        if (layersOK && files[stateFileUnder] != nullptr) {
            int count = readShadeMappedFrames(files[stateFileUnder], files[stateFileUnderShadeMap],
                                              outState->properties[underLayerShaded],
                                              handTo(objectLayerUnder));
            if (count != outState->numOrientations) {
                printOrientationMismatch(count, outState->numOrientations, files[stateFileUnder]);
                if (receiver != nullptr) {
                    receiver->objectLayerDropped(outState, objectLayerUnder);
                }
            } else {
                outState->underSpritePresent = true;
            }
        }
    }

    for (char *file : files) {
        delete[] file;
    }
}

// Reads one object folder; false when it is skipped.
bool readObject(const char *inFolder, const char *inName, houseObjectRecord *outRecord) {
    // Zeroing gives null pointers and zero counts to the parts that are filled later or not at
    // all. An object without groupWith.txt keeps numGroupWith 0 and null names, which
    // initHouseObjects and freeHouseObjects rely on.
    memset(outRecord, 0, sizeof(*outRecord));

    char *infoPath = joinElementPath(inFolder, "info.txt");
    int id;
    char *description;
    bool infoRead = readInfoFile(infoPath, &id, &description);
    delete[] infoPath;
    if (!infoRead) {
        return false;
    }
    // Has to come before anything is sized by the id: readInfoFile can return INT_MAX, and the id
    // + 1 in initHouseObjects would overflow.
    if (id < 0 || id > maxElementID) {
        std::string problem = "object id " + std::to_string(id) + " is outside 0.." +
                              std::to_string(maxElementID) + "; object skipped";
        reportElementProblem(inFolder, problem.c_str());
        delete[] description;
        return false;
    }
    outRecord->id = id;
    outRecord->name = stringDuplicate(inName);
    outRecord->description = description;

    char *groupPath = joinElementPath(inFolder, "groupWith.txt");
    char *groupContent = readElementFile(groupPath);
    delete[] groupPath;
    if (groupContent != nullptr) {
        SimpleVector<char *> *words = tokenizeString(groupContent);
        delete[] groupContent;
        outRecord->numGroupWith = words->size();
        // The strings change owner here: only the vector is deleted, not its contents as
        // freeStringVector would do. initHouseObjects frees them after resolving the names.
        outRecord->groupWithNames = words->getElementArray();
        delete words;
    }

    // State folders: plain decimal names only.
    std::vector<int> stateNumbers;
    // Starting from 1 gives an object without state folders an empty state 0, so a loaded record
    // has at least that slot to fall back on.
    int numStates = 1;
    SimpleVector<char *> *entries = listElementFolder(inFolder);
    for (int i = 0; i < entries->size(); i++) {
        const char *entry = *entries->getElement(i);
        int number;
        if (!isPlainDecimalName(entry, &number)) {
            continue;
        }
        char *path = joinElementPath(inFolder, entry);
        bool isFolder = elementIsFolder(path);
        delete[] path;
        if (!isFolder) {
            continue;
        }
        // isPlainDecimalName can return INT_MAX, so this test also keeps number + 1 below from
        // overflowing.
        if (number > maxElementStateNumber) {
            std::string problem = "state folder " + std::string(entry) + " is above " +
                                  std::to_string(maxElementStateNumber) + "; skipped";
            char *statePath = joinElementPath(inFolder, entry);
            reportElementProblem(statePath, problem.c_str());
            delete[] statePath;
            continue;
        }
        stateNumbers.push_back(number);
        if (number + 1 > numStates) {
            numStates = number + 1;
        }
    }
    freeStringVector(entries);

    outRecord->numStates = numStates;
    // The parentheses zero the slots, so gaps in the numbering read as no frames, no properties
    // and no text. Folders 0, 2 and 5 give numStates 6, with slots 1, 3 and 4 left empty.
    outRecord->states = new houseObjectState[numStates]();
    for (int s : stateNumbers) {
        char *stateName = autoSprintf("%d", s);
        char *statePath = joinElementPath(inFolder, stateName);
        delete[] stateName;
        readState(id, s, statePath, &outRecord->states[s]);
        delete[] statePath;
        // Collected from each state as stored, including states without frames, whereas
        // isPropertySet reads those as state 0. A property can therefore count as ever set and yet
        // not show up through isPropertySet.
        for (int p = 0; p < endPropertyID; p++) {
            if (outRecord->states[s].properties[p]) {
                outRecord->propertiesEverSet[p] = true;
            }
        }
    }
    return true;
}

// Covers the structure: the slot count, the frame count of each slot and the group names. It needs
// the states read and the group names still held as text, so it runs after readObject and before
// initHouseObjects resolves the names.
void checkObjectSignature(const houseObjectRecord *inRecord, const char *inFolder) {
    std::vector<int> orientations;
    for (int s = 0; s < inRecord->numStates; s++) {
        orientations.push_back(inRecord->states[s].numOrientations);
    }
    char *expected = computeObjectSignature(inRecord->id, inRecord->numStates, orientations.data(),
                                            inRecord->numGroupWith, inRecord->groupWithNames);
    char *signaturePath = joinElementPath(inFolder, "objectSignature.txt");
    if (!checkSignatureFile(signaturePath, expected)) {
        reportSignatureFailure("badObjectSignature", inFolder);
    }
    delete[] signaturePath;
    delete[] expected;
}

}  // namespace

void initHouseObjects() {
    freeHouseObjects();

    forEachElementFolder("houseObjects", [](const char *inFolder, const char *inName) {
        houseObjectRecord record;
        if (readObject(inFolder, inName, &record)) {
            objects.push_back(record);
            if (record.id + 1 > idSpaceSize) {
                idSpaceSize = record.id + 1;
            }
            checkObjectSignature(&record, inFolder);
        }
    });

    idToIndexMap = makeElementIDIndex(objects, idSpaceSize);

    // Names are resolved in a second pass because a group may name an object whose folder is
    // listed later. A name that no object has becomes -1.
    for (int i = 0; i < objects.size(); i++) {
        houseObjectRecord *record = objects.getElement(i);
        record->groupWith = new int[record->numGroupWith > 0 ? record->numGroupWith : 1];
        for (int g = 0; g < record->numGroupWith; g++) {
            record->groupWith[g] = getObjectID(record->groupWithNames[g]);
            delete[] record->groupWithNames[g];
        }
        delete[] record->groupWithNames;
        record->groupWithNames = nullptr;
    }
}

void freeHouseObjects() {
    for (int i = 0; i < objects.size(); i++) {
        houseObjectRecord *record = objects.getElement(i);
        delete[] record->name;
        delete[] record->description;
        for (int s = 0; s < record->numStates; s++) {
            freeState(&record->states[s]);
        }
        delete[] record->states;
        delete[] record->groupWith;
        // Null once initHouseObjects has resolved the names, so they are not freed twice.
        if (record->groupWithNames != nullptr) {
            for (int g = 0; g < record->numGroupWith; g++) {
                delete[] record->groupWithNames[g];
            }
            delete[] record->groupWithNames;
        }
    }
    objects.deleteAll();
    delete[] idToIndexMap;
    idToIndexMap = nullptr;
    idSpaceSize = 0;
}

int getNumHouseObjectRecords() { return objects.size(); }

const houseObjectRecord *getHouseObjectRecordAt(int inIndex) {
    if (inIndex < 0 || inIndex >= objects.size()) {
        return nullptr;
    }
    return objects.getElement(inIndex);
}

bool isObjectIDKnown(int inObjectID) { return findRecord(inObjectID) != nullptr; }

// The caller frees the array, which has one entry even for an empty table. An id shared by two
// records is listed twice.
int *getFullObjectIDList(int *outNumIDs) {
    *outNumIDs = objects.size();
    int *ids = new int[objects.size() > 0 ? objects.size() : 1];
    for (int i = 0; i < objects.size(); i++) {
        ids[i] = objects.getElement(i)->id;
    }
    return ids;
}

int getObjectID(const char *inName) {
    if (inName == nullptr) {
        return -1;
    }
    for (int i = 0; i < objects.size(); i++) {
        if (strcmp(objects.getElement(i)->name, inName) == 0) {
            return objects.getElement(i)->id;
        }
    }
    return -1;
}

const char *getObjectName(int inObjectID) {
    const houseObjectRecord *record = findRecord(inObjectID);
    return record != nullptr ? record->name : "";
}

int getNumObjectStates(int inObjectID) {
    const houseObjectRecord *record = findRecord(inObjectID);
    return record != nullptr ? record->numStates : 0;
}

const houseObjectState *getObjectState(int inObjectID, int inState) {
    return effectiveState(findRecord(inObjectID), inState);
}

// The state's own text wins over the object's. A state without frames reads as state 0, so its own
// text is not the one returned.
const char *getObjectDescription(int inObjectID, int inState) {
    const houseObjectRecord *record = findRecord(inObjectID);
    if (record == nullptr) {
        return "";
    }
    const houseObjectState *state = effectiveState(record, inState);
    return state->subDescription != nullptr ? state->subDescription : record->description;
}

// The caller frees the result. Only descriptions with wifeOwns pass through formatText; others are
// copied as they stand, percent signs included. With the name Maria, "%s chair" becomes "Maria's
// chair"; a null name gives "'s chair".
char *getObjectDescription(int inObjectID, int inState, const char *inWifeName) {
    const char *description = getObjectDescription(inObjectID, inState);
    if (!isPropertySet(inObjectID, inState, wifeOwns)) {
        return stringDuplicate(description);
    }
    // makePossessive frees the string it gets, so it is given a copy and not the caller's name.
    char *possessive = makePossessive(stringDuplicate(inWifeName != nullptr ? inWifeName : ""));
    char *filled = formatText(description, {possessive});
    delete[] possessive;
    return filled;
}

// Gives 0 also when the state has no frames, so a result of 0 does not prove that there is a frame
// to draw.
int getEffectiveOrientation(const houseObjectState *inState, int inOrientation) {
    if (inOrientation < 0 || inOrientation >= inState->numOrientations) {
        return 0;
    }
    return inOrientation;
}

int getNumOrientations(int inObjectID, int inState) {
    return getObjectState(inObjectID, inState)->numOrientations;
}

bool isBehindSpritePresent(int inObjectID, int inState) {
    return getObjectState(inObjectID, inState)->behindSpritePresent;
}

bool isUnderSpritePresent(int inObjectID, int inState) {
    return getObjectState(inObjectID, inState)->underSpritePresent;
}

bool isPropertySet(int inObjectID, int inState, propertyID inProperty) {
    if (inProperty < 0 || inProperty >= endPropertyID) {
        return false;
    }
    return getObjectState(inObjectID, inState)->properties[inProperty];
}

bool isPropertyEverSet(int inObjectID, propertyID inProperty) {
    if (inProperty < 0 || inProperty >= endPropertyID) {
        return false;
    }
    const houseObjectRecord *record = findRecord(inObjectID);
    return record != nullptr && record->propertiesEverSet[inProperty];
}

// Works in one direction, searching the first object's list: if 5 lists 9, isInGroup(5, 9) is
// true, but isInGroup(9, 5) needs 9 to list 5. Equal ids count as a group even when no object has
// them.
bool isInGroup(int inObjectID, int inOtherObjectID) {
    if (inObjectID == inOtherObjectID) {
        return true;
    }
    const houseObjectRecord *record = findRecord(inObjectID);
    if (record == nullptr) {
        return false;
    }
    for (int g = 0; g < record->numGroupWith; g++) {
        // An unresolved name (-1) groups with nothing.
        if (record->groupWith[g] == inOtherObjectID && inOtherObjectID >= 0) {
            return true;
        }
    }
    return false;
}

// Picture names are matched by part, so the order decides. The name chair_behind_shadeMap.tga also
// contains _shadeMap.tga and .tga; testing those first would take it for the front shade map or
// the front picture. Specific parts must stay above general ones.
stateFileKind classifyStateFile(const char *inFileName) {
    if (strstr(inFileName, "_behind.tga") != nullptr) {
        return stateFileBehind;
    }
    if (strstr(inFileName, "_behind_shadeMap.tga") != nullptr) {
        return stateFileBehindShadeMap;
    }
    if (strstr(inFileName, "_under.tga") != nullptr) {
        return stateFileUnder;
    }
    if (strstr(inFileName, "_under_shadeMap.tga") != nullptr) {
        return stateFileUnderShadeMap;
    }
    if (strstr(inFileName, "_shadeMap.tga") != nullptr) {
        return stateFileFrontShadeMap;
    }
    if (strstr(inFileName, ".tga") != nullptr) {
        return stateFileFront;
    }
    if (strcmp(inFileName, "properties.txt") == 0) {
        return stateFileProperties;
    }
    if (strcmp(inFileName, "propertiesSignature.txt") == 0) {
        return stateFilePropertiesSignature;
    }
    if (strcmp(inFileName, "spriteSignature.txt") == 0) {
        return stateFileSpriteSignature;
    }
    if (strcmp(inFileName, "subInfo.txt") == 0) {
        return stateFileSubInfo;
    }
    return stateFileOther;
}

// One character for each property, in id order. The string goes into the properties signature, so
// adding or reordering properties changes the digest and existing signature files stop matching.
char *getPropertyFlagString(const bool inProperties[endPropertyID]) {
    char *flags = new char[endPropertyID + 1];
    for (int p = 0; p < endPropertyID; p++) {
        flags[p] = inProperties[p] ? '1' : '0';
    }
    flags[endPropertyID] = '\0';
    return flags;
}

// The spaces, including the last one, are part of what is hashed. Id 12 with two slots of 4 and 0
// frames and the group name chair gives "12 2 1 0 4 1 0 chair ": id, slot count, group count, then
// slot and frames twice, then the name.
char *computeObjectSignature(int inID, int inNumSlots, const int *inOrientations,
                             int inNumGroupWith, char **inGroupWithNames) {
    std::string text = std::to_string(inID) + " " + std::to_string(inNumSlots) + " " +
                       std::to_string(inNumGroupWith) + " ";
    for (int s = 0; s < inNumSlots; s++) {
        text += std::to_string(s) + " " + std::to_string(inOrientations[s]) + " ";
    }
    for (int g = 0; g < inNumGroupWith; g++) {
        text += inGroupWithNames[g];
        text += " ";
    }
    return computeTextDigest(text.c_str());
}

// Joins id, state, flags and key with single spaces. As id and state are part of the text, a
// signature file copied from another object or state does not match.
char *computePropertiesSignature(int inID, int inState, const bool inProperties[endPropertyID]) {
    char *flags = getPropertyFlagString(inProperties);
    std::string text = std::to_string(inID) + " " + std::to_string(inState) + " " + flags + " " +
                       getElementSignatureKey();
    delete[] flags;
    return computeTextDigest(text.c_str());
}

// Hashes twice: first the file's bytes, then a text made of id, state, that digest and the key.
// Returns null when the first digest is null, which readState treats as a failed check.
char *computeSpriteSignature(int inID, int inState, const unsigned char *inSpriteFileBytes,
                             int inLength) {
    char *fileDigest = computeSHA1Digest(inSpriteFileBytes, inLength);
    if (fileDigest == nullptr) {
        return nullptr;
    }
    std::string text = std::to_string(inID) + " " + std::to_string(inState) + " " + fileDigest +
                       " " + getElementSignatureKey();
    delete[] fileDigest;
    return computeTextDigest(text.c_str());
}

// Each pixel becomes a 2 by 2 block through integer halving: target column 5, row 3 reads source
// column 2, row 1. The result is a new image, and both images are the caller's to free.
Image *doubleImage(Image *inImage) {
    int w = inImage->getWidth();
    int h = inImage->getHeight();
    int channels = inImage->getNumChannels();
    Image *doubled = new Image(w * 2, h * 2, channels, false);
    for (int c = 0; c < channels; c++) {
        double *from = inImage->getChannel(c);
        double *to = doubled->getChannel(c);
        for (int y = 0; y < h * 2; y++) {
            for (int x = 0; x < w * 2; x++) {
                to[y * w * 2 + x] = from[(y / 2) * w + x / 2];
            }
        }
    }
    return doubled;
}

// A pure red map pixel starts a shadow that climbs its column; the pixel n rows above it is
// multiplied by shadeDark + n * shadeStep, at most 1. Yellow ends the climb, while green leaves a
// pixel unshaded but still counts as a row. Both the picture and the map are changed. On a size
// mismatch the picture stays as it was, and readShadeMappedFrames goes on with it unshaded.
bool applyShadeMap(Image *inImage, Image *inShadeMap, const char *inShadeMapPath) {
    int w = inImage->getWidth();
    int h = inImage->getHeight();
    if (w != inShadeMap->getWidth() || h != inShadeMap->getHeight() ||
        inShadeMap->getNumChannels() < 3 || inImage->getNumChannels() < 3) {
        printf("Failed to apply shade map, dimension mismatch\n");
        reportElementProblem(inShadeMapPath != nullptr ? inShadeMapPath : "",
                             "shade map size differs from its picture's");
        return false;
    }
    if (w == 0 || h == 0) {
        return true;
    }
    // The bottom-left pixel gives the transparent colour. It matches itself and so is not
    // darkened, which keeps the comparison steady through all columns.
    int transparentIndex = w * (h - 1);

    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) {
            if (!isColor(inShadeMap, y * w + x, 1, 0, 0)) {
                continue;
            }
            // The map comes in doubled, so one mark covers two rows. If rows 6 and 7 are red,
            // handling row 7 first blackens row 6, and the column is shaded once rather than
            // twice. This depends on going from the bottom up.
            if (y > 0) {
                int above = (y - 1) * w + x;
                for (int c = 0; c < 3; c++) {
                    inShadeMap->getChannel(c)[above] = 0;
                }
            }
            double level = shadeDark;
            for (int row = y; row >= 0; row--) {
                int index = row * w + x;
                if (isColor(inShadeMap, index, 1, 1, 0)) {
                    break;
                }
                if (!sameColor(inImage, index, inImage, transparentIndex) &&
                    !isColor(inShadeMap, index, 0, 1, 0)) {
                    for (int c = 0; c < 3; c++) {
                        inImage->getChannel(c)[index] *= level;
                    }
                }
                level += shadeStep;
                if (level > 1.0) {
                    level = 1.0;
                }
            }
        }
    }
    return true;
}

// The canvas is twice the frame's size with the frame in the middle, and pixels that are not
// transparent start at 255. One blur and a threshold widen this shape, then five more blurs soften
// it. An empty image gives an empty vector and sizes of 0, which readState takes as no halo.
std::vector<unsigned char> imageToHaloAlpha(Image *inImage, int *outWidth, int *outHeight) {
    int w = inImage->getWidth();
    int h = inImage->getHeight();
    *outWidth = 0;
    *outHeight = 0;
    if (w <= 0 || h <= 0) {
        return std::vector<unsigned char>();
    }
    Image *withAlpha = inImage->generateAlphaChannel();
    double *alpha = withAlpha->getChannel(3);

    int canvasW = w * 2;
    int canvasH = h * 2;
    std::vector<unsigned char> canvas((size_t)canvasW * (size_t)canvasH, 0);
    int offsetX = w / 2;
    int offsetY = h / 2;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            if (alpha[y * w + x] > 0) {
                canvas[(size_t)(y + offsetY) * canvasW + (x + offsetX)] = 255;
            }
        }
    }
    delete withAlpha;

    // Pixels strictly inside the widened box around the image, kept off the
    // canvas border so the blur never reads outside it.
    std::vector<int> touched;
    // For a 64 pixel frame the canvas is 128 wide, the image covers columns 32 to 95 and the box
    // 26 to 102. For a 4 pixel frame the box would be -4 to 12 and is cut to 1 to 6.
    int minX = w / 2 - 7 + 1;
    int maxX = w + w / 2 + 7 - 1;
    int minY = h / 2 - 7 + 1;
    int maxY = h + h / 2 + 7 - 1;
    if (minX < 1) minX = 1;
    if (minY < 1) minY = 1;
    if (maxX > canvasW - 2) maxX = canvasW - 2;
    if (maxY > canvasH - 2) maxY = canvasH - 2;
    for (int y = minY; y <= maxY; y++) {
        for (int x = minX; x <= maxX; x++) {
            touched.push_back(y * canvasW + x);
        }
    }

    FastBoxBlurFilter blur;
    blur.applySubRegion(canvas.data(), touched.data(), (int)touched.size(), canvasW, canvasH);
    for (unsigned char &value : canvas) {
        if (value != 0) {
            value = 255;
        }
    }
    for (int i = 0; i < 5; i++) {
        blur.applySubRegion(canvas.data(), touched.data(), (int)touched.size(), canvasW, canvasH);
    }
    *outWidth = canvasW;
    *outHeight = canvasH;
    return canvas;
}

// The picture is a column of square frames, with orientation 0 at row 0. A 32 by 128 file doubles
// to 64 by 256 and gives 4 frames; 32 by 100 gives 3, and the rows left over are ignored. The
// result is 0 for an unreadable file or a picture wider than it is high.
int readShadeMappedFrames(
    const char *inTgaPath, const char *inShadeMapTgaPath, bool inForceUnderShading,
    const std::function<void(int inOrientation, Image *inFrame)> &inEachFrame) {
    Image *source = readTGAFileBase(inTgaPath);
    if (source == nullptr) {
        return 0;
    }
    Image *image = doubleImage(source);
    delete source;

    if (inShadeMapTgaPath != nullptr) {
        Image *shadeSource = readTGAFileBase(inShadeMapTgaPath);
        if (shadeSource != nullptr) {
            Image *shadeMap = doubleImage(shadeSource);
            delete shadeSource;
            // Shading is done on the whole doubled strip before it is cut into frames. The map is
            // a temporary copy, as applyShadeMap writes to it.
            applyShadeMap(image, shadeMap, inShadeMapTgaPath);
            delete shadeMap;
        }
    } else if (inForceUnderShading) {
        // Reached only when no shade map path was given; a map that is named but cannot be read
        // leaves the picture unshaded.
        darkenUniformly(image, shadeDark);
    }

    int w = image->getWidth();
    int h = image->getHeight();
    int count = w > 0 ? h / w : 0;
    if (count > maxObjectOrientations) {
        count = maxObjectOrientations;
    }
    for (int o = 0; o < count; o++) {
        Image *frame = image->getSubImage(0, o * w, w, w);
        inEachFrame(o, frame);
        delete frame;
    }
    delete image;
    return count;
}
