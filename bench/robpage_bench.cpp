// One robbery step as the robbery page takes it (key to the page, the grid,
// the simulation, the page's answer to the grid), headless, on the shipped
// rule book: the busy house of the page benchmark, an empty one, and the
// busy house walked through.
#include <benchmark/benchmark.h>

#include <string>

#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "pages/RobHousePage.h"
#include "testHouses.h"
#include "widgets/elementSprites.h"

namespace {

void quietProblems(const char *, const char *) {}

void loadElements() {
    static bool loaded = false;
    if (!loaded) {
        setGameElementsFolder(BRICKLORE_ELEMENTS_DIR);
        setElementProblemHandler(quietProblems);
        attachElementSprites();
        initHouseObjects();
        initTools();
        initHouseTransitions();
        loaded = true;
    }
}

// inRange(0): 1 the busy house, 0 the empty one, 2 the busy house walked
// through (walkingHouse).  On the first two the robber steps in and out of
// the first tile; on the third he walks in and up and down the hall, the
// shroud opening and closing as he goes.  Every step a whole processing
// step.
void BM_RobberyPageStep(benchmark::State &state) {
    loadElements();
    bool walking = state.range(0) == 2;
    std::string map = walking          ? walkingHouse()
                      : state.range(0) ? robberyHouse()
                                       : emptyWalledHouse();
    RobHousePage page;
    page.setWifeName("Agnes");
    page.setHouseMap(map.c_str());
    page.setBackpackContents("300:2#301:1");
    page.setMaxSeconds(300);
    page.base_makeActive(true);
    int steps = 0;
    for (auto _ : state) {
        int key = steps % 2 == 0 ? 102 : 100;
        if (walking) {
            int from = walkingHouseCell(steps), to = walkingHouseCell(steps + 1);
            key = to == from + 1 ? 102 : to == from - 1 ? 100 : to > from ? 101 : 103;
        }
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
    if (page.getMoveList() == "#" ||
        (walking && page.getGrid()->getRobberIndex() != walkingHouseCell(steps))) {
        state.SkipWithError("the robber did not walk");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RobberyPageStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
