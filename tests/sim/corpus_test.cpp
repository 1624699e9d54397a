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

#include "sim/RobberyReplay.h"
#include "sim/RobberySimulation.h"
#include "sim/resimulateRobbery.h"
#include "simTestHouses.h"

namespace {

// A random house: exterior walls, a vault, and a mix of every kind of
// object the shipped data has, in rest state 0.
std::string randomHouse(std::mt19937 &inRng, int inD) {
    TestHouse h(inD);
    static const int kinds[] = {oBrick,   oBrick,     oBrick,      oSteel,       oDoorWood,
                                oDoorPower, oDoorSteel, oWindow,   oPetGate,     oBeadCurtain,
                                oTable,   oBookshelf, oPit,        oPlate,       oPlate,
                                oSpikes,  oElectricFloor, oLaserGrid, oChainedDog, oCamera,
                                oLamp,    oGenerator, oWire,       oWire,        oWireH,
                                oWireV,   oCrossing,  oSwitch,     oDog,         oCat};
    const int numKinds = sizeof(kinds) / sizeof(kinds[0]);
    int interior = (inD - 2) * (inD - 2);
    int objects = interior * (20 + inRng() % 25) / 100;
    for (int k = 0; k < objects; k++) {
        int x = 1 + inRng() % (inD - 2), y = 1 + inRng() % (inD - 2);
        if (x == 1 && y == inD / 2) continue;  // keep the doorway free
        h.put(x, y, kinds[inRng() % numKinds]);
    }
    // Family members and the vault last, so nothing overwrites them.
    static const int family[] = {oWife, oSon, oDaughter};
    // The draws are sequenced (y before x, as the corpus always had them):
    // the order in which a call's arguments are evaluated is the
    // compiler's choice, and every compiler must build the same houses.
    for (int f : family) {
        if (inRng() % 3 != 0) {
            int y = 1 + inRng() % (inD - 2);
            int x = 2 + inRng() % (inD - 3);
            h.put(x, y, f);
        }
    }
    int vaultY = 1 + inRng() % (inD - 2);
    int vaultX = inD - 2 - inRng() % 4;
    h.put(vaultX, vaultY, oVault);
    return h.map();
}

struct Outcome {
    int success;
    bool dead;
    int deathID, deathState;
    bool wifeKilledRobber, wifeKilled, wifeRobbed;
    int killed;
    int wifeMoney;
    std::string map;
    std::string moves;
};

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

// Plays a robbery with random keys and tool uses.
Outcome playLive(const std::string &inMap, const std::string &inBackpack, int inWifeMoney,
                 std::mt19937 &inRng) {
    RobberySimulation sim(shippedRules());
    sim.setHouseMap(inMap.c_str());
    sim.setWifeMoney(inWifeMoney);
    std::vector<std::pair<int, int>> pack;
    {
        size_t start = 0;
        while (start < inBackpack.size()) {
            size_t hash = inBackpack.find('#', start);
            if (hash == std::string::npos) hash = inBackpack.size();
            int id, q;
            if (sscanf(inBackpack.substr(start, hash - start).c_str(), "%d:%d", &id, &q) == 2) {
                pack.emplace_back(id, q);
            }
            start = hash + 1;
        }
    }
    int actions = 10 + inRng() % 80;
    for (int a = 0; a < actions && sim.getSuccess() == 0 && !sim.getDead(); a++) {
        int roll = inRng() % 100;
        if (roll < 18 && !pack.empty()) {
            auto &slot = pack[inRng() % pack.size()];
            if (slot.second <= 0) continue;
            sim.startUsingTool(slot.first);
            const std::vector<int> targets = sim.getToolTargets();
            if (targets.empty() || inRng() % 5 == 0) {
                sim.stopUsingTool();
                continue;
            }
            int target = targets[inRng() % targets.size()];
            sim.pickToolTarget(target);
            if (sim.fireToolAt(target)) {
                slot.second--;
            }
        } else if (roll < 20) {
            sim.moveRobber(sim.getRobberIndex());  // a refused move: a wait
        } else {
            // Mostly east, towards the vault.
            static const int keys[] = {kKeyRight, kKeyRight, kKeyUp, kKeyDown, kKeyLeft,
                                       kKeyRight, kKeyUp, kKeyDown};
            sim.specialKeyDown(keys[inRng() % 8]);
        }
    }
    Outcome o;
    o.moves = sim.getMoveList();  // "S" when given up
    sim.processFamilyAndMobilesAtEnd();
    o.success = sim.getSuccess();
    o.dead = sim.getDead();
    o.deathID = sim.getDeathSourceID();
    o.deathState = sim.getDeathSourceState();
    o.wifeKilledRobber = sim.getWifeKilledRobber();
    o.wifeKilled = sim.getWifeKilled();
    o.wifeRobbed = sim.getWifeRobbed();
    o.killed = sim.getFamilyKilledCount();
    o.wifeMoney = sim.getWifeMoney();
    o.map = sim.getHouseMap();
    return o;
}

TEST(Corpus, LiveReplayAndResimulationAgree) {
    // 1000 in every test run; BRICKLORE_CORPUS_SIZE asks for more.
    int kRobberies = 1000;
    if (getenv("BRICKLORE_CORPUS_SIZE") != nullptr) {
        kRobberies = atoi(getenv("BRICKLORE_CORPUS_SIZE"));
    }
    std::mt19937 rng(20261221);
    // One digest of every house, outcome and final map: builds by other
    // compilers and optimisation levels must arrive at the same one
    // (scripts/corpus-digests.sh).
    CorpusDigest digest;
    int successes = 0, deaths = 0, left = 0, toolUses = 0, familyDeaths = 0;
    for (int n = 0; n < kRobberies; n++) {
        int d = n % 10 == 9 ? 15 + 2 * (rng() % 3) : 13;
        std::string map = randomHouse(rng, d);
        std::string backpack = "300:2#301:1#302:2#303:1#304:2#305:3#306:1";
        int money = rng() % 1000;
        Outcome live = playLive(map, backpack, money, rng);
        bool gaveUp = live.moves.size() >= 1 && live.moves.back() == 'S';

        ResimOutcome resim;
        resimulateRobbery(shippedRules(), map.c_str(), live.moves.c_str(), money,
                          backpack.c_str(), &resim);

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
