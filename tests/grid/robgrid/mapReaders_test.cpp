// Inputs the fuzz target fuzz_house_map found the map readers to disagree
// on (tests/grid/fuzzFindings): the editor grid, the robbery simulation and
// the robbery grid must read every one of them into the same cells.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid/HouseGridDisplay.h"
#include "grid/RobHouseGridDisplay.h"
#include "sim/RobberySimulation.h"

namespace {

// Returns bare file names, in whatever order the directory yields them. A directory that cannot be
// opened gives an empty list, which the test then reports as a failure instead of passing with
// nothing checked.
std::vector<std::string> findingFiles() {
    std::vector<std::string> files;
    DIR *dir = opendir(BRICKLORE_FUZZ_FINDINGS_DIR);
    if (dir == nullptr) return files;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] != '.') files.push_back(entry->d_name);
    }
    closedir(dir);
    return files;
}

// Binary mode keeps line endings and other odd bytes exactly as the finding stored them.
std::string readFile(const std::string &inPath) {
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MapReaders, FuzzFindingsReadAlike) {
    std::vector<std::string> files = findingFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string &name : files) {
        SCOPED_TRACE(name);
        std::string text = readFile(std::string(BRICKLORE_FUZZ_FINDINGS_DIR) + "/" + name);
        HouseGridDisplay grid(0, 0);
        grid.setHouseMap(text.c_str());
        RobberySimulation sim(RobHouseGridDisplay::getSharedRules());
        sim.setHouseMap(text.c_str());
        RobHouseGridDisplay robGrid(0, 0);
        robGrid.setHouseMap(text.c_str());
        // The sizes must match before the loop below may use one index for both grids, so this
        // check ends the test on failure.
        ASSERT_EQ(grid.getFullMapD(), sim.getFullMapD());
        EXPECT_EQ(grid.getGoalIndex(), sim.getGoalIndex());
        std::string edited = grid.getHouseMap();
        // Cells are joined by '#', so a map of 169 cells holds 168 separators, hence the + 1.
        ASSERT_EQ(std::count(edited.begin(), edited.end(), '#') + 1, sim.getNumMapSpots());
        for (int i = 0; i < sim.getNumMapSpots(); i++) {
            ASSERT_EQ(grid.getCellID(i), sim.getCellID(i)) << "cell " << i;
            ASSERT_EQ(grid.getCellMobileID(i), sim.getMobileID(i)) << "cell " << i;
        }
        EXPECT_EQ(robGrid.getHouseMap(), sim.getHouseMap());
    }
}

}  // namespace
