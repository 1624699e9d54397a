// The server's replay check and the re-simulator's verdict are one: every
// robbery of the determinism corpus is accepted by both, claimed as the
// re-simulator reports it, and the move lists the server refuses are
// refused by both for the same reason.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ElementCatalog.h"
#include "GameFormats.h"
#include "PlayValidator.h"
#include "corpusRobberies.h"
#include "sim/resimulateRobbery.h"
#include "simTestHouses.h"

namespace {

const ElementCatalog &shippedCatalog() {
    static ElementCatalog *sCatalog = nullptr;
    if (sCatalog == nullptr) {
        sCatalog = new ElementCatalog();
        std::string error;
        EXPECT_TRUE(sCatalog->load(BRICKLORE_ELEMENTS_DIR, &error)) << error;
    }
    return *sCatalog;
}

struct Judged {
    bool resimAccepts = false, serverAccepts = false;
    std::string resimWhy, serverWhy;
    ResimOutcome outcome;
};

// Both verdicts on one robbery.  The server is handed the claim a client
// would make of the re-simulator's outcome (as the protocol suites make
// theirs), read the way a check-in is read.
Judged judge(const std::string &inMap, const std::string &inMoves, int inWifeMoney,
             const std::string &inBackpack) {
    Judged j;
    ResimVerdict verdict;
    EXPECT_TRUE(resimulateAndJudge(shippedRules(), inMap.c_str(), inMoves.c_str(), inWifeMoney,
                                   inBackpack.c_str(), &j.outcome, &verdict));
    j.resimAccepts = verdict.accepted;
    j.resimWhy = verdict.why;

    const ElementCatalog &catalog = shippedCatalog();
    HouseMap start, final;
    RobberyClaim claim;
    EXPECT_TRUE(parseHouseMap(inMap, catalog, 13, 19, &start));
    EXPECT_TRUE(parseHouseMap(j.outcome.finalMap, catalog, 13, 19, &final));
    EXPECT_TRUE(parseQuantityList(inBackpack, 1, &claim.startBackpack));
    EXPECT_TRUE(parseQuantityList(j.outcome.backpackAfter, 1, &claim.endBackpack));
    if (!parseMoveList(inMoves, (int)start.cells.size(), &claim.moves)) {
        j.serverWhy = "unreadable moves";  // planRobCheckIn refuses it here
        return j;
    }
    claim.startMap = &start;
    claim.finalMap = &final;
    claim.success = j.outcome.gaveUp ? 0 : j.outcome.success;
    claim.wifeKilledRobber = j.outcome.wifeKilledRobber;
    claim.wifeKilled = j.outcome.wifeKilled;
    claim.wifeRobbed = j.outcome.wifeRobbed;
    claim.familyKilledCount = j.outcome.familyKilledCount;
    claim.wifeMoney = inWifeMoney;
    ReplayPlayValidator validator(catalog, *shippedRules());
    j.serverAccepts = validator.checkRobbery(claim, &j.serverWhy);
    return j;
}

TEST(ReplayVerdict, EveryCorpusRobberyIsAcceptedByBoth) {
    std::mt19937 rng(corpus::kSeed);
    int gaveUp = 0;
    for (int n = 0; n < 1000; n++) {
        const corpus::Robbery robbery = corpus::nextRobbery(n, rng);
        SCOPED_TRACE("robbery " + std::to_string(n) + " moves " + robbery.live.moves);
        Judged j = judge(robbery.map, robbery.live.moves, robbery.wifeMoney, robbery.backpack);
        ASSERT_TRUE(j.resimAccepts) << j.resimWhy;
        ASSERT_TRUE(j.serverAccepts) << j.serverWhy;
        // What was accepted is what was played.
        ASSERT_EQ(robbery.live.success, j.outcome.success);
        ASSERT_EQ(robbery.live.map, j.outcome.finalMap);
        gaveUp += j.outcome.gaveUp;
    }
    EXPECT_GT(gaveUp, 10);
}

TEST(ReplayVerdict, BothRefuseWhatTheServerRefusesForTheSameReason) {
    // The start at 78, the vault at (4, 6) = 82, a wall at (2, 5) = 67, a
    // pit at (2, 7) = 93.
    const std::string map = TestHouse().put(4, 6, oVault).put(2, 5, oBrick).put(2, 7, oPit).map();
    struct Case {
        const char *name, *moves, *why;  // why empty: accepted
    } cases[] = {
        {"to the vault", "m79#m80#m81#m82", ""},
        {"give-ups after the vault", "m79#m80#m81#m82#S#S", ""},
        {"gave up", "m79#m80#S", ""},
        {"out by the door", "m79#m78#L", ""},
        {"into the pit", "m79#m80#m93", ""},
        {"into a wall", "m79#m66#m67", "the moves do not play as recorded"},
        {"a jump", "m79#m81", "the moves do not play as recorded"},
        {"a step after the vault", "m79#m80#m81#m82#m81", "entries after the robbery ended"},
        {"a step after the death", "m79#m80#m93#m94", "entries after the robbery ended"},
        {"a give-up, then on after the vault", "m79#m80#m81#m82#S#m81",
         "a give-up in the middle of the move list"},
        {"a give-up, then on", "m79#S#m80", "a give-up in the middle of the move list"},
        {"left away from the door", "m79#m80#L", "left the house away from the door"},
        {"a tool not carried", "m79#t300@80#m80", "entry 1 (t300@80) cannot be played"},
        {"a tool with no target there", "m79#t301@80", "entry 1 (t301@80) cannot be played"},
        {"a cell off the map", "m79#m169", "unreadable moves"},
        {"junk", "m79#zzz", "unreadable moves"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Judged j = judge(map, c.moves, 50, "301:1");
        bool accepted = c.why[0] == '\0';
        EXPECT_EQ(accepted, j.resimAccepts) << j.resimWhy;
        EXPECT_EQ(accepted, j.serverAccepts) << j.serverWhy;
        if (!accepted) {
            EXPECT_EQ(c.why, j.resimWhy);
            EXPECT_EQ(c.why, j.serverWhy);
        }
    }
    // A give-up after the vault changes nothing: a vault robbery, alive.
    Judged j = judge(map, "m79#m80#m81#m82#S", 50, "301:1");
    EXPECT_EQ(1, j.outcome.success);
    EXPECT_FALSE(j.outcome.dead);
    EXPECT_FALSE(j.outcome.gaveUp);
}

}  // namespace
