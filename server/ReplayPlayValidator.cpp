/*
 * Judges self tests and robberies by playing the claimed moves again under the server's rules and
 * comparing outcomes. Both checks write the starting map as text, hand it with the moves to
 * replayRecordedMoves, and refuse if the replay cannot run or ends otherwise than required. A self
 * test must reach the vault; a robbery must agree on success, family, backpack and final map. The
 * first mismatch is explained in *outWhy.
 */
#include <string>
#include <vector>

#include "PlayValidator.h"
#include "sim/robberyVerdict.h"

bool ReplayPlayValidator::checkSelfTest(const SelfTestClaim &inClaim, std::string *outWhy) const {
    for (const MoveEntry &move : inClaim.moves) {
        if (move.kind == 't') {
            *outWhy = "a self test uses no tools";
            return false;
        }
    }
    std::string map = writeHouseMap(*inClaim.map, mCatalog);
    Replayed result;
    // The backpack is null where checkRobbery passes the robber's tools, in keeping with the loop
    // above that refuses 't' moves.
    if (!replayRecordedMoves(mRules, map, inClaim.moves, inClaim.wifeMoney, nullptr, &result,
                             outWhy)) {
        return false;
    }
    if (result.success != 1) {
        *outWhy = result.dead ? "the self test dies in the house"
                              : "the self test does not reach the vault";
        return false;
    }
    return true;
}

bool ReplayPlayValidator::checkRobbery(const RobberyClaim &inClaim, std::string *outWhy) const {
    std::string startMap = writeHouseMap(*inClaim.startMap, mCatalog);
    std::string startBackpack = writeQuantityList(inClaim.startBackpack);
    Replayed result;
    if (!replayRecordedMoves(mRules, startMap, inClaim.moves, inClaim.wifeMoney, &startBackpack,
                             &result, outWhy)) {
        return false;
    }
    if (inClaim.success != result.success) {
        *outWhy = "claimed success " + std::to_string(inClaim.success) + ", the replay gives " +
                  std::to_string(result.success) +
                  (result.dead     ? " (dead)"
                   : result.gaveUp ? " (gave up)"
                                   : "");
        return false;
    }
    if ((inClaim.wifeKilledRobber != 0) != result.wifeKilledRobber ||
        (inClaim.wifeKilled != 0) != result.wifeKilled ||
        (inClaim.wifeRobbed != 0) != result.wifeRobbed ||
        inClaim.familyKilledCount != result.familyKilledCount) {
        *outWhy = "the family outcome differs from the replay";
        return false;
    }
    QuantityList left;
    if (!parseQuantityList(result.backpack, 1, &left)) {
        *outWhy = "the replay's backpack cannot be read";
        return false;
    }
    // Gathers the kinds of both lists, so a tool claimed but absent from the replay is compared as
    // well as the reverse: 2 left of a kind and none claimed is 2 against 0, a refusal.
    QuantityList ids = left;
    for (const auto &record : inClaim.endBackpack) {
        addQuantity(&ids, record.first, 0);
    }
    for (const auto &record : ids) {
        if (totalQuantity(left, record.first) != totalQuantity(inClaim.endBackpack, record.first)) {
            *outWhy = "the backpack does not match the tools used";
            return false;
        }
    }
    HouseMap replayed;
    if (!parseHouseMap(result.finalMap, mCatalog, inClaim.startMap->size, inClaim.startMap->size,
                       &replayed)) {
        *outWhy = "the replay's final map cannot be read";
        return false;
    }
    // Both maps go through the same writer, so a difference in content counts, not one in how the
    // text was spelled.
    if (writeHouseMap(replayed, mCatalog) != writeHouseMap(*inClaim.finalMap, mCatalog)) {
        *outWhy = "the final map differs from the replay";
        return false;
    }
    return true;
}
