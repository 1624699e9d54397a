// One robbery step as the robbery page takes it (key to the page, the grid,
// the simulation, the page's answer to the grid), headless, on the shipped
// rule book: the busy house of the page benchmark and an empty one.
#include <benchmark/benchmark.h>

#include <string>

#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "pages/RobHousePage.h"

namespace {

void quietProblems(const char *, const char *) {}

void loadElements() {
    static bool loaded = false;
    if (!loaded) {
        setGameElementsFolder(BRICKLORE_ELEMENTS_DIR);
        setElementProblemHandler(quietProblems);
        initHouseObjects();
        initTools();
        initHouseTransitions();
        loaded = true;
    }
}

// Top row first, as in the robbery page's frame benchmark.
const char *busyRows[13] = {
    "1 1 1 1 1 1 1 1 1 1 1 1 1",          "1 31 0 33 2 60 61 61 61 50 0 0 1",
    "1 0 0 0 10 0 0 0 43 0 51 0 1",       "1 32 0 30 2 0 65 0 44 0 0 52 1",
    "1 2 13 2 2 0 62 64 63 0 0 0 1",      "1 0 0 0 2 0 0 0 0 0 45 0 1",
    "0 0 0 0 11 0 20 0 41 0 42 999 1",    "1 0 0 0 2 0 0 0 0 0 0 0 1",
    "1 3 3 12 3 0 22 0 40 0 0,81 0 1",    "1 0 0 0 3 0 0 0 0 0 14 15 1",
    "1 21:2 0 0 3 0 2:2 0 13:2 0 0 0 1",  "1 0 0 0 3 0 998 0 0 0 0 0 1",
    "1 1 1 1 1 1 1 1 1 1 1 1 1",
};

std::string busyHouse() {
    std::string text;
    for (int y = 0; y < 13; y++) {
        std::string row = busyRows[12 - y];
        size_t start = 0;
        for (int x = 0; x < 13; x++) {
            size_t end = row.find(' ', start);
            if (end == std::string::npos) end = row.size();
            if (x > 0 || y > 0) text += "#";
            text += row.substr(start, end - start);
            start = end + 1;
        }
    }
    return text;
}

std::string emptyHouse() {
    std::string text;
    for (int i = 0; i < 169; i++) {
        int x = i % 13, y = i / 13;
        bool wall = (x == 0 || y == 0 || x == 12 || y == 12) && i != 78;
        text += (i > 0 ? "#" : "") + std::string(i == 89 ? "999" : wall ? "1" : "0");
    }
    return text;
}

// inRange(0): 1 the busy house, 0 the empty one.  The robber steps in and
// out of the first tile, every step a whole processing step.
void BM_RobberyPageStep(benchmark::State &state) {
    loadElements();
    std::string map = state.range(0) ? busyHouse() : emptyHouse();
    RobHousePage page;
    page.setWifeName("Agnes");
    page.setHouseMap(map.c_str());
    page.setBackpackContents("300:2#301:1");
    page.setMaxSeconds(300);
    page.base_makeActive(true);
    int steps = 0;
    for (auto _ : state) {
        int key = steps % 2 == 0 ? 102 : 100;
        page.base_specialKeyDown(key);
        page.base_specialKeyUp(key);
        if (++steps == 200 || page.getDone() || page.getGrid()->getDead()) {
            state.PauseTiming();
            page.setHouseMap(map.c_str());
            page.base_makeActive(true);
            steps = 0;
            state.ResumeTiming();
        }
    }
    // The keys must have walked the robber, or nothing was timed.
    char *moves = page.getMoveList();
    if (std::string(moves) == "#") {
        state.SkipWithError("the robber never moved");
    }
    delete[] moves;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RobberyPageStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
