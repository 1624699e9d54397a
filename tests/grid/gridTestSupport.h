// Shared pieces of the grid tests: the platform services the grid calls,
// played by the test, and a loaded copy of the shipped house objects.
#ifndef GRID_TEST_SUPPORT_H
#define GRID_TEST_SUPPORT_H

#include <string>
#include <vector>

class Image;

// What the fake platform reports and records.
extern bool testCommandKeyDown;
struct ScreenGrab {
    double x, y, width, height;
};
extern std::vector<ScreenGrab> testScreenGrabs;

// A map string of side inD from a cell function.
template <class F>
std::string makeMap(int inD, F inCell) {
    std::string text;
    for (int i = 0; i < inD * inD; i++) {
        if (i > 0) text += "#";
        text += inCell(i % inD, i / inD);
    }
    return text;
}

// inRows top row first (largest y), one token per cell separated by blanks.
std::string mapFromRows(const std::vector<std::string> &inRows);

#endif
