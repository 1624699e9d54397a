// The house model as the server and the edit page use it: map text in and
// out, the edit cost diff and the family exit paths, headless.
#include <benchmark/benchmark.h>

#include <string>

#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "grid/HouseGridDisplay.h"
#include "ostrakit/game/doublePair.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/util/TranslationManager.h"
#include "widgets/HouseObjectPicker.h"
#include "widgets/elementSprites.h"

// Platform services the grid calls; no window here.
char isCommandKeyDown() { return false; }
const char *translate(const char *inKey) { return TranslationManager::translate(inKey); }
// Signature checks belong to the element tests; here the data only has to load.
void loadingFailed(const char *) {}
Image *getScreenRegion(double, double, double, double) { return nullptr; }
static doublePair benchViewCenter = {0, 0};
doublePair getViewCenterPosition() { return benchViewCenter; }
void setViewCenterPosition(float inX, float inY) { benchViewCenter = {inX, inY}; }

namespace {

void quietProblems(const char *, const char *) {}

void loadObjects() {
    static bool loaded = false;
    if (!loaded) {
        setGameElementsFolder(BRICKLORE_ELEMENTS_DIR);
        setElementProblemHandler(quietProblems);
        attachElementSprites();
        initHouseObjects();
        loaded = true;
    }
}

// A lived-in house: outer walls, rooms of brick with doors, furniture,
// stuck rubble, pets and the family, the vault beside the start.
std::string livedInHouse(int inD) {
    std::string text;
    for (int i = 0; i < inD * inD; i++) {
        int x = i % inD, y = i / inD;
        const char *cell = "0";
        if (x == 0 && y == inD / 2)
            cell = "0";
        else if (x == 1 && y == inD / 2)
            cell = "999";
        else if (x == 0 || y == 0 || x == inD - 1 || y == inD - 1)
            cell = "1";
        else if (y % 6 == 0)
            cell = (x % 5 == 2) ? "10" : "2";
        else if (x % 7 == 3 && y % 3 == 1)
            cell = "30";
        else if (x % 11 == 5 && y % 4 == 2)
            cell = "31:0";
        else if (x % 13 == 8 && y % 5 == 3)
            cell = "2:2";
        else if (x % 9 == 4 && y % 6 == 4)
            cell = "0,80";
        // The family, once each (more is no house).
        if (x == inD - 3 && y == 2) cell = "20";
        if (x == inD - 4 && y == 3) cell = "21";
        if (x == inD - 5 && y == 4) cell = "22";
        text += (i > 0 ? "#" : "");
        text += cell;
    }
    return text;
}

// Corridor rows between rows of furniture, a corridor down the west side
// to the start, the three family members in the far corners: every member
// has a long way out.
std::string crowdedHouse(int inD) {
    std::string text;
    for (int i = 0; i < inD * inD; i++) {
        int x = i % inD, y = i / inD;
        const char *cell = "0";
        if (x > 0 && y % 2 == 1) {
            cell = "30";
        }
        if (x == inD - 1 && y == 2) cell = "20";
        if (x == inD - 1 && y == inD - 1) cell = "21";
        if (x == inD - 2 && y == inD - 1) cell = "22";
        if (x == 2 && y == 0) cell = "999";
        text += (i > 0 ? "#" : "");
        text += cell;
    }
    return text;
}

void BM_MapParseAndWrite(benchmark::State &state) {
    loadObjects();
    int d = (int)state.range(0);
    std::string map = livedInHouse(d);
    HouseGridDisplay grid(0, 0);
    for (auto _ : state) {
        grid.setHouseMap(map.c_str());
        std::string written = grid.getHouseMap();
        benchmark::DoNotOptimize(written);
    }
    state.SetLabel(std::to_string(d) + " x " + std::to_string(d));
}
BENCHMARK(BM_MapParseAndWrite)->Arg(13)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_EditDiff64(benchmark::State &state) {
    loadObjects();
    HouseObjectPicker picker(0, 0, false);
    picker.setPriceList("x:80@20#30@5:y");
    picker.setSelectedObject(80);
    HouseGridDisplay grid(0, 0, &picker);
    grid.setHouseMap(crowdedHouse(64).c_str());
    // Dogs replace every fifth table, edited window by window as a player
    // would.
    int edits = 0;
    for (int oy = 0; oy <= 51; oy += 13) {
        for (int ox = 0; ox <= 51; ox += 13) {
            grid.setVisibleOffset(ox, oy);
            for (int s = 0; s < 169; s += 5) {
                int full = grid.subToFull(s);
                if (grid.getCellID(full) != 30 || full == grid.getRobberIndex()) continue;
                float x = (float)(0.875 * (s % 13) - 5.25), y = (float)(0.875 * (s / 13) - 5.25);
                grid.pointerDown(x, y);
                grid.pointerUp(x, y);
                edits++;
            }
        }
    }
    if (grid.getEditDiff().size() != 2) {
        state.SkipWithError("the edits should show as dogs placed and tables erased");
    }
    for (auto _ : state) {
        std::vector<GridDiffRecord> diff = grid.getEditDiff();
        benchmark::DoNotOptimize(diff);
    }
    state.SetLabel(std::to_string(edits) + " edits");
}
BENCHMARK(BM_EditDiff64)->Unit(benchmark::kMicrosecond);

void BM_CheckExitPaths(benchmark::State &state) {
    loadObjects();
    HouseGridDisplay grid(0, 0);
    grid.setHouseMap(crowdedHouse((int)state.range(0)).c_str());
    if (!grid.doAllFamilyObjectsHaveExitPath()) {
        state.SkipWithError("the crowded house should let everyone out");
        return;
    }
    for (auto _ : state) {
        grid.checkExitPaths();
    }
}
// 64: the size the house checks are sized for; 255: the largest map read,
// which is what a hostile upload costs the server.
BENCHMARK(BM_CheckExitPaths)->Arg(64)->Arg(255)->Unit(benchmark::kMillisecond);

// The worst house to load: open floor, the start tile walled in, the whole
// family far away, so every member's search visits every cell in vain.
// Loading includes the exit path check.
void BM_LoadWalledInStart(benchmark::State &state) {
    loadObjects();
    int d = (int)state.range(0);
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
    HouseGridDisplay grid(0, 0);
    for (auto _ : state) {
        grid.setHouseMap(text.c_str());
    }
    if (grid.doAllFamilyObjectsHaveExitPath()) {
        state.SkipWithError("the walled-in start should let nobody out");
    }
}
BENCHMARK(BM_LoadWalledInStart)->Arg(128)->Arg(255)->Unit(benchmark::kMillisecond);

}  // namespace
