#include "sim/robberyVerdict.h"

#include "sim/RobberyReplay.h"
#include "sim/simRules.h"

std::string moveEntryText(const MoveEntry &inMove) {
    switch (inMove.kind) {
        case 'm':
            return "m" + std::to_string(inMove.index);
        case 't':
            return "t" + std::to_string(inMove.toolID) + "@" + std::to_string(inMove.index);
        case 'L':
            return "L";
        default:
            return "S";
    }
}

// Plays the entries one at a time so that every entry can be held against
// the state it meets: nothing may follow the end of the robbery, the door is
// the only way out, and each entry must play exactly as it was recorded.
// Trailing give-ups are handled here rather than by the replay, which shows
// a give-up as a death with no cause.
bool replayRecordedMoves(const SimRules &inRules, const std::string &inMap,
                         const std::vector<MoveEntry> &inMoves, int inWifeMoney,
                         const std::string *inBackpack, Replayed *outResult, std::string *outWhy) {
    RobberyReplay replay(&inRules);
    replay.setHouseMap(inMap.c_str());
    replay.setWifeMoney(inWifeMoney);
    if (inBackpack != nullptr) {
        replay.setBackpack(inBackpack->c_str());
    }
    size_t end = inMoves.size();
    while (end > 0 && inMoves[end - 1].kind == 'S') {
        end--;
    }
    for (size_t i = 0; i < end; i++) {
        const std::string text = moveEntryText(inMoves[i]);
        if (text == "S") {
            *outWhy = "a give-up in the middle of the move list";
            return false;
        }
        if (replay.getSuccess() != 0 || replay.getDead()) {
            *outWhy = "entries after the robbery ended";
            return false;
        }
        if (text == "L" && !replay.getAboutToLeave()) {
            *outWhy = "left the house away from the door";
            return false;
        }
        int refusedBefore = replay.getNumEntriesRefused();
        replay.setMoveList(text.c_str());
        // A tool use takes three presses (aim, pick, fire), anything else one.
        for (int press = 0; press < 3 && !replay.getMoveListExhausted(); press++) {
            replay.takeStep();
        }
        if (!replay.getMoveListExhausted() || replay.getNumEntriesRefused() != refusedBefore) {
            *outWhy = "entry " + std::to_string(i) + " (" + text + ") cannot be played";
            return false;
        }
    }
    // The simulation records where the robber really went and what was
    // really used; a blocked step records the cell the robber stayed on.
    // Held against the list entry by entry, with no copy of the longest
    // lists in memory beside the simulation's own.
    const std::vector<std::string> &played = replay.getMoveEntries();
    bool same = played.size() == end;
    for (size_t i = 0; same && i < end; i++) {
        same = played[i] == moveEntryText(inMoves[i]);
    }
    if (!same) {
        *outWhy = "the moves do not play as recorded";
        return false;
    }
    Replayed &out = *outResult;
    out.success = replay.getSuccess();
    out.dead = replay.getDead();
    out.gaveUp = out.success == 0 && !out.dead;
    replay.processFamilyAndMobilesAtEnd();
    out.wifeKilledRobber = replay.getWifeKilledRobber();
    out.wifeKilled = replay.getWifeKilled();
    out.wifeRobbed = replay.getWifeRobbed();
    out.familyKilledCount = replay.getFamilyKilledCount();
    out.backpack = replay.getBackpack();
    out.finalMap = replay.getHouseMap();
    out.entriesPlayed = end;
    return true;
}
