// Speed of the robbery simulation: one robbery step, the engine and the line
// of sight alone, the shroud of one frame, and headless re-simulation.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "grid/RobberyShroud.h"
#include "sim/RobberySimulation.h"
#include "sim/houseTransitionsEngine.h"
#include "sim/resimulateRobbery.h"
#include "sim/robberyVisibility.h"
#include "sim/simRules.h"

namespace {

const SimRules *rules() {
    static SimRules *sRules = nullptr;
    if (sRules == nullptr) {
        sRules = new SimRules();
        sRules->loadFromFolder(BRICKLORE_ELEMENTS_DIR);
    }
    return sRules;
}

// 13 x 13 with a generator feeding wires, a lamp, an electric floor and a
// power door; a pressure plate and a switch; a camera; a dog and a cat behind
// a pet gate; the wife and the son in a side room; rooms with doors.
std::string busyHouse() {
    std::vector<std::string> c(169, "0");
    auto put = [&](int x, int y, const char *cell) { c[x + y * 13] = cell; };
    for (int i = 0; i < 169; i++) {
        int x = i % 13, y = i / 13;
        if (x == 0 || y == 0 || x == 12 || y == 12) c[i] = "1";
    }
    put(0, 6, "0");
    for (int y = 1; y < 12; y++) put(6, y, "2");
    put(6, 6, "11");  // power door in the middle wall
    put(6, 3, "10");  // wooden door
    put(7, 9, "60");  // generator
    for (int x = 8; x < 11; x++) put(x, 9, "61");
    put(7, 8, "61");
    put(7, 7, "61");
    put(7, 6, "61");
    put(8, 10, "51");  // lamp
    put(10, 8, "43");  // electric floor
    put(11, 9, "63");
    put(11, 10, "44");  // laser grid under a vertical wire
    put(3, 6, "41");    // pressure plate
    put(4, 8, "65");    // switch
    put(2, 10, "50");   // camera
    put(3, 2, "14");    // pet gate
    put(2, 2, "80");    // dog
    put(4, 1, "81");    // cat
    put(2, 1, "2");
    put(3, 1, "2");
    put(1, 3, "2");
    put(2, 3, "2");
    put(4, 3, "2");
    put(5, 3, "2");
    put(9, 3, "20");   // wife
    put(10, 2, "21");  // son
    put(10, 11, "999");
    std::string s;
    for (size_t i = 0; i < c.size(); i++) s += (i ? "#" : "") + c[i];
    return s;
}

// inRange(0): 1 reuses recent line-of-sight results, 0 computes every one.
void BM_RobberyStep(benchmark::State &state) {
    RobberySimulation sim(rules());
    sim.setVisibilityCacheEnabled(state.range(0) != 0);
    std::string map = busyHouse();
    sim.setHouseMap(map.c_str());
    sim.specialKeyDown(kKeyRight);
    int steps = 0;
    for (auto _ : state) {
        // A wait on the spot: the whole processing step runs.
        sim.moveRobber(sim.getRobberIndex());
        if (++steps == 200 || sim.getDead() || sim.getSuccess() != 0) {
            state.PauseTiming();
            sim.setHouseMap(map.c_str());
            sim.specialKeyDown(kKeyRight);
            steps = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RobberyStep)->Arg(0)->Arg(1);

void BM_EngineStep(benchmark::State &state) {
    RobberySimulation sim(rules());
    sim.setHouseMap(busyHouse().c_str());
    std::vector<int> ids(169), states(169), mids(169), mstates(169), starts(169);
    for (int i = 0; i < 169; i++) {
        ids[i] = sim.getCellID(i);
        states[i] = sim.getCellState(i);
        mids[i] = sim.getMobileID(i);
        mstates[i] = sim.getMobileState(i);
        starts[i] = sim.getMobileStartingPosition(i);
    }
    std::vector<float> fades(169, 1.0f);
    TransitionEngine engine(rules());
    for (auto _ : state) {
        engine.applyTransitions(ids.data(), states.data(), mids.data(), mstates.data(),
                                starts.data(), fades.data(), 13, 13, 42, 41, 78);
    }
}
BENCHMARK(BM_EngineStep);

// The worst house a robbery loads: 255 wide, open floor, the start tile
// walled in and the family far away, so no member has a way out (the exit
// paths are searched twice at the start of a robbery).
void BM_RobberyStartWalledIn255(benchmark::State &state) {
    const int d = 255;
    std::string text;
    for (int i = 0; i < d * d; i++) {
        int x = i % d, y = i / d;
        const char *cell = "0";
        if ((x == 1 && y == d / 2) || (x == 0 && (y == d / 2 - 1 || y == d / 2 + 1))) cell = "1";
        if (y == 0 && x >= d - 3) cell = x == d - 1 ? "20" : x == d - 2 ? "21" : "22";
        if (x == 2 && y == 0) cell = "999";
        text += (i > 0 ? "#" : "");
        text += cell;
    }
    for (auto _ : state) {
        RobberySimulation sim(rules());
        sim.setHouseMap(text.c_str());
        benchmark::DoNotOptimize(sim.getNumFamily());
    }
}
BENCHMARK(BM_RobberyStartWalledIn255)->Unit(benchmark::kMillisecond);

void BM_LineOfSight(benchmark::State &state) {
    VisibilityInput in = {};
    for (int t = 0; t < 169; t++) {
        int col = t % 13, row = t / 13;
        in.visionBlocking[t] = col == 0 || row == 0 || col == 12 || row == 12 || col == 6;
    }
    in.visionBlocking[6 + 6 * 13] = false;
    in.robberCol = 3;
    in.robberRow = 5;
    VisibilityResult out;
    for (auto _ : state) {
        computeRobberVisibility(in, &out);
        benchmark::DoNotOptimize(out.tileVisible[0]);
    }
}
BENCHMARK(BM_LineOfSight);

void BM_ShroudFrame(benchmark::State &state) {
    RobberySimulation sim(rules());
    RobberyShroud shroud(&sim);
    sim.setMapListener(&shroud);
    sim.setHouseMap(busyHouse().c_str());
    sim.specialKeyDown(kKeyRight);
    uint8_t main[64 * 64], slip[64 * 64];
    for (auto _ : state) {
        // Both shroud canvases, punch-through and every fade of one frame.
        shroud.stepFrame(1.0, main, slip);
        benchmark::DoNotOptimize(main[2000]);
    }
}
BENCHMARK(BM_ShroudFrame);

void BM_Resimulation(benchmark::State &state) {
    // A walk around the west room, back and forth, 2000 moves.
    std::string moves;
    const int loop[] = {79, 80, 81, 94, 93, 92, 105, 106, 107, 94, 81, 80};
    for (int k = 0; k < 2000; k++) {
        moves += (k ? "#m" : "m") + std::to_string(loop[k % 12]);
    }
    std::string map = busyHouse();
    ResimOutcome out;
    long long played = 0;
    for (auto _ : state) {
        resimulateRobbery(rules(), map.c_str(), moves.c_str(), 100, nullptr, &out);
        played += out.entriesPlayed;
    }
    state.counters["moves/s"] = benchmark::Counter((double)played, benchmark::Counter::kIsRate);
    state.counters["moves_played"] = out.entriesPlayed;
}
BENCHMARK(BM_Resimulation)->Unit(benchmark::kMillisecond);

// Random robberies over random houses (as in the determinism corpus): the
// robber mostly walks into new ground, so this is the realistic rate.
struct RecordedRobbery {
    std::string map, moves;
};

std::vector<RecordedRobbery> recordRandomRobberies(int inCount) {
    std::mt19937 rng(77);
    std::vector<RecordedRobbery> out;
    static const char *kinds[] = {"2",  "2",  "2",  "10", "11", "13", "14", "15", "30", "40",
                                  "41", "42", "43", "44", "45", "50", "51", "60", "61", "61",
                                  "62", "63", "64", "65", "80", "81", "31", "3",  "12", "2"};
    while ((int)out.size() < inCount) {
        std::vector<std::string> c(169, "0");
        for (int i = 0; i < 169; i++) {
            int x = i % 13, y = i / 13;
            if (x == 0 || y == 0 || x == 12 || y == 12) c[i] = "1";
        }
        c[78] = "0";
        int objects = 121 * (20 + rng() % 25) / 100;
        for (int k = 0; k < objects; k++) {
            int x = 1 + rng() % 11, y = 1 + rng() % 11;
            if (!(x == 1 && y == 6)) c[x + y * 13] = kinds[rng() % 30];
        }
        c[2 + rng() % 10 + (1 + rng() % 11) * 13] = "21";
        c[11 - rng() % 3 + (1 + rng() % 11) * 13] = "999";
        std::string map;
        for (size_t i = 0; i < c.size(); i++) map += (i ? "#" : "") + c[i];
        RobberySimulation sim(rules());
        sim.setHouseMap(map.c_str());
        static const int keys[] = {kKeyRight, kKeyRight, kKeyUp, kKeyDown, kKeyLeft, kKeyUp};
        for (int a = 0; a < 200 && sim.getSuccess() == 0 && !sim.getDead(); a++) {
            if (rng() % 10 == 0) {
                int tools[] = {300, 304, 305, 306};
                sim.startUsingTool(tools[rng() % 4]);
                if (!sim.getToolTargets().empty()) {
                    sim.fireToolAt(sim.getToolTargets()[0]);
                } else {
                    sim.stopUsingTool();
                }
            } else {
                int k = keys[rng() % 6];
                if (k == kKeyLeft && sim.getRobberIndex() == 79) continue;  // stay inside
                sim.specialKeyDown(k);
            }
        }
        if (sim.getMoveEntries().size() >= 20) {
            out.push_back({map, sim.getMoveList()});
        }
    }
    return out;
}

void BM_ResimulationRandomRobberies(benchmark::State &state) {
    static const std::vector<RecordedRobbery> robberies = recordRandomRobberies(100);
    ResimOutcome out;
    long long played = 0;
    for (auto _ : state) {
        for (const RecordedRobbery &r : robberies) {
            resimulateRobbery(rules(), r.map.c_str(), r.moves.c_str(), 100, nullptr, &out);
            played += out.entriesPlayed;
        }
    }
    state.counters["moves/s"] = benchmark::Counter((double)played, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResimulationRandomRobberies)->Unit(benchmark::kMillisecond);

}  // namespace
