// The determinism corpus: random robberies over random houses built from the
// shipped objects.  The live robbery, its replay and the headless
// re-simulation must end the same way with the same house.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "corpusRobberies.h"
#include "grid/RobberyShroud.h"
#include "sim/RobberyReplay.h"
#include "sim/resimulateRobbery.h"
#include "simTestHouses.h"

namespace {

using namespace corpus;

// FNV-1a, 64 bits: spelled out here so the digest means the same on every
// compiler and standard library.
struct CorpusDigest {
    unsigned long long value = 14695981039346656037ULL;
    void add(const std::string &inText) { addBytes(inText.data(), inText.size()); }
    void addBytes(const void *inBytes, size_t inLength) {
        const unsigned char *bytes = (const unsigned char *)inBytes;
        for (size_t i = 0; i < inLength; i++) {
            value ^= bytes[i];
            value *= 1099511628211ULL;
        }
        // A separator, so "1","23" and "12","3" differ.
        value ^= 0xff;
        value *= 1099511628211ULL;
    }
    void add(long long inNumber) { add(std::to_string(inNumber)); }
    // Bit for bit: every build must ease and fade the same.
    void add(const float *inValues, size_t inCount) { addBytes(inValues, inCount * sizeof(float)); }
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

// What the robbery itself holds at a step beyond its house: what the robber
// sees and is about to see, the family's state and the tools' targets.
unsigned long long simStep(const RobberySimulation &inSim) {
    CorpusDigest d;
    d.add(inSim.getRobberIndex());
    d.add(inSim.getRobberState());
    d.add(inSim.getRobberOrientation());
    d.add(inSim.getVisibleOffsetX());
    d.add(inSim.getVisibleOffsetY());
    std::string tiles;
    for (int s = 0; s < kNumVisTiles; s++) tiles += inSim.isTileVisible(s) ? '1' : '0';
    d.add(tiles);
    d.addBytes(inSim.getTargetVisibleMap(), kNumVisCells);
    d.addBytes(inSim.getTargetVisibleUnderSlipMap(), kNumVisCells);
    d.addBytes(inSim.getTargetPunchThroughMap(), kNumVisTiles);
    for (int m = 0; m < inSim.getNumFamily(); m++) {
        d.add(inSim.getFamilyStatus(m));
        d.add(inSim.getFamilyExitPathProgress(m));
        d.add(inSim.getFamilySeenRobber(m));
    }
    d.add(inSim.getCurrentTool());
    std::string targets;
    for (int t : inSim.getToolTargets()) targets += std::to_string(t) + ",";
    d.add(targets);
    return d.value;
}

// One drawn frame of the shroud as the robbery pages step it: its eased
// maps, both canvases and every fade.
// The canvases are blurred on the CPU, which costs most of the corpus's
// time: they are drawn and digested for every tenth robbery.
void addShroudFrame(CorpusDigest *ioDigest, RobberyShroud *ioShroud, const RobberySimulation &inSim,
                    bool inBlockFading, bool inWithCanvases) {
    uint8_t main[kShroudCanvas * kShroudCanvas], slip[kShroudCanvas * kShroudCanvas];
    ioShroud->setBlockFading(inBlockFading);
    ioShroud->stepFrame(1.0, inWithCanvases ? main : nullptr, inWithCanvases ? slip : nullptr);
    ioDigest->addBytes(ioShroud->getVisibleMap(), kNumVisCells);
    ioDigest->addBytes(ioShroud->getVisibleUnderSlipMap(), kNumVisCells);
    ioDigest->addBytes(ioShroud->getPunchThroughMap(), kNumVisTiles);
    if (inWithCanvases) {
        ioDigest->addBytes(main, sizeof(main));
        ioDigest->addBytes(slip, sizeof(slip));
    }
    ioDigest->add(ioShroud->getFloorFades(), inSim.getNumMapSpots());
    ioDigest->add(ioShroud->getMobileFades(), inSim.getNumMapSpots());
}

// The digests this corpus must give, by its size: a change in what any step
// of a robbery shows changes them (update the file when that is meant).
std::string expectedDigest(int inRobberies) {
    std::ifstream file(BRICKLORE_CORPUS_DIGESTS);
    std::string hex;
    int size;
    while (file >> hex >> size) {
        if (size == inRobberies) return hex;
    }
    return "";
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
        // The live robbery watched as its page draws it: the robbery's own
        // state after each move it recorded, the shroud after every frame.
        std::unique_ptr<RobberyShroud> liveShroud;
        std::vector<unsigned long long> liveSteps;
        size_t liveEntries = 0;
        CorpusDigest liveFrames;
        LiveWatch watch;
        watch.listenerFor = [&](const RobberySimulation &inSim) {
            liveShroud = std::make_unique<RobberyShroud>(&inSim);
            return liveShroud.get();
        };
        watch.afterAction = [&](const RobberySimulation &inSim, int inFrames) {
            if (inSim.getMoveEntries().size() != liveEntries) {
                liveEntries = inSim.getMoveEntries().size();
                liveSteps.push_back(simStep(inSim));
            }
            for (int f = 0; f < inFrames; f++) {
                addShroudFrame(&liveFrames, liveShroud.get(), inSim, false, n % 10 == 3);
            }
        };
        const Robbery robbery = nextRobbery(n, rng, watch);
        const std::string &map = robbery.map, &backpack = robbery.backpack;
        const int money = robbery.wifeMoney;
        const Outcome &live = robbery.live;
        bool gaveUp = live.moves.size() >= 1 && live.moves.back() == 'S';

        ResimOutcome resim;
        resimulateRobbery(shippedRules(), map.c_str(), live.moves.c_str(), money, backpack.c_str(),
                          &resim);

        // The replay at full speed, with its shroud stepped every frame.
        RobberyReplay replay(shippedRules());
        RobberyShroud replayShroud(&replay);
        replay.setMapListener(&replayShroud);
        replay.setHouseMap(map.c_str());
        replay.setWifeMoney(money);
        replay.setBackpack(backpack.c_str());
        replay.setMoveList(live.moves.c_str());
        replay.playAtFullSpeed(1.0);
        std::vector<unsigned long long> replaySteps;
        size_t replayEntries = 0;
        CorpusDigest replayFrames;
        int frames = 0;
        while (!replay.getMoveListExhausted() && frames++ < 100000) {
            replay.step(1.0);
            if (replay.getMoveEntries().size() != replayEntries) {
                replayEntries = replay.getMoveEntries().size();
                replaySteps.push_back(simStep(replay));
            }
            addShroudFrame(&replayFrames, &replayShroud, replay, replay.getVisibilityToggle(),
                           n % 10 == 3);
        }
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
        // Step by step, the replay's robbery is the live one.
        ASSERT_EQ(liveSteps, replaySteps);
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
        for (unsigned long long step : liveSteps) digest.add((long long)step);
        digest.add((long long)liveFrames.value);
        digest.add((long long)replayFrames.value);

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
    const std::string expected = expectedDigest(kRobberies);
    if (!expected.empty()) {
        EXPECT_EQ(expected, digest.hex()) << "a step of some robbery shows something else now";
    }
}

}  // namespace
