// The server's replay check and the re-simulator's verdict are one: every
// robbery of the determinism corpus is accepted by both, claimed as the
// re-simulator reports it, and the move lists the server refuses are
// refused by both for the same reason; and the backpack a robbery leaves is
// held against the tools it used by both of the server's judges.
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

// A robbery through three tools, two of each carried and one of each left:
// both of the server's judges take the true backpack and nothing else.
TEST(ReplayVerdict, TheBackpackLeftIsTheStartLessTheToolsUsed) {
    // From the start at 78 east: brick at 80 (saw), a window at 82
    // (crowbar), a pit at 83 (plank), the vault at 84.
    const std::string map =
        TestHouse().put(2, 6, oBrick).put(4, 6, oWindow).put(5, 6, oPit).put(6, 6, oVault).map();
    const std::string moves = "m79#t300@80#m80#m81#t301@82#m82#t302@83#m83#m84";
    const std::string start = "300:2#301:2#302:2";
    Judged j = judge(map, moves, 0, start);
    ASSERT_TRUE(j.resimAccepts) << j.resimWhy;
    ASSERT_TRUE(j.serverAccepts) << j.serverWhy;
    ASSERT_EQ(1, j.outcome.success);
    ASSERT_EQ("300:1#301:1#302:1", j.outcome.backpackAfter);

    const ElementCatalog &catalog = shippedCatalog();
    HouseMap startMap, finalMap;
    ASSERT_TRUE(parseHouseMap(map, catalog, 13, 19, &startMap));
    ASSERT_TRUE(parseHouseMap(j.outcome.finalMap, catalog, 13, 19, &finalMap));
    const ReplayPlayValidator replay(catalog, *shippedRules());
    const FormatPlayValidator trust(catalog);
    struct Case {
        const char *endBackpack;
        bool accepted;
    } cases[] = {
        {"300:1#301:1#302:1", true},
        {"302:1#300:1#301:1", true},
        {"#", false},
        {"300:1#301:1", false},
        {"301:1#302:1", false},
        {"300:2#301:1#302:1", false},
        {"300:1#301:1#302:2", false},
        {"300:1#301:1#302:1#303:1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.endBackpack);
        RobberyClaim claim;
        ASSERT_TRUE(parseQuantityList(start, 1, &claim.startBackpack));
        ASSERT_TRUE(parseQuantityList(c.endBackpack, 1, &claim.endBackpack));
        ASSERT_TRUE(parseMoveList(moves, (int)startMap.cells.size(), &claim.moves));
        claim.startMap = &startMap;
        claim.finalMap = &finalMap;
        claim.success = 1;
        for (const PlayValidator *validator :
             {(const PlayValidator *)&replay, (const PlayValidator *)&trust}) {
            std::string why;
            EXPECT_EQ(c.accepted, validator->checkRobbery(claim, &why))
                << validator->mode() << ": " << why;
            if (!c.accepted) {
                EXPECT_EQ("the backpack does not match the tools used", why) << validator->mode();
            }
        }
    }
}

}  // namespace
