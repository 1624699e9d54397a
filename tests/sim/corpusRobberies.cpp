#include "corpusRobberies.h"

#include <stdio.h>

#include <utility>
#include <vector>

#include "sim/RobberySimulation.h"
#include "simTestHouses.h"

namespace corpus {

// A random house: exterior walls, a vault, and a mix of every kind of
// object the shipped data has, in rest state 0.
std::string randomHouse(std::mt19937 &inRng, int inD) {
    TestHouse h(inD);
    static const int kinds[] = {oBrick,     oBrick,         oBrick,     oSteel,      oDoorWood,
                                oDoorPower, oDoorSteel,     oWindow,    oPetGate,    oBeadCurtain,
                                oTable,     oBookshelf,     oPit,       oPlate,      oPlate,
                                oSpikes,    oElectricFloor, oLaserGrid, oChainedDog, oCamera,
                                oLamp,      oGenerator,     oWire,      oWire,       oWireH,
                                oWireV,     oCrossing,      oSwitch,    oDog,        oCat};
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

// Plays a robbery with random keys and tool uses.
Outcome playLive(const std::string &inMap, const std::string &inBackpack, int inWifeMoney,
                 std::mt19937 &inRng, const LiveWatch &inWatch) {
    RobberySimulation sim(shippedRules());
    if (inWatch.listenerFor) sim.setMapListener(inWatch.listenerFor(sim));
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
        // Called after every action, also one cut short.  The frames come
        // from the action's number, not the generator, so watching a
        // robbery does not change which robberies the corpus holds.
        struct AfterAction {
            const LiveWatch &watch;
            const RobberySimulation &sim;
            int frames;
            ~AfterAction() {
                if (watch.afterAction) watch.afterAction(sim, frames);
            }
        } after{inWatch, sim, 1 + a % 4};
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
            static const int keys[] = {kKeyRight, kKeyRight, kKeyUp, kKeyDown,
                                       kKeyLeft,  kKeyRight, kKeyUp, kKeyDown};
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

Robbery nextRobbery(int inN, std::mt19937 &inRng, const LiveWatch &inWatch) {
    Robbery r;
    int d = inN % 10 == 9 ? 15 + 2 * (inRng() % 3) : 13;
    r.map = randomHouse(inRng, d);
    r.backpack = "300:2#301:1#302:2#303:1#304:2#305:3#306:1";
    r.wifeMoney = inRng() % 1000;
    r.live = playLive(r.map, r.backpack, r.wifeMoney, inRng, inWatch);
    return r;
}

}  // namespace corpus
