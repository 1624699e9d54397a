// check: loads the data with the game's loaders and looks for every problem
// that would make it load wrongly, or load but play wrongly.
#include <stdio.h>
#include <string.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "elements/formatText.h"
#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "toolSupport.h"

namespace {

// Collects what the check functions below report, through the pointer each of them receives. Every
// entry has the form "path: text", the shape runCheck splits the loader's own lines into before
// adding them here.
class Checker {
  public:
    void problem(const std::string &inPath, const std::string &inText) {
        std::string line = inPath + ": " + inText;
        // The set decides whether a line is new and the vector keeps the order of discovery. When
        // a check finds what the loader already reported with the same path and words, the line is
        // printed and counted once.
        if (mSeen.insert(line).second) {
            mLines.push_back(line);
        }
    }
    // The reference points into this object, so it is valid while the Checker lives. runCheck
    // reads it after the last check has run.
    const std::vector<std::string> &lines() const { return mLines; }

  private:
    std::set<std::string> mSeen;
    std::vector<std::string> mLines;
};

// The array from getTextPlaceholders belongs to the caller, so it is copied into a string and then
// released with delete[].
std::string kindsOf(const char *inText) {
    char *kinds = getTextPlaceholders(inText);
    std::string out = kinds;
    delete[] kinds;
    return out;
}

// The raw quoted text of an info-style file, without the length limit.
bool rawQuotedText(const std::string &inContent, std::string *outText) {
    size_t open = inContent.find('"');
    // Returns false only when there is no opening quote. An empty pair of quotes still returns
    // true, with an empty text.
    if (open == std::string::npos) {
        return false;
    }
    // For the content 5 "ab" the quotes stand at 2 and 5, so the length is 5 - 2 - 1 = 2. Without
    // a closing quote everything up to the end of the content is taken.
    size_t close = inContent.find('"', open + 1);
    *outText = inContent.substr(open + 1,
                                close == std::string::npos ? std::string::npos : close - open - 1);
    return true;
}

// info.txt: present, an id first, a description of 1..999 characters.
bool checkInfoFile(Checker *c, const std::string &inFolder, int *outID) {
    std::string path = joinPath(inFolder, "info.txt");
    std::string content;
    // The file is read here first so that a missing file and a malformed one get different
    // messages. The content is also needed for the length test below.
    if (!readWholeFile(path, &content)) {
        c->problem(path, "missing info.txt; the element is not loaded");
        // After false the callers skip the whole folder, because their other checks need the id.
        return false;
    }
    char *description = nullptr;
    if (!readInfoFile(path.c_str(), outID, &description)) {
        c->problem(path, "needs an id followed by a description in double quotes");
        return false;
    }
    delete[] description;
    std::string raw;
    // An overlong description is reported but the function still returns true, since the id is
    // usable and the rest of the folder can be checked.
    if (rawQuotedText(content, &raw) && raw.size() > maxDescriptionLength) {
        c->problem(path, "description longer than 999 characters");
    }
    return true;
}

// Used for objects and tools, whose ids can both be named as rule triggers. Paintings get only the
// 0..1000000 test, which checkGallery does itself.
void checkIdRange(Checker *c, const std::string &inPath, int inID) {
    if (inID < 0 || inID > maxElementID) {
        c->problem(inPath, "id " + std::to_string(inID) + " outside 0..1000000");
    }
    // The range is half open: trigger_player is reserved, trigger_END is not. For example 10008 is
    // reported and 10009 passes.
    if (inID >= trigger_player && inID < trigger_END) {
        c->problem(inPath, "id " + std::to_string(inID) +
                               " lies in 10000..10008, reserved for built-in triggers");
    }
}

// Fills outInfo in either case and reports only an unreadable picture. Callers must test
// outInfo->readable before they rely on the sizes.
void checkPicture(Checker *c, const std::string &inPath, const char *inRole, TGAInfo *outInfo) {
    *outInfo = readTGAInfo(inPath);
    if (!outInfo->readable) {
        c->problem(inPath, std::string(inRole) + ": " + outInfo->problem);
    }
}

// Frames of a strip as the loader counts them.
int frameCount(const TGAInfo &inInfo) {
    // An unreadable picture counts as 0 frames, and the zero width test keeps the division below
    // valid.
    if (!inInfo.readable || inInfo.width == 0) {
        return 0;
    }
    // Integer division drops a partial frame: 16 x 64 gives 4, 16 x 40 gives 2, and 16 x 8 gives
    // 0. The result is then limited to maxObjectOrientations.
    int frames = inInfo.height / inInfo.width;
    return frames > maxObjectOrientations ? maxObjectOrientations : frames;
}

// Sorts the folder's files by kind first, then checks the texts, then the front picture, and last
// the other layers against the front. The property test uses the loaded elements, so this must run
// before freeElements.
void checkStateFolder(Checker *c, const std::string &inStateFolder, int inID, int inState) {
    std::map<stateFileKind, std::string> files;
    for (const std::string &name : listFolder(inStateFolder)) {
        stateFileKind kind = classifyStateFile(name.c_str());
        if (kind != stateFileOther) {
            // One path is kept per kind. If two files classify as the same kind, the one listed
            // later replaces the earlier one.
            files[kind] = joinPath(inStateFolder, name);
        }
    }

    std::string propertiesPath = joinPath(inStateFolder, "properties.txt");
    std::string content;
    // properties.txt is optional, so a missing file is no problem here. Its signature file is
    // required in either case.
    if (readWholeFile(propertiesPath, &content)) {
        std::istringstream words(content);
        std::string word;
        while (words >> word) {
            // endPropertyID is the answer for a word that names no property. Words are split at
            // white space, so one line may hold several.
            if (mapNameToID(word.c_str()) == endPropertyID) {
                c->problem(propertiesPath, "unknown property word '" + word + "'");
            }
        }
    }
    if (!fileExists(joinPath(inStateFolder, "propertiesSignature.txt"))) {
        c->problem(joinPath(inStateFolder, "propertiesSignature.txt"), "missing signature file");
    }

    // The map is asked with count before any use of [], because [] would insert an empty path for
    // a kind the folder does not have.
    if (files.count(stateFileSubInfo) != 0) {
        std::string sub;
        char *text = nullptr;
        // The text stays null when reading fails at the first step, and delete[] on null does
        // nothing, so one release below serves both outcomes.
        if (!readWholeFile(files[stateFileSubInfo], &sub) || !readDescription(sub.c_str(), &text)) {
            c->problem(files[stateFileSubInfo], "needs a description in double quotes");
        }
        delete[] text;
    }

    if (files.count(stateFileFront) == 0) {
        c->problem(inStateFolder, "no front picture; the state falls back to state 0");
        // Nothing below can be judged without a front picture, since the other layers are compared
        // with its orientations.
        return;
    }
    TGAInfo front;
    checkPicture(c, files[stateFileFront], "front picture", &front);
    if (front.readable) {
        int frames = front.height / front.width;
        // A 16 x 40 picture leaves 40 % 16 = 8 rows over and is reported here, although its 2
        // whole frames pass the orientation test below.
        if (front.height % front.width != 0) {
            c->problem(files[stateFileFront], "height " + std::to_string(front.height) +
                                                  " is not a whole number of " +
                                                  std::to_string(front.width) + "-pixel frames");
        }
        if (front.width != 16) {
            c->problem(files[stateFileFront], "frames are " + std::to_string(front.width) +
                                                  " pixels wide; a tile is drawn from 16");
        }
        // This count is not limited as in frameCount, so a strip that is too tall shows its real
        // number: 16 x 48 is reported with 3 orientations, 16 x 512 with 32.
        if (frames != 1 && frames != 2 && frames != 4 && frames != 16) {
            c->problem(files[stateFileFront],
                       std::to_string(frames) + " orientations; use 1, 2, 4 or 16");
        }
    }
    // The signature is demanded only of states whose loaded properties include signedSprite,
    // unlike the properties signature above, which every state folder needs.
    if (isPropertySet(inID, inState, signedSprite) &&
        !fileExists(joinPath(inStateFolder, "spriteSignature.txt"))) {
        c->problem(joinPath(inStateFolder, "spriteSignature.txt"),
                   "missing signature file of a signedSprite state");
    }

    // Each picture is paired with its shade map, so one loop applies the same size rule to all
    // three layers.
    const std::pair<stateFileKind, stateFileKind> layers[] = {
        {stateFileFront, stateFileFrontShadeMap},
        {stateFileBehind, stateFileBehindShadeMap},
        {stateFileUnder, stateFileUnderShadeMap}};
    for (const auto &layer : layers) {
        if (files.count(layer.first) == 0) {
            // The behind and under layers are optional. Their absence matters only when a shade
            // map was supplied for them.
            if (files.count(layer.second) != 0) {
                c->problem(files[layer.second], "shade map without its picture");
            }
            continue;
        }
        TGAInfo picture;
        if (layer.first == stateFileFront) {
            // The front was already read and reported on above, so its result is reused instead of
            // being checked again.
            picture = front;
        } else {
            checkPicture(c, files[layer.first], "layer picture", &picture);
            // Both counts come from frameCount, with the same limit and rounding. A behind layer
            // of 16 x 32 next to a front of 16 x 64 is reported as 2 against 4.
            if (picture.readable && frameCount(picture) != frameCount(front)) {
                c->problem(files[layer.first], "orientations (" +
                                                   std::to_string(frameCount(picture)) +
                                                   ") don't match the front picture's (" +
                                                   std::to_string(frameCount(front)) + ")");
            }
        }
        if (files.count(layer.second) != 0) {
            TGAInfo map;
            checkPicture(c, files[layer.second], "shade map", &map);
            // Sizes are compared only when both pictures could be read. An unreadable one has
            // already been reported by checkPicture.
            if (map.readable && picture.readable &&
                (map.width != picture.width || map.height != picture.height)) {
                c->problem(files[layer.second], "shade map size differs from its picture's");
            }
        }
    }
}

// Descriptions whose "%s" is filled must have exactly one; every other
// description is shown as written and must hold no conversion.
void checkDescriptionPlaceholders(Checker *c, const std::string &inFolder, int inID, int inState,
                                  bool inSubInfo) {
    const char *text = getObjectDescription(inID, inState);
    // These four properties mark the states whose description gets a name filled in. One of them
    // is enough to demand the %s.
    bool filled = isPropertySet(inID, inState, wife) || isPropertySet(inID, inState, son) ||
                  isPropertySet(inID, inState, daughter) || isPropertySet(inID, inState, wifeOwns);
    // Only "%s" and "%d" count: a stray "%" is shown as it is.
    std::string kinds;
    // After the '?' entries are dropped, a description with a single %s leaves exactly "s".
    // Anything else, such as an empty result or "sd", fails the test for filled descriptions.
    for (char kind : kindsOf(text)) {
        if (kind != '?') {
            kinds += kind;
        }
    }
    // Only the path in the message depends on inSubInfo. The text itself comes from
    // getObjectDescription, so the flag has to agree with the description that function returns.
    std::string where = inSubInfo
                            ? joinPath(joinPath(inFolder, std::to_string(inState)), "subInfo.txt")
                            : joinPath(inFolder, "info.txt");
    if (filled && kinds != "s") {
        c->problem(where, "a family or wifeOwns description needs exactly one %s");
    } else if (!filled && !kinds.empty()) {
        c->problem(where, "description holds a placeholder that nothing fills");
    }
}

// True when the loaded object with this id came from this folder (a
// duplicate id leaves the others out of the lookups).
bool getObjectRecordIsThis(int inID, const std::string &inName) {
    // Names are compared because a folder's name is its object's name, while the id may be shared
    // by several folders.
    return inName == getObjectName(inID);
}

// Checks each object folder and fills ids with the first folder seen for every id. checkTools
// needs that map afterwards, so the objects must be checked first.
void checkObjects(Checker *c, const std::string &inElements, std::map<int, std::string> *ids) {
    std::string folder = joinPath(inElements, "houseObjects");
    if (!isFolder(folder)) {
        c->problem(folder, "missing houseObjects folder");
        return;
    }
    for (const std::string &name : listFolder(folder)) {
        std::string objectFolder = joinPath(folder, name);
        // Loose files beside the object folders are ignored, not reported. The tool and gallery
        // checks do the same.
        if (!isFolder(objectFolder)) {
            continue;
        }
        int id;
        if (!checkInfoFile(c, objectFolder, &id)) {
            continue;
        }
        checkIdRange(c, objectFolder, id);
        // The first folder keeps the id in the map, and each later one is reported against it.
        // With three folders sharing an id there are two reports, both naming the first.
        auto other = ids->find(id);
        if (other != ids->end()) {
            c->problem(objectFolder, "id " + std::to_string(id) + " also used by " + other->second);
        } else {
            (*ids)[id] = objectFolder;
        }
        if (!fileExists(joinPath(objectFolder, "objectSignature.txt"))) {
            c->problem(joinPath(objectFolder, "objectSignature.txt"), "missing signature file");
        }

        std::string groups;
        // groupWith.txt is optional. When present, every word in it must be the name of a known
        // object.
        if (readWholeFile(joinPath(objectFolder, "groupWith.txt"), &groups)) {
            std::istringstream words(groups);
            std::string word;
            while (words >> word) {
                if (getObjectID(word.c_str()) == -1) {
                    c->problem(joinPath(objectFolder, "groupWith.txt"),
                               "unknown object name '" + word + "'");
                }
            }
        }

        bool hasState0 = false;
        for (const std::string &entry : listFolder(objectFolder)) {
            std::string entryPath = joinPath(objectFolder, entry);
            // Files such as info.txt lie beside the state folders, so only folders are taken as
            // states.
            if (!isFolder(entryPath)) {
                continue;
            }
            int number;
            // Any other folder name is reported and then skipped, because the checks below need a
            // state number.
            if (!isPlainDecimalName(entry.c_str(), &number)) {
                c->problem(entryPath, "folder name is not a plain decimal state number");
                continue;
            }
            if (number > maxElementStateNumber) {
                continue;  // the loader reports it
            }
            // Set before the state's contents are checked, so a folder 0 with faulty files is
            // reported for those files and not as missing.
            hasState0 = hasState0 || number == 0;
            checkStateFolder(c, entryPath, id, number);
            // The description checks read the loaded record, so they run only for the folder that
            // record came from. Otherwise a duplicate would be blamed for another folder's text.
            if (getObjectRecordIsThis(id, name)) {
                // The state's own text is in use when one was loaded and blockSubInfo is not set.
                // In every other case a message has to point at the object's info.txt.
                bool subInfo = !isPropertySet(id, number, blockSubInfo) &&
                               getObjectState(id, number)->subDescription != nullptr;
                checkDescriptionPlaceholders(c, objectFolder, id, number, subInfo);
            }
        }
        if (!hasState0) {
            c->problem(objectFolder, "no state folder 0; every missing state falls back to it");
        }
    }
}

// Checks the tool folders against each other and against inObjectIDs, the map checkObjects filled.
// Tools and objects both serve as rule triggers, so neither an id nor a name may occur in both
// families.
void checkTools(Checker *c, const std::string &inElements,
                std::map<int, std::string> *inObjectIDs) {
    std::string folder = joinPath(inElements, "tools");
    if (!isFolder(folder)) {
        c->problem(folder, "missing tools folder");
        return;
    }
    std::map<int, std::string> ids;
    for (const std::string &name : listFolder(folder)) {
        std::string toolFolder = joinPath(folder, name);
        if (!isFolder(toolFolder)) {
            continue;
        }
        int id;
        if (!checkInfoFile(c, toolFolder, &id)) {
            continue;
        }
        checkIdRange(c, toolFolder, id);
        if (ids.count(id) != 0) {
            c->problem(toolFolder, "id " + std::to_string(id) + " also used by " + ids[id]);
        } else {
            ids[id] = toolFolder;
        }
        if (inObjectIDs->count(id) != 0) {
            c->problem(toolFolder, "id " + std::to_string(id) + " is also the house object " +
                                       (*inObjectIDs)[id] + " (triggers share one id space)");
        }
        // getObjectID returns -1 when no object has this name, which is the wanted result for a
        // tool.
        if (getObjectID(name.c_str()) != -1) {
            c->problem(toolFolder, "a house object has the same name; rules would name the tool");
        }
        std::string plural;
        char *text = nullptr;
        // The second test runs only if the file was read. A missing file and one without quoted
        // text give the same message because both keep the tool from loading.
        if (!readWholeFile(joinPath(toolFolder, "plural.txt"), &plural) ||
            !readDescription(plural.c_str(), &text)) {
            c->problem(joinPath(toolFolder, "plural.txt"),
                       "missing or without a quoted text; the tool is not loaded");
        }
        delete[] text;
        std::string reach;
        // A missing reach.txt is accepted, but its signature file is required in either case.
        if (readWholeFile(joinPath(toolFolder, "reach.txt"), &reach)) {
            int value;
            // sscanf reads a leading number and ignores what follows, so "2 tiles" passes as 2. An
            // empty file, a word or "0" is reported.
            if (sscanf(reach.c_str(), "%d", &value) != 1 || value < 1) {
                c->problem(joinPath(toolFolder, "reach.txt"), "needs a reach of 1 or more");
            }
        }
        if (!fileExists(joinPath(toolFolder, "reachSignature.txt"))) {
            c->problem(joinPath(toolFolder, "reachSignature.txt"), "missing signature file");
        }
        std::string picture = lastPicture(toolFolder, true);
        if (picture.empty()) {
            c->problem(toolFolder, "no picture; the tool is not loaded");
        } else {
            TGAInfo info;
            checkPicture(c, picture, "tool picture", &info);
            // The slot size is an upper limit, so smaller pictures pass. Paintings, in contrast,
            // must match their size exactly.
            if (info.readable && (info.width > 18 || info.height > 18)) {
                c->problem(picture, "larger than the 18 x 18 slot it is drawn in");
            }
        }
    }
    // Folders whose info.txt failed are not in the map, so this is also reported when tool folders
    // exist but none has a usable id.
    if (ids.empty()) {
        c->problem(folder, "no tools; the game needs at least one");
    }
}

void checkGallery(Checker *c, const std::string &inElements) {
    std::string folder = joinPath(inElements, "gallery");
    if (!isFolder(folder)) {
        c->problem(folder, "missing gallery folder");
        return;
    }
    // Painting ids are compared only with each other, so a painting may have the same id as an
    // object or a tool.
    std::map<int, std::string> ids;
    for (const std::string &name : listFolder(folder)) {
        std::string paintingFolder = joinPath(folder, name);
        if (!isFolder(paintingFolder)) {
            continue;
        }
        int id;
        if (!checkInfoFile(c, paintingFolder, &id)) {
            continue;
        }
        if (id < 0 || id > maxElementID) {
            c->problem(paintingFolder, "id " + std::to_string(id) + " outside 0..1000000");
        }
        if (ids.count(id) != 0) {
            c->problem(paintingFolder, "id " + std::to_string(id) + " also used by " + ids[id]);
        } else {
            ids[id] = paintingFolder;
        }
        std::string picture = lastPicture(paintingFolder, false);
        if (picture.empty()) {
            c->problem(paintingFolder, "no picture; the painting is not loaded");
        } else {
            TGAInfo info;
            checkPicture(c, picture, "painting", &info);
            if (info.readable && (info.width != 32 || info.height != 32)) {
                c->problem(picture, "a painting fills its slot at 32 x 32 pixels");
            }
        }
    }
}

// Front orientations of an object's own slot (no fallback to state 0), or 0
// when the object has no such slot.
int slotOrientations(int inObjectID, int inState) {
    // Guards the index into states below. It also turns a negative state, such as the -1 of a rule
    // without a trigger state, into 0.
    if (inState < 0 || inState >= getNumObjectStates(inObjectID)) {
        return 0;
    }
    // Searches from the end, so the last record with this id decides. The record is read directly
    // to see the state's own pictures and not what state 0 would supply.
    for (int i = getNumHouseObjectRecords() - 1; i >= 0; i--) {
        const houseObjectRecord *record = getHouseObjectRecordAt(i);
        if (record->id == inObjectID) {
            return record->states[inState].numOrientations;
        }
    }
    return 0;
}

// A state a rule names must exist as a state folder with a picture, or the
// rule moves the object into a state that reads as state 0.  The two rest
// states 0 (editing) and 1 (robbing) are always meaningful: every object is
// reset to them, and a missing 1 deliberately looks like 0.
void checkRuleState(Checker *c, const std::string &inPath, const std::string &inLine,
                    int inObjectID, int inState, const char *inRole) {
    // A rule ending in state 5 of an object with only folders 0 and 1 is reported. States 0, 1 and
    // -1 pass without a lookup.
    if (inState > 1 && slotOrientations(inObjectID, inState) == 0) {
        c->problem(inPath, std::string(inRole) + " state " + std::to_string(inState) + " of " +
                               getObjectName(inObjectID) +
                               " has no state folder with a picture: '" + inLine + "'");
    }
}

// Reads the rule file again as text, because the line itself is needed for the messages and for
// finding text the parser ignores. The states are then looked up among the loaded objects.
void checkRules(Checker *c, const std::string &inElements) {
    std::string path = joinPath(inElements, "transitions.txt");
    std::string content;
    if (!readWholeFile(path, &content)) {
        c->problem(path, "missing rule file");
        return;
    }
    if (!fileExists(joinPath(inElements, "transitionsSignature.txt"))) {
        c->problem(joinPath(inElements, "transitionsSignature.txt"), "missing signature file");
    }
    // Makes every carriage return a line end. A file with "\r\n" then has an empty line after each
    // rule, which the blank test below drops.
    for (char &ch : content) {
        if (ch == '\r') {
            ch = '\n';
        }
    }
    std::istringstream lines(content);
    std::string raw;
    while (std::getline(lines, raw)) {
        size_t first = raw.find_first_not_of(" \t\f\v");
        if (first == std::string::npos) {
            continue;
        }
        // Blanks are cut from both ends. A last non-blank character must exist here, since a first
        // one was found.
        std::string line = raw.substr(first, raw.find_last_not_of(" \t\f\v") - first + 1);
        TransitionRecord rule;
        if (!parseTransitionLine(line.c_str(), &rule)) {
            continue;  // the loader reports it
        }
        size_t arrow = line.rfind("=>");
        std::string end = line.substr(arrow + 2);
        // Skips blanks, then the number. In " 12 open" the number ends at index 3 and the next
        // non-blank is 'o', so the line is reported. In " 12" nothing follows and both searches
        // give npos.
        size_t digits = end.find_first_not_of(" \t");
        digits = end.find_first_not_of("-+0123456789", digits);
        if (digits != std::string::npos &&
            end.find_first_not_of(" \t", digits) != std::string::npos) {
            c->problem(path, "text after the end state is ignored: '" + line + "'");
        }
        checkRuleState(c, path, line, rule.targetID, rule.targetStartState, "start");
        checkRuleState(c, path, line, rule.targetID, rule.targetEndState, "end");
        // A trigger id below the built-in range that is not a tool is taken as an object, whose
        // state can be checked. Tools and built-in triggers must carry -1, the value for no state.
        if (rule.triggerID < trigger_player && !getToolInRange(rule.triggerID)) {
            checkRuleState(c, path, line, rule.triggerID, rule.triggerState, "trigger");
        } else if (rule.triggerState != -1) {
            c->problem(path, "only an object trigger has a state: '" + line + "'");
        }
    }
}

// These ids are fixed in the game's code, so the data has to supply an object for each of them.
void checkFixedRoles(Checker *c, const std::string &inElements) {
    std::string folder = joinPath(inElements, "houseObjects");
    const std::pair<int, const char *> roles[] = {{floorObjectID, "floor"},
                                                  {startObjectID, "start marker"},
                                                  {fillerObjectID, "filler"},
                                                  {vaultObjectID, "vault"},
                                                  {robberObjectID, "robber"}};
    for (const auto &role : roles) {
        if (!isObjectIDKnown(role.first)) {
            c->problem(folder, "no object with id " + std::to_string(role.first) + " (the " +
                                   role.second + ")");
        }
    }
    if (isObjectIDKnown(robberObjectID)) {
        for (int state : {0, 1, 99}) {
            // slotOrientations gives 0 for a missing state, so one comparison covers both a
            // missing state and one with the wrong number of pictures.
            if (slotOrientations(robberObjectID, state) != 4) {
                c->problem(
                    joinPath(folder, getObjectName(robberObjectID)),
                    "the robber needs state " + std::to_string(state) + " with 4 orientations");
            }
        }
    }
}

// The fixed pictures the pages, widgets and the shell load from "graphics".
const char *requiredPictures[] = {"font_8_16.tga",
                                  "font_4_8.tga",
                                  "loading.tga",
                                  "loading2.tga",
                                  "loading3.tga",
                                  "responseWarning.tga",
                                  "toolTarget.tga",
                                  "toolTargetBorder.tga",
                                  "left.tga",
                                  "moveUp.tga",
                                  "moveLeft.tga",
                                  "moveDown.tga",
                                  "moveRight.tga",
                                  "diffHighlightsOn.tga",
                                  "diffHighlightsOff.tga",
                                  "buy.tga",
                                  "up.tga",
                                  "down.tga",
                                  "skull.tga",
                                  "musicOn.tga",
                                  "musicOff.tga",
                                  "safeMoveOff.tga",
                                  "safeMoveOn.tga",
                                  "checkMarkOff.tga",
                                  "checkMark.tga",
                                  "gridView.tga",
                                  "more.tga",
                                  "frame.tga",
                                  "bidMarker.tga",
                                  "eyedropperOn.tga",
                                  "eyedropperOff.tga"};

void checkGraphics(Checker *c, const std::string &inFolder) {
    if (!isFolder(inFolder)) {
        c->problem(inFolder, "missing graphics folder");
        return;
    }
    for (const char *name : requiredPictures) {
        std::string path = joinPath(inFolder, name);
        if (!fileExists(path)) {
            c->problem(path, "missing picture");
            continue;
        }
        TGAInfo info;
        checkPicture(c, path, "picture", &info);
        if (!info.readable) {
            continue;
        }
        std::string file = name;
        // A font of 128 x 256 pixels passes and has cells of 8 x 16. A width of 130 leaves 2
        // pixels over and is reported.
        if (file.compare(0, 5, "font_") == 0 && (info.width % 16 != 0 || info.height % 16 != 0)) {
            c->problem(path, "a font must be a 16 x 16 grid of equal cells");
        }
        if (file == "buy.tga" && (info.width != 9 || info.height != 9)) {
            c->problem(path, "the buy button is 9 x 9 pixels");
        }
    }
}

}  // namespace

// Loads the elements, gathers the loader's problems and those of the checks above, and prints them
// in that order. Returns 0 only when nothing was found, so a script can rely on the exit status.
int runCheck(const ToolOptions &inOptions) {
    if (!openElements(inOptions)) {
        return 1;
    }

    Checker c;
    // The loader's lines go in first, so a check that finds the same thing adds nothing. The
    // checks leave some faults, such as unreadable rules, to these lines alone.
    for (const std::string &line : loaderProblems()) {
        size_t split = line.find(": ");
        c.problem(line.substr(0, split), line.substr(split + 2));
    }
    std::map<int, std::string> objectIDs;
    checkObjects(&c, inOptions.elements, &objectIDs);
    checkTools(&c, inOptions.elements, &objectIDs);
    checkGallery(&c, inOptions.elements);
    checkRules(&c, inOptions.elements);
    checkFixedRoles(&c, inOptions.elements);
    // Everything above may ask the loaded elements, so they are released only now. checkGraphics
    // works on files alone and can run afterwards.
    freeElements();

    std::string graphics = graphicsFolder(inOptions);
    // A missing default folder gives only a notice, which does not count as a problem. If the user
    // named the folder, its path is kept and checkGraphics reports it as missing.
    if (inOptions.graphics.empty() && !isFolder(graphics)) {
        graphics.clear();
        printf("check: no graphics folder beside the element folder; pictures not checked\n");
    }
    if (!graphics.empty()) {
        checkGraphics(&c, graphics);
    }

    for (const std::string &line : c.lines()) {
        printf("%s\n", line.c_str());
    }
    if (c.lines().empty()) {
        printf("check: no problems\n");
        return 0;
    }
    printf("check: %d problem%s\n", (int)c.lines().size(), c.lines().size() == 1 ? "" : "s");
    return 1;
}
