/*
 * Judges a claimed self test or robbery from its move list, maps and backpacks, without running
 * any game logic. Both checks work as a chain of tests that stops at the first failure, writes the
 * reason to outWhy and returns false; outWhy stays untouched on success. The order matters, since
 * later tests index or dereference what earlier ones have established. The helpers rebuild the
 * robber's position from the 'm' entries, as other kinds leave it unchanged. The claim's map
 * pointers are dereferenced unchecked, so the caller must set them.
 */
#include "PlayValidator.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Every move is to the same cell (a refused move) or a 4-neighbour.
bool isWalk(const std::vector<MoveEntry> &inMoves, int inSize, int inStart, std::string *outWhy) {
    // The cell index is split into column and row so that a step cannot wrap round the edge: with
    // size 10, going from 9 to 10 gives dx 9 and dy 1, which is refused although the indexes are
    // neighbours.
    int at = inStart;
    for (const MoveEntry &move : inMoves) {
        if (move.kind != 'm') {
            continue;
        }
        int dx = abs(move.index % inSize - at % inSize);
        int dy = abs(move.index / inSize - at / inSize);
        if (dx + dy > 1) {
            *outWhy = "a move jumps more than one cell";
            return false;
        }
        at = move.index;
    }
    return true;
}

// Without any 'm' entry the result is inStart, so leaving at once counts as leaving from the start
// tile.
int lastMoveIndex(const std::vector<MoveEntry> &inMoves, int inStart) {
    int at = inStart;
    for (const MoveEntry &move : inMoves) {
        if (move.kind == 'm') {
            at = move.index;
        }
    }
    return at;
}

}  // namespace

bool FormatPlayValidator::checkSelfTest(const SelfTestClaim &inClaim, std::string *outWhy) const {
    const HouseMap &map = *inClaim.map;
    // Must come first: back() below is undefined on an empty list.
    if (inClaim.moves.empty()) {
        *outWhy = "empty self-test move list";
        return false;
    }
    for (const MoveEntry &move : inClaim.moves) {
        if (move.kind != 'm') {
            *outWhy = "a self test uses no tools and ends at the vault";
            return false;
        }
    }
    if (!isWalk(inClaim.moves, map.size, map.startIndex(), outWhy)) {
        return false;
    }
    int vault = map.vaultIndex();
    if (inClaim.moves.back().index != vault) {
        *outWhy = "the self test does not end on the vault";
        return false;
    }
    // Reaching the vault ends the test: no entry may follow it.
    for (size_t i = 0; i + 1 < inClaim.moves.size(); i++) {
        if (inClaim.moves[i].index == vault) {
            *outWhy = "moves after the vault was reached";
            return false;
        }
    }
    return true;
}

bool FormatPlayValidator::checkRobbery(const RobberyClaim &inClaim, std::string *outWhy) const {
    const HouseMap &start = *inClaim.startMap;
    const HouseMap &final = *inClaim.finalMap;
    // Equal cell counts let the loops below read both maps with one index.
    if (start.size != final.size || start.cells.size() != final.cells.size()) {
        *outWhy = "the final map has another size";
        return false;
    }
    if (inClaim.success < 0 || inClaim.success > 2) {
        *outWhy = "bad success code";
        return false;
    }

    // A robbery changes states only: floor objects stay where they are and
    // the same mobiles remain (they may be elsewhere).
    std::vector<int> startMobiles, finalMobiles;
    for (size_t i = 0; i < start.cells.size(); i++) {
        if (start.cells[i].id != final.cells[i].id) {
            *outWhy = "an object changed in the final map";
            return false;
        }
        // A mobileID of 0 is an empty place and is not collected.
        if (start.cells[i].mobileID != 0) {
            startMobiles.push_back(start.cells[i].mobileID);
        }
        if (final.cells[i].mobileID != 0) {
            finalMobiles.push_back(final.cells[i].mobileID);
        }
    }
    // Sorting makes positions irrelevant but keeps duplicates: 7, 3, 7 matches 3, 7, 7 but not 3,
    // 3, 7.
    std::sort(startMobiles.begin(), startMobiles.end());
    std::sort(finalMobiles.begin(), finalMobiles.end());
    if (startMobiles != finalMobiles) {
        *outWhy = "mobiles appeared or vanished";
        return false;
    }
    // The ids are known to match here, so only states can differ. Permanence is looked up for the
    // state at the start, not the one reported.
    for (size_t i = 0; i < start.cells.size(); i++) {
        const MapCell &before = start.cells[i];
        const MapCell &after = final.cells[i];
        if (mCatalog.hasProperty(before.id, before.state, kPermanent) &&
            before.state != after.state) {
            *outWhy = "a permanent object changed";
            return false;
        }
    }

    // The move list: a walk from the start tile, tools from the backpack,
    // nothing after the end, and an end that matches the claim.
    if (!isWalk(inClaim.moves, start.size, start.startIndex(), outWhy)) {
        return false;
    }
    // Trailing give-ups are cut off, so end is one past the last real entry: m, t, S, S gives 2. A
    // list of nothing but give-ups gives 0, which the tests on end - 1 guard against.
    size_t end = inClaim.moves.size();
    while (end > 0 && inClaim.moves[end - 1].kind == 'S') {
        end--;
    }
    QuantityList remaining = inClaim.startBackpack;
    int vault = start.vaultIndex();
    for (size_t i = 0; i < end; i++) {
        const MoveEntry &move = inClaim.moves[i];
        if (move.kind == 'S') {
            *outWhy = "a give-up in the middle of the move list";
            return false;
        }
        if (move.kind == 'L' && i + 1 != end) {
            *outWhy = "moves after leaving the house";
            return false;
        }
        if (move.kind == 'm' && move.index == vault && i + 1 != end) {
            *outWhy = "moves after the vault was reached";
            return false;
        }
        // Each use is taken off the working copy, so with two of a tool in the backpack a third
        // use fails.
        if (move.kind == 't') {
            if (totalQuantity(remaining, move.toolID) <= 0) {
                *outWhy = "a tool that was not in the backpack";
                return false;
            }
            addQuantity(&remaining, move.toolID, -1);
        }
    }
    bool reachedVault =
        end > 0 && inClaim.moves[end - 1].kind == 'm' && inClaim.moves[end - 1].index == vault;
    bool left = end > 0 && inClaim.moves[end - 1].kind == 'L';
    if (left && lastMoveIndex(inClaim.moves, start.startIndex()) != start.startIndex()) {
        *outWhy = "left the house away from the start tile";
        return false;
    }
    // Each comparison works both ways: an ending must be claimed, and a claimed ending must have
    // happened. Success 0 therefore passes only if the last real entry is neither a step onto the
    // vault nor an 'L'.
    if ((inClaim.success == 1) != reachedVault || (inClaim.success == 2) != left) {
        *outWhy = "the claimed outcome does not match the move list";
        return false;
    }
    if (inClaim.wifeRobbed && inClaim.success == 0) {
        *outWhy = "robbed the wife without getting away";
        return false;
    }

    // Backpack: what is left is the start minus the tools used.
    QuantityList used;
    // Ids are fed in from both backpacks with quantity 0; the loop below reads only the ids of
    // this list and takes the amounts from remaining and endBackpack.
    for (const auto &record : inClaim.startBackpack) {
        addQuantity(&used, record.first, 0);
    }
    for (const auto &record : inClaim.endBackpack) {
        addQuantity(&used, record.first, 0);
    }
    for (const auto &record : used) {
        // The match is exact in both directions: starting with 3 and using 1, an end of 1 or 3 is
        // refused and only 2 passes.
        if (totalQuantity(remaining, record.first) !=
            totalQuantity(inClaim.endBackpack, record.first)) {
            *outWhy = "the backpack does not match the tools used";
            return false;
        }
    }
    return true;
}
