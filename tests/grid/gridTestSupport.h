// Shared pieces of the grid tests: the platform services the grid calls,
// played by the test, and a loaded copy of the shipped house objects.
#ifndef GRID_TEST_SUPPORT_H
#define GRID_TEST_SUPPORT_H

#include <string>
#include <utility>
#include <vector>

#include "shell/PageComponent.h"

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

// A map of side inD, empty floor but for the given cells (index, token).
inline std::string floorMap(int inD, std::vector<std::pair<int, std::string>> inCells) {
    std::vector<std::string> cells(inD * inD, "0");
    for (auto &c : inCells) cells[c.first] = c.second;
    std::string text;
    for (int i = 0; i < inD * inD; i++) {
        if (i > 0) text += "#";
        text += cells[i];
    }
    return text;
}

// A page stand-in that keeps the last tool tip.
class TipRoot : public PageComponent {
  public:
    TipRoot() : PageComponent(0, 0) {}
    void setToolTip(const char *inTip) override { tip = inTip == nullptr ? "(none)" : inTip; }
    std::string tip;
};

#endif
