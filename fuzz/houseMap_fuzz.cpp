// House map text, read by every reader of it over the shipped elements: the
// editor grid, the robbery simulation (which the robbery and replay grids
// and the re-simulator drive) and the server.  The client readers must read
// any text alike (a corrupted map as the default house); whatever the server
// accepts, they must read as the very house the server read, and agree with
// it on the family's ways out.
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "fuzzSupport.h"
#include "grid/HouseGridDisplay.h"
#include "grid/RobHouseGridDisplay.h"
#include "serverReaders.h"
#include "sim/RobberySimulation.h"

namespace {

HouseGridDisplay *editGrid = nullptr;
RobHouseGridDisplay *robGrid = nullptr;

void quietProblems(const char *, const char *) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Sprites and fonts are read relative to the data folder.
    if (chdir(BRICKLORE_SOURCE_DIR "/data") != 0) abort();
    setElementProblemHandler(quietProblems);
    // The server's catalog reads through the loaders and leaves them empty:
    // first.
    std::string error;
    if (!loadServerCatalog("gameElements", &error)) abort();
    setGameElementsFolder("gameElements");
    setElementSignaturesChecked(false);
    initHouseObjects();
    initTools();
    // Freed before the loaders' own tables go at exit, so that the leak
    // check at exit sees nothing.
    atexit([] {
        freeHouseTransitions();
        freeTools();
        freeHouseObjects();
    });
    initHouseTransitions();
    editGrid = new HouseGridDisplay(0, 0);
    robGrid = new RobHouseGridDisplay(0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::string text = cText(std::string((const char *)inData, inSize));

    editGrid->setHouseMap(text.c_str());
    std::string edited = editGrid->getHouseMap();

    // The robbery starts by putting the house's states back (so its text
    // differs), but it reads the same objects into the same cells.
    RobberySimulation sim(RobHouseGridDisplay::getSharedRules());
    sim.setHouseMap(text.c_str());
    std::string simulated = sim.getHouseMap();
    FUZZ_CHECK(editGrid->getFullMapD() == sim.getFullMapD() &&
                   editGrid->getGoalIndex() == sim.getGoalIndex() &&
                   editGrid->getStartIndex() == sim.getStartIndex() &&
                   std::count(edited.begin(), edited.end(), '#') ==
                       std::count(simulated.begin(), simulated.end(), '#'),
               "editor grid and simulation read a different size, vault or start");
    for (int i = 0; i < sim.getNumMapSpots(); i++) {
        FUZZ_CHECK(editGrid->getCellID(i) == sim.getCellID(i) &&
                       editGrid->getCellMobileID(i) == sim.getMobileID(i),
                   "editor grid and simulation read cell %d differently: %d,%d against %d,%d", i,
                   editGrid->getCellID(i), editGrid->getCellMobileID(i), sim.getCellID(i),
                   sim.getMobileID(i));
    }

    robGrid->setHouseMap(text.c_str());
    std::string robbed = robGrid->getHouseMap();
    FUZZ_CHECK(robbed == simulated, "robbery grid reads the map differently %s",
               firstDifference(robbed, simulated).c_str());

    // Read back, the client's own text gives the same house.
    editGrid->setHouseMap(edited.c_str());
    FUZZ_CHECK(editGrid->getHouseMap() == edited, "editor grid round trip");

    std::string written;
    bool familyCanLeave = false;
    if (serverReadHouseMap(text, 255, &written, &familyCanLeave)) {
        FUZZ_CHECK(written == edited, "the server accepts a map the client reads differently %s",
                   firstDifference(written, edited).c_str());
        FUZZ_CHECK(familyCanLeave == (bool)editGrid->doAllFamilyObjectsHaveExitPath(),
                   "client and server disagree on the family's ways out");
    }
    return 0;
}
