/*
 * Loads the tool folders into one table and answers questions about tools by id, name or load
 * order. initTools reads the folders one after another with readTool, appends the accepted records
 * to tools, and finally builds idToIndexMap, which turns an id into an index of that table.
 * Lookups by id go through getToolInRange and findTool; the text and reach getters fall back to
 * emptyTool, so they need no null check. Pointers into the table end with the next initTools or
 * freeTools.
 */
#include "elements/tools.h"

#include <string.h>

#include <string>

#include "elements/elementPictures.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "ostrakit/util/stringUtils.h"

namespace {

// The table owns the three strings of its records: push_back copies the pointers out of the local
// record in initTools, and freeTools frees them.
SimpleVector<toolRecord> tools;
// Largest loaded id plus one. At 0 getToolInRange answers false before it looks at the null map.
int idSpaceSize = 0;
int *idToIndexMap = nullptr;

// Also used on half-read records: readTool zeroes the record first, and delete[] of a null pointer
// does nothing.
void freeRecord(toolRecord *inRecord) {
    delete[] inRecord->name;
    delete[] inRecord->description;
    delete[] inRecord->descriptionPlural;
    inRecord->name = nullptr;
    inRecord->description = nullptr;
    inRecord->descriptionPlural = nullptr;
    inRecord->hasPicture = false;
}

// Reads one tool folder; false when the tool is skipped.
bool readTool(const char *inFolder, const char *inName, toolRecord *outRecord) {
    memset(outRecord, 0, sizeof(*outRecord));
    // Stays 1 when reach.txt is missing or does not start with a number.
    outRecord->reach = 1;

    char *infoPath = joinElementPath(inFolder, "info.txt");
    bool complete = readInfoFile(infoPath, &outRecord->id, &outRecord->description);
    delete[] infoPath;
    if (!complete) {
        return false;
    }
    // The limit also bounds idSpaceSize, and with it the size of the index map.
    if (outRecord->id < 0 || outRecord->id > maxElementID) {
        std::string problem = "tool id " + std::to_string(outRecord->id) + " is outside 0.." +
                              std::to_string(maxElementID) + "; tool skipped";
        reportElementProblem(inFolder, problem.c_str());
        freeRecord(outRecord);
        return false;
    }
    outRecord->name = stringDuplicate(inName);

    char *pluralPath = joinElementPath(inFolder, "plural.txt");
    complete = readPluralFile(pluralPath, &outRecord->descriptionPlural);
    delete[] pluralPath;
    if (!complete) {
        freeRecord(outRecord);
        return false;
    }

    char *reachPath = joinElementPath(inFolder, "reach.txt");
    char *reachContent = readElementFile(reachPath);
    delete[] reachPath;
    if (reachContent != nullptr) {
        int reach;
        if (sscanf(reachContent, "%d", &reach) == 1) {
            outRecord->reach = reach;
        }
        delete[] reachContent;
    }

    // Computed after reach.txt is read, since the digest covers the reach. A mismatch is reported,
    // but the tool goes on loading.
    char *expected = computeReachSignature(*outRecord);
    char *signaturePath = joinElementPath(inFolder, "reachSignature.txt");
    if (!checkSignatureFile(signaturePath, expected)) {
        reportSignatureFailure("badReachSignature", inFolder);
    }
    delete[] signaturePath;
    delete[] expected;

    char *picture = nullptr;
    char *shadeMap = nullptr;
    SimpleVector<char *> *names = listElementFolder(inFolder);
    for (int i = 0; i < names->size(); i++) {
        const char *name = *names->getElement(i);
        // Tested before ".tga", because a shade map name contains that text too and would be taken
        // for the picture. If several names match, the last one listed wins and the earlier path
        // is freed.
        if (strstr(name, "_shadeMap.tga") != nullptr) {
            delete[] shadeMap;
            shadeMap = joinElementPath(inFolder, name);
        } else if (strstr(name, ".tga") != nullptr) {
            delete[] picture;
            picture = joinElementPath(inFolder, name);
        }
    }
    freeStringVector(names);

    if (picture != nullptr) {
        // Accepted from here on: it takes the next index.
        const int index = tools.size();
        // The receiver gets frame 0 alone, under the index the record will have once initTools
        // appends it. It is called before the table holds the record.
        int count = readShadeMappedFrames(picture, shadeMap, false, [index](int inO, Image *inF) {
            ElementPictureReceiver *receiver = getElementPictureReceiver();
            if (inO == 0 && receiver != nullptr) {
                receiver->toolPictureRead(index, inF);
            }
        });
        if (count > 0) {
            outRecord->hasPicture = true;
        } else {
            reportElementProblem(picture, "tool picture could not be read; tool skipped");
        }
    } else {
        reportElementProblem(inFolder, "no tool picture; tool skipped");
    }
    delete[] picture;
    delete[] shadeMap;

    if (!outRecord->hasPicture) {
        freeRecord(outRecord);
        return false;
    }
    return true;
}

const toolRecord *findTool(int inToolID) {
    if (!getToolInRange(inToolID)) {
        return nullptr;
    }
    return tools.getElement(idToIndexMap[inToolID]);
}

// The casts are there because the fields are plain char pointers; these texts must not be written
// to or freed. The record is not in the table, so freeTools does not reach it.
const toolRecord emptyTool = {
    -1, const_cast<char *>(""), const_cast<char *>(""), const_cast<char *>(""), false, 1};

const toolRecord &toolOrEmpty(int inToolID) {
    const toolRecord *record = findTool(inToolID);
    return record != nullptr ? *record : emptyTool;
}

}  // namespace

void initTools() {
    freeTools();

    forEachElementFolder("tools", [](const char *inFolder, const char *inName) {
        toolRecord record;
        if (readTool(inFolder, inName, &record)) {
            tools.push_back(record);
            // Id 7 needs 8 entries, 0 to 7.
            if (record.id + 1 > idSpaceSize) {
                idSpaceSize = record.id + 1;
            }
        }
    });

    // Built last, when the table and idSpaceSize are final; lookups by id work from here on.
    idToIndexMap = makeElementIDIndex(tools, idSpaceSize);
}

void freeTools() {
    for (int i = 0; i < tools.size(); i++) {
        freeRecord(tools.getElement(i));
    }
    tools.deleteAll();
    if (ElementPictureReceiver *receiver = getElementPictureReceiver()) {
        receiver->toolsFreed();
    }
    delete[] idToIndexMap;
    idToIndexMap = nullptr;
    idSpaceSize = 0;
}

int getNumToolRecords() { return tools.size(); }

// The index is passed on unchecked; it must be from 0 to getNumToolRecords() - 1.
const toolRecord *getToolRecordAt(int inIndex) { return tools.getElement(inIndex); }

bool getToolInRange(int inToolID) {
    return inToolID >= 0 && inToolID < idSpaceSize && idToIndexMap[inToolID] >= 0;
}

const toolRecord *getToolRecord(int inToolID) { return findTool(inToolID); }

int getToolRecordIndex(int inToolID) {
    return getToolInRange(inToolID) ? idToIndexMap[inToolID] : -1;
}

int getToolReach(int inToolID) { return toolOrEmpty(inToolID).reach; }

const char *getToolName(int inToolID) { return toolOrEmpty(inToolID).name; }

const char *getToolDescription(int inToolID) { return toolOrEmpty(inToolID).description; }

const char *getToolDescriptionPlural(int inToolID) {
    return toolOrEmpty(inToolID).descriptionPlural;
}

int getToolID(const char *inName) {
    if (inName == nullptr) {
        return -1;
    }
    for (int i = 0; i < tools.size(); i++) {
        if (strcmp(tools.getElement(i)->name, inName) == 0) {
            return tools.getElement(i)->id;
        }
    }
    return -1;
}

int *getFullToolIDList(int *outNumIDs) {
    *outNumIDs = tools.size();
    // With no tools the array still has one element, which is not set; go by outNumIDs. The caller
    // frees the array with delete[].
    int *ids = new int[tools.size() > 0 ? tools.size() : 1];
    for (int i = 0; i < tools.size(); i++) {
        ids[i] = tools.getElement(i)->id;
    }
    return ids;
}

// The copy shares its strings with the original, but just the id and reach are read: id 5 with
// reach 2 hashes "5 2 " followed by the key.
char *computeReachSignature(toolRecord inRecord) {
    std::string text = std::to_string(inRecord.id) + " " + std::to_string(inRecord.reach) + " " +
                       getElementSignatureKey();
    return computeTextDigest(text.c_str());
}
