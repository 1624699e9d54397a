// Element lookups run for every cell of every simulation step; they must be
// constant-time table reads.  Measured over the shipped data, headless.
#include <benchmark/benchmark.h>

#include <vector>

#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"

// The platform services the loaders call; the benchmark needs no window.
const char *translate(const char *inKey) { return inKey; }
void loadingFailed(const char *) {}

namespace {

// Takes the loaders' problem reports and drops them.
void quiet(const char *, const char *) {}

// Loads the whole rule book once and keeps the object IDs, which the benchmarks cycle through. The
// folder and the handler are set before the loaders run.
struct ShippedElements {
    std::vector<int> ids;

    ShippedElements() {
        setGameElementsFolder(BRICKLORE_ELEMENTS_DIR);
        setElementProblemHandler(quiet);
        initHouseObjects();
        initTools();
        initGalleryObjects();
        initHouseTransitions();
        int count;
        // The list comes back as a heap array the caller owns, so it is copied into the vector and
        // freed here.
        int *list = getFullObjectIDList(&count);
        ids.assign(list, list + count);
        delete[] list;
    }
};

// The static is built on the first call, so each benchmark calls this before its timed loop to
// keep the loading out of the figures.
ShippedElements &elements() {
    static ShippedElements loaded;
    return loaded;
}

void BM_IsPropertySet(benchmark::State &state) {
    const std::vector<int> &ids = elements().ids;
    size_t i = 0;
    int p = 0;
    for (auto _ : state) {
        int id = ids[i % ids.size()];
        // The orientation argument runs 0, 1, 2, 3 and the property advances by 7, wrapping at
        // endPropertyID, so successive reads hit different table entries.
        benchmark::DoNotOptimize(isPropertySet(id, (int)(i & 3), (propertyID)p));
        i++;
        p = (p + 7) % endPropertyID;
    }
}
BENCHMARK(BM_IsPropertySet);

void BM_IsPropertySetUnknownID(benchmark::State &state) {
    elements();
    int id = 123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(isPropertySet(id, 1, blocking));
        // The mask keeps the ID within 20 bits and the product within an int: 123456 gives 864193,
        // then 806472.
        id = (id * 7 + 1) & 0xFFFFF;
    }
}
BENCHMARK(BM_IsPropertySetUnknownID);

void BM_CheckTransition(benchmark::State &state) {
    const std::vector<int> &ids = elements().ids;
    size_t i = 0;
    for (auto _ : state) {
        int target = ids[i % ids.size()];
        benchmark::DoNotOptimize(
            checkTransition(target, (int)(i & 3), trigger_player + (int)(i % 9), -1));
        i++;
    }
}
BENCHMARK(BM_CheckTransition);

void BM_LoadHouseObjects(benchmark::State &state) {
    elements();
    for (auto _ : state) {
        initHouseObjects();
    }
}
BENCHMARK(BM_LoadHouseObjects)->Unit(benchmark::kMillisecond);

}  // namespace
