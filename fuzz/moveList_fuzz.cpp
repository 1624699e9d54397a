// Move lists, as the server and the replay receive them, over fixed houses
// of the shipped objects.
//
// Input: action bytes, NUL, a move list text, NUL, a house map text.  The
// action bytes play a live robbery (keys, waits, tool uses) on the house;
// its recorded move list, replayed and re-simulated, must end exactly as
// the live robbery did.  The move list text is re-simulated as it is (any
// text, as a hostile client may send it): it must never crash or hang, and
// give the same outcome twice.  An empty map text picks one of the fixed
// houses by the first action byte.
#include <stdio.h>
#include <string.h>

#include <random>

#include "fuzzSupport.h"
#include "sim/RobberyReplay.h"
#include "sim/RobberySimulation.h"
#include "sim/resimulateRobbery.h"

namespace {

const SimRules *rules = nullptr;
const char *const kBackpack = "300:2#301:1#302:2#303:1#304:2#305:3#306:1";

// A house with a bit of everything, as the determinism corpus builds them.
std::string fixedHouse(unsigned inSeed) {
    std::mt19937 rng(inSeed);
    int d = inSeed % 4 == 3 ? 15 : 13;
    std::vector<std::string> cells(d * d, "0");
    for (int i = 0; i < d * d; i++) {
        int x = i % d, y = i / d;
        if (x == 0 || y == 0 || x == d - 1 || y == d - 1) cells[i] = "1";
    }
    cells[d * (d / 2)] = "0";
    static const int kinds[] = {2,  2,  3,  10, 11, 12, 13, 14, 15, 30, 31, 40, 41, 42,
                                43, 44, 50, 51, 60, 61, 62, 63, 64, 65, 66, 80, 81};
    for (int k = 0; k < d * d / 4; k++) {
        int x = 1 + rng() % (d - 2), y = 1 + rng() % (d - 2);
        if (x == 1 && y == d / 2) continue;
        cells[x + y * d] = std::to_string(kinds[rng() % (sizeof(kinds) / sizeof(kinds[0]))]);
    }
    int family[] = {20, 21, 22};
    for (int f : family) cells[2 + rng() % (d - 3) + (1 + rng() % (d - 2)) * d] = std::to_string(f);
    cells[d - 2 - rng() % 4 + (1 + rng() % (d - 2)) * d] = "999";
    std::string text;
    for (int i = 0; i < d * d; i++) text += (i ? "#" : "") + cells[i];
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SimRules *book = new SimRules();
    if (!book->loadFromFolder(BRICKLORE_SOURCE_DIR "/data/gameElements")) abort();
    rules = book;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::vector<std::string> parts = splitInput(inData, inSize, 3);
    const std::string &actions = parts[0];
    std::string map = cText(parts[2]);
    if (map.empty()) {
        map = fixedHouse(actions.empty() ? 0 : (unsigned char)actions[0] % 8);
    }
    int money = 500;

    // The live robbery.
    RobberySimulation sim(rules);
    sim.setHouseMap(map.c_str());
    sim.setWifeMoney(money);
    int pack[7] = {2, 1, 2, 1, 2, 3, 1};
    for (size_t a = 0; a + 1 < actions.size() && a < 400 && sim.getSuccess() == 0 && !sim.getDead();
         a += 2) {
        int roll = (unsigned char)actions[a], arg = (unsigned char)actions[a + 1];
        if (roll < 40) {
            int slot = arg % 7;
            if (pack[slot] <= 0) continue;
            sim.startUsingTool(300 + slot);
            const std::vector<int> targets = sim.getToolTargets();
            if (targets.empty() || roll < 8) {
                sim.stopUsingTool();
                continue;
            }
            int target = targets[(arg / 7) % targets.size()];
            sim.pickToolTarget(target);
            if (sim.fireToolAt(target)) pack[slot]--;
        } else if (roll < 48) {
            sim.moveRobber(sim.getRobberIndex());
        } else if (roll < 52) {
            sim.robberTriedToLeave();
        } else {
            static const int keys[] = {kKeyRight, kKeyUp, kKeyDown, kKeyLeft};
            sim.specialKeyDown(keys[arg % 4]);
        }
    }
    std::string moves = sim.getMoveList();
    bool gaveUp = moves.back() == 'S';
    sim.processFamilyAndMobilesAtEnd();
    std::string liveMap = sim.getHouseMap();

    ResimOutcome resim;
    if (!resimulateRobbery(rules, map.c_str(), moves.c_str(), money, kBackpack, &resim)) {
        // An unreadable map: the live robbery played the stand-in house,
        // which the re-simulator refuses to judge.
        return 0;
    }
    FUZZ_CHECK(resim.entriesRefused == 0, "the re-simulation refused %d of the live moves %s",
               resim.entriesRefused, moves.c_str());
    FUZZ_CHECK(resim.success == sim.getSuccess() && resim.dead == (sim.getDead() || gaveUp) &&
                   resim.gaveUp == gaveUp,
               "live %d/%d, re-simulated %d/%d for %s", sim.getSuccess(), (int)sim.getDead(),
               resim.success, (int)resim.dead, moves.c_str());
    FUZZ_CHECK(resim.familyKilledCount == sim.getFamilyKilledCount() &&
                   resim.wifeMoney == sim.getWifeMoney() && resim.wifeRobbed == sim.getWifeRobbed(),
               "family outcome differs for %s", moves.c_str());
    FUZZ_CHECK(resim.finalMap == liveMap, "the saved house differs for %s %s", moves.c_str(),
               firstDifference(resim.finalMap, liveMap).c_str());

    RobberyReplay replay(rules);
    replay.setHouseMap(map.c_str());
    replay.setWifeMoney(money);
    replay.setBackpack(kBackpack);
    replay.setMoveList(moves.c_str());
    replay.playAtFullSpeed(1.0);
    int frames = 0;
    while (!replay.getMoveListExhausted() && frames++ < 100000) replay.step(1.0);
    FUZZ_CHECK(replay.getMoveListExhausted(), "the replay never ends");
    replay.processFamilyAndMobilesAtEnd();
    FUZZ_CHECK(replay.getHouseMap() == liveMap, "the replay's house differs for %s", moves.c_str());

    // Any move list text.
    std::string text = cText(parts[1]);
    ResimOutcome first, second;
    resimulateRobbery(rules, map.c_str(), text.c_str(), money, kBackpack, &first);
    resimulateRobbery(rules, map.c_str(), text.c_str(), money, nullptr, &second);
    ResimOutcome again;
    resimulateRobbery(rules, map.c_str(), text.c_str(), money, kBackpack, &again);
    FUZZ_CHECK(formatResimOutcome(first) == formatResimOutcome(again),
               "two re-simulations of one move list differ");
    return 0;
}
