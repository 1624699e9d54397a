/*
 * Plays a reported robbery through RobberyReplay, gathers what came of it, and prints outcome and
 * verdict as text lines. resimulateAndJudge first has parseMoveList and replayRecordedMoves decide
 * on the list; their answer then chooses which list resimulateRobbery plays in a fresh replay. An
 * accepted list is rebuilt from its counted entries and a refused one goes in as reported, so both
 * kinds get an outcome.
 */
#include "sim/resimulateRobbery.h"

#include <stdio.h>
#include <string.h>

#include "sim/RobberyReplay.h"
#include "sim/robberyVerdict.h"

bool resimulateRobbery(const SimRules *inRules, const char *inHouseMap, const char *inMoveList,
                       int inWifeMoney, const char *inBackpack, ResimOutcome *outOutcome) {
    ResimOutcome &out = *outOutcome;
    RobberyReplay replay(inRules);
    // The map is set and checked before outOutcome is written, so a false return leaves the
    // caller's outcome as it was.
    replay.setHouseMap(inHouseMap);
    if (replay.getHouseMapReplacedByDefault()) {
        // Playing the stand-in map would report a robbery of some other house.
        return false;
    }
    replay.setWifeMoney(inWifeMoney);
    replay.setMoveList(inMoveList);
    if (inBackpack != nullptr) {
        replay.setBackpack(inBackpack);
    }
    out.toolsUsed.clear();
    out.entriesPlayed = 0;
    // Each entry takes at most three presses; the bound keeps a broken
    // replay from spinning.
    long long guard = 4LL * (long long)(inMoveList != nullptr ? strlen(inMoveList) : 0) + 16;
    // "L#L#S" has 5 characters, which gives a bound of 36 against at most 9 presses; a null list
    // gives 16.
    while (!replay.getMoveListExhausted() && guard-- > 0) {
        replay.takeStep();
        if (replay.getToolJustUsed()) {
            const std::vector<std::string> &moves = replay.getMoveEntries();
            int tool = -1, target;
            // The tool is taken from the entry the replay recorded last, not from inMoveList, and
            // counts only if both numbers can be read.
            if (!moves.empty() && sscanf(moves.back().c_str(), "t%d@%d", &tool, &target) == 2) {
                bool found = false;
                // A linear search keeps the pairs in order of first use: tools 300, 301, 300 give
                // 300 twice, then 301 once.
                for (auto &record : out.toolsUsed) {
                    if (record.first == tool) {
                        record.second++;
                        found = true;
                    }
                }
                if (!found) {
                    out.toolsUsed.emplace_back(tool, 1);
                }
            }
        }
    }
    // Has to run before the getters below, so that the family, wife and map values are read as
    // this closing step leaves them.
    replay.processFamilyAndMobilesAtEnd();
    out.success = replay.getSuccess();
    out.dead = replay.getDead();
    out.gaveUp = replay.getGaveUp();
    out.deathSourceID = replay.getDeathSourceID();
    out.deathSourceState = replay.getDeathSourceState();
    out.wifeKilledRobber = replay.getWifeKilledRobber();
    out.wifeKilled = replay.getWifeKilled();
    out.wifeRobbed = replay.getWifeRobbed();
    out.familyKilledCount = replay.getFamilyKilledCount();
    out.wifeMoney = replay.getWifeMoney();
    out.backpackAfter = replay.getBackpack();
    out.entriesPlayed = (int)replay.getMoveEntries().size();
    out.entriesRefused = replay.getNumEntriesRefused();
    out.finalMap = replay.getHouseMap();
    return true;
}

std::string formatResimOutcome(const ResimOutcome &inOutcome) {
    std::string s;
    char line[256];
    // With 32-bit ints this text is at most 178 characters, so it fits the buffer. The backpack
    // and the map have no such limit and are appended as strings instead.
    snprintf(line, sizeof(line),
             "success %d\ndead %d\ngave_up %d\ndeath_source %d:%d\nwife_killed_robber %d\n"
             "wife_killed %d\nwife_robbed %d\nfamily_killed_count %d\nwife_money %d\n",
             inOutcome.success, inOutcome.dead ? 1 : 0, inOutcome.gaveUp ? 1 : 0,
             inOutcome.deathSourceID, inOutcome.deathSourceState,
             inOutcome.wifeKilledRobber ? 1 : 0, inOutcome.wifeKilled ? 1 : 0,
             inOutcome.wifeRobbed ? 1 : 0, inOutcome.familyKilledCount, inOutcome.wifeMoney);
    s += line;
    s += "tools_used ";
    // "#" marks an empty list; otherwise the pairs are joined as in "300:2#301:1".
    if (inOutcome.toolsUsed.empty()) {
        s += "#";
    }
    for (size_t k = 0; k < inOutcome.toolsUsed.size(); k++) {
        if (k > 0) {
            s += "#";
        }
        s += std::to_string(inOutcome.toolsUsed[k].first) + ":" +
             std::to_string(inOutcome.toolsUsed[k].second);
    }
    s += "\nbackpack_after " + inOutcome.backpackAfter + "\n";
    snprintf(line, sizeof(line), "moves_played %d\nmoves_refused %d\n", inOutcome.entriesPlayed,
             inOutcome.entriesRefused);
    s += line;
    s += "final_map " + inOutcome.finalMap + "\n";
    return s;
}

bool resimulateAndJudge(const SimRules *inRules, const char *inHouseMap, const char *inMoveList,
                        int inWifeMoney, const char *inBackpack, ResimOutcome *outOutcome,
                        ResimVerdict *outVerdict) {
    ResimVerdict &verdict = *outVerdict;
    verdict = ResimVerdict();
    // inHouseMap must not be null, as a std::string is made from it. A null move list becomes the
    // empty text, which parseMoveList refuses.
    const std::string map = inHouseMap, moveText = inMoveList != nullptr ? inMoveList : "";
    std::vector<MoveEntry> moves;
    Replayed replayed;
    const std::string backpack = inBackpack != nullptr ? inBackpack : "";
    // The map has one '#'-separated piece per cell, so 1024 pieces allow the cell indices 0 to
    // 1023.
    if (!parseMoveList(moveText, (int)splitText(map, '#').size(), &moves)) {
        verdict.why = "unreadable moves";
    } else if (replayRecordedMoves(*inRules, map, moves, inWifeMoney,
                                   inBackpack != nullptr ? &backpack : nullptr, &replayed,
                                   &verdict.why)) {
        verdict.accepted = true;
    }
    if (!verdict.accepted) {
        // The return value tells whether the map could be played; the refusal itself is reported
        // in outVerdict.
        return resimulateRobbery(inRules, inHouseMap, inMoveList, inWifeMoney, inBackpack,
                                 outOutcome);
    }
    // The entries the server plays, and one give-up for a robbery that had
    // not ended, which the outcome reports as such.
    std::string counted;
    for (size_t i = 0; i < replayed.entriesPlayed; i++) {
        counted += (i > 0 ? "#" : "") + moveEntryText(moves[i]);
    }
    // "m5#S#S" with the robbery still open has one counted entry and becomes "m5#S"; had the
    // robbery ended at m5, it would become "m5".
    if (replayed.entriesPlayed < moves.size() && replayed.gaveUp) {
        counted += counted.empty() ? "S" : "#S";
    }
    return resimulateRobbery(inRules, inHouseMap, counted.empty() ? "#" : counted.c_str(),
                             inWifeMoney, inBackpack, outOutcome);
}

std::string formatResimVerdict(const ResimVerdict &inVerdict) {
    return inVerdict.accepted ? "verdict accept\n" : "verdict refuse " + inVerdict.why + "\n";
}
