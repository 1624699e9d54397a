// Shared by the robbery tests: the shipped rule book and a small house
// builder (13 x 13 unless told otherwise, exterior walls, the entrance at
// the start tile).
#ifndef BRICKLORE_SIM_TEST_HOUSES_H
#define BRICKLORE_SIM_TEST_HOUSES_H

#include <string>
#include <vector>

#include "sim/simRules.h"

// Ids of the shipped data set.
enum {
    oFloor = 0,
    oExterior = 1,
    oBrick = 2,
    oSteel = 3,
    oDoorWood = 10,
    oDoorPower = 11,
    oDoorSteel = 12,
    oWindow = 13,
    oPetGate = 14,
    oBeadCurtain = 15,
    oWife = 20,
    oSon = 21,
    oDaughter = 22,
    oTable = 30,
    oBookshelf = 31,
    oPit = 40,
    oPlate = 41,
    oSpikes = 42,
    oElectricFloor = 43,
    oLaserGrid = 44,
    oChainedDog = 45,
    oCamera = 50,
    oLamp = 51,
    oGenerator = 60,
    oWire = 61,
    oWireH = 62,
    oWireV = 63,
    oCrossing = 64,
    oSwitch = 65,
    oDog = 80,
    oCat = 81,
    oVault = 999,
    tSaw = 300,
    tCrowbar = 301,
    tPlank = 302,
    tMeat = 303,
    tCutters = 304,
    tDart = 305,
    tExplosive = 306
};

// Loads the rules on the first call and hands every later caller the same object. The const return
// keeps one test from changing the rules for the others.
inline const SimRules *shippedRules() {
    static SimRules *sRules = nullptr;
    if (sRules == nullptr) {
        sRules = new SimRules();
        sRules->loadFromFolder(BRICKLORE_ELEMENTS_DIR);
    }
    return sRules;
}

struct TestHouse {
    int d;
    std::vector<std::string> cells;
    explicit TestHouse(int inD = 13) : d(inD), cells(inD * inD, "0") {
        for (int i = 0; i < d * d; i++) {
            int x = i % d, y = i / d;
            if (x == 0 || y == 0 || x == d - 1 || y == d - 1) {
                cells[i] = "1";
            }
        }
        // The start tile lies on the x = 0 edge, so the loop above has just made it a wall;
        // opening it has to come afterwards.
        cells[start()] = "0";
    }
    // Left edge, middle row: for d = 13 this is 13 * 6 = 78, which is x 0, y 6.
    int start() const { return d * (d / 2); }
    // Nothing checks the range: with d = 13, x 13 on row 2 gives 39, the same cell as x 0 on row
    // 3.
    int at(int inX, int inY) const { return inX + inY * d; }
    TestHouse &put(int inX, int inY, const std::string &inCell) {
        cells[at(inX, inY)] = inCell;
        return *this;
    }
    TestHouse &put(int inX, int inY, int inID) { return put(inX, inY, std::to_string(inID)); }
    // Joins the cells from row 0 upwards with "#" between neighbours and none at the end, so 169
    // cells carry 168 separators.
    std::string map() const {
        std::string s;
        for (size_t i = 0; i < cells.size(); i++) {
            if (i > 0) s += "#";
            s += cells[i];
        }
        return s;
    }
};

#endif
