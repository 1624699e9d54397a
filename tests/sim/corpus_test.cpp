// The determinism corpus: random robberies over random houses built from the
// shipped objects.  The live robbery, its replay and the headless
// re-simulation must end the same way with the same house.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "corpusRobberies.h"
#include "sim/RobberyReplay.h"
#include "sim/resimulateRobbery.h"
#include "simTestHouses.h"

namespace {

using namespace corpus;

// FNV-1a, 64 bits: spelled out here so the digest means the same on every
// compiler and standard library.
struct CorpusDigest {
    unsigned long long value = 14695981039346656037ULL;
    void add(const std::string &inText) {
        for (unsigned char c : inText) {
            value ^= c;
            value *= 1099511628211ULL;
        }
        // A separator, so "1","23" and "12","3" differ.
        value ^= 0xff;
        value *= 1099511628211ULL;
    }
    void add(long long inNumber) { add(std::to_string(inNumber)); }
    std::string hex() const {
        char text[17];
        snprintf(text, sizeof(text), "%016llx", value);
        return text;
    }
};

void addOutcome(CorpusDigest *ioDigest, const Outcome &inOutcome) {
    const Outcome &o = inOutcome;
    ioDigest->add(o.success);
    ioDigest->add(o.dead);
    ioDigest->add(o.deathID);
    ioDigest->add(o.deathState);
    ioDigest->add(o.wifeKilledRobber);
    ioDigest->add(o.wifeKilled);
    ioDigest->add(o.wifeRobbed);
    ioDigest->add(o.killed);
    ioDigest->add(o.wifeMoney);
    ioDigest->add(o.moves);
    ioDigest->add(o.map);
}

TEST(Corpus, LiveReplayAndResimulationAgree) {
    // 1000 in every test run; BRICKLORE_CORPUS_SIZE asks for more.
    int kRobberies = 1000;
    if (getenv("BRICKLORE_CORPUS_SIZE") != nullptr) {
        kRobberies = atoi(getenv("BRICKLORE_CORPUS_SIZE"));
    }
    std::mt19937 rng(kSeed);
    // One digest of every house, outcome and final map: builds by other
    // compilers and optimisation levels must arrive at the same one
    // (scripts/corpus-digests.sh).
    CorpusDigest digest;
    int successes = 0, deaths = 0, left = 0, toolUses = 0, familyDeaths = 0;
    for (int n = 0; n < kRobberies; n++) {
        const Robbery robbery = nextRobbery(n, rng);
        const std::string &map = robbery.map, &backpack = robbery.backpack;
        const int money = robbery.wifeMoney;
        const Outcome &live = robbery.live;
        bool gaveUp = live.moves.size() >= 1 && live.moves.back() == 'S';

        ResimOutcome resim;
        resimulateRobbery(shippedRules(), map.c_str(), live.moves.c_str(), money, backpack.c_str(),
                          &resim);

        RobberyReplay replay(shippedRules());
        replay.setHouseMap(map.c_str());
        replay.setWifeMoney(money);
        replay.setBackpack(backpack.c_str());
        replay.setMoveList(live.moves.c_str());
        replay.playAtFullSpeed(1.0);
        int frames = 0;
        while (!replay.getMoveListExhausted() && frames++ < 100000) replay.step(1.0);
        replay.processFamilyAndMobilesAtEnd();

        SCOPED_TRACE("robbery " + std::to_string(n) + " moves " + live.moves);
        ASSERT_EQ(0, resim.entriesRefused);
        ASSERT_EQ(0, replay.getNumEntriesRefused());
        ASSERT_EQ(live.success, resim.success);
        ASSERT_EQ(live.success, replay.getSuccess());
        ASSERT_EQ(live.dead || gaveUp, resim.dead);
        ASSERT_EQ(gaveUp, resim.gaveUp);
        ASSERT_EQ(live.dead || gaveUp, replay.getDead());
        if (live.dead) {
            ASSERT_EQ(live.deathID, resim.deathSourceID);
            ASSERT_EQ(live.deathState, resim.deathSourceState);
            ASSERT_EQ(live.deathID, replay.getDeathSourceID());
        }
        ASSERT_EQ(live.wifeKilledRobber, resim.wifeKilledRobber);
        ASSERT_EQ(live.wifeKilled, resim.wifeKilled);
        ASSERT_EQ(live.wifeRobbed, resim.wifeRobbed);
        ASSERT_EQ(live.killed, resim.familyKilledCount);
        ASSERT_EQ(live.killed, replay.getFamilyKilledCount());
        ASSERT_EQ(live.wifeMoney, resim.wifeMoney);
        ASSERT_EQ(live.map, resim.finalMap);
        ASSERT_EQ(live.map, replay.getHouseMap());
        // The replay records the same moves again; its "S" ends it dead, so
        // it adds none of its own.
        std::string again = replay.getMoveList();
        ASSERT_EQ(live.moves, gaveUp ? (again == "#" ? "S" : again + "#S") : again);

        // Reusing line-of-sight results changes nothing.
        if (n % 10 == 0) {
            RobberyReplay plain(shippedRules());
            plain.setVisibilityCacheEnabled(false);
            plain.setHouseMap(map.c_str());
            plain.setWifeMoney(money);
            plain.setMoveList(live.moves.c_str());
            while (!plain.getMoveListExhausted()) plain.takeStep();
            plain.processFamilyAndMobilesAtEnd();
            ASSERT_EQ(live.map, plain.getHouseMap());
            ASSERT_EQ(live.success, plain.getSuccess());
        }

        digest.add(map);
        addOutcome(&digest, live);
        digest.add(resim.finalMap);
        digest.add(replay.getHouseMap());

        successes += live.success == 1;
        left += live.success == 2;
        deaths += live.dead;
        familyDeaths += live.killed;
        for (auto &t : resim.toolsUsed) toolUses += t.second;
    }
    // The corpus exercises the interesting endings.
    EXPECT_GT(successes, 5);
    EXPECT_GT(deaths, 100);
    EXPECT_GT(left, 5);
    EXPECT_GT(toolUses, 300);
    EXPECT_GT(familyDeaths, 10);
    printf("corpus: %d vault, %d left, %d dead, %d tool uses, %d family killed\n", successes, left,
           deaths, toolUses, familyDeaths);
    printf("corpus digest: %s (%d robberies)\n", digest.hex().c_str(), kRobberies);
    const char *digestFile = getenv("BRICKLORE_CORPUS_DIGEST_FILE");
    if (digestFile != nullptr) {
        FILE *f = fopen(digestFile, "w");
        ASSERT_NE(nullptr, f) << digestFile;
        fprintf(f, "%s %d\n", digest.hex().c_str(), kRobberies);
        ASSERT_EQ(0, fclose(f));
    }
}

}  // namespace
