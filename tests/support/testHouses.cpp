/*
 * Builds map strings for 13 x 13 houses, or larger ones when everyObjectHouse is given a bigger
 * side. Two houses are tables of rows that mapOfRows turns from top-first into bottom-first order,
 * a third swaps one row of such a table, and the plain ones are generated cell by cell. In a 13 x
 * 13 house a cell's number is y * 13 + x from the lower left, which walkingHouseCell relies on.
 */
#include "testHouses.h"

namespace {

// Top row first.
const char *everyObjectRows[13] = {
    "1 1 1 1 1 1 1 1 1 1 1 1 1",          "1 31 0 33 2 60 61 61 61 50 0 0 1",
    "1 0 0 0 10 0 0 0 43 0 51 0 1",       "1 32 0 30 2 0 65 0 44 0 0 52 1",
    "1 2 13 2 2 0 62 64 63 0 0 0 1",      "1 0 0 0 2 0 0 0 0 0 45 0 1",
    "0 999 0,80 0 11 0 20 0 41 0 42 0 1", "1 0 0 0 2 0 0 0 0 0 0 0 1",
    "1 3 3 12 3 0 22 0 40 0 0,81 0 1",    "1 0 0 0 3 0 0 0 0 0 14 15 1",
    "1 21:2 0 0 3 0 2:2 0 13:2 0 0 0 1",  "1 0 0 0 3 0 998 0 0 0 0 0 1",
    "1 1 1 1 1 1 1 1 1 1 1 1 1",
};

// Only the door row differs from the one above.
const char *robberyRows[13] = {
    "1 1 1 1 1 1 1 1 1 1 1 1 1",         "1 31 0 33 2 60 61 61 61 50 0 0 1",
    "1 0 0 0 10 0 0 0 43 0 51 0 1",      "1 32 0 30 2 0 65 0 44 0 0 52 1",
    "1 2 13 2 2 0 62 64 63 0 0 0 1",     "1 0 0 0 2 0 0 0 0 0 45 0 1",
    "0 0 0 0 11 0 20 0 41 0 42 999 1",   "1 0 0 0 2 0 0 0 0 0 0 0 1",
    "1 3 3 12 3 0 22 0 40 0 0,81 0 1",   "1 0 0 0 3 0 0 0 0 0 14 15 1",
    "1 21:2 0 0 3 0 2:2 0 13:2 0 0 0 1", "1 0 0 0 3 0 998 0 0 0 0 0 1",
    "1 1 1 1 1 1 1 1 1 1 1 1 1",
};

// Cuts each row at its spaces. Every row must hold 13 cells: with fewer, start would pass the end
// of the string and substr would throw.
std::string mapOfRows(const char *const inRows[13], int inSide) {
    std::string text;
    for (int y = 0; y < inSide; y++) {
        std::string row = y < 13 ? inRows[12 - y] : "";
        size_t start = 0;
        for (int x = 0; x < inSide; x++) {
            if (x > 0 || y > 0) text += "#";
            if (y >= 13 || x >= 13) {
                text += "1";
                continue;
            }
            size_t end = row.find(' ', start);
            if (end == std::string::npos) end = row.size();
            text += row.substr(start, end - start);
            start = end + 1;
        }
    }
    return text;
}

}  // namespace

std::string everyObjectHouse(int inSide) { return mapOfRows(everyObjectRows, inSide); }

std::string robberyHouse() { return mapOfRows(robberyRows, 13); }

std::string walkingHouse() {
    const char *rows[13];
    for (int i = 0; i < 13; i++) rows[i] = robberyRows[i];
    // Index 6 is map row 12 - 6 = 6, cells 78 to 90; the 11 at cell 82 becomes 0. Only the local
    // pointer changes, so robberyRows keeps its row.
    rows[6] = "0 0 0 0 0 0 20 0 41 0 42 999 1";
    return mapOfRows(rows, 13);
}

int walkingHouseCell(int inStep) {
    if (inStep <= 5) return 78 + inStep;
    int along = inStep - 5;
    if (along <= 4) return 83 + 13 * along;
    // From 135 it is nine steps of 13 down to 18 and nine back, hence the period of 18: step 18
    // has phase 9 and gives cell 18, step 27 has phase 0 and gives 135.
    int phase = (along - 4) % 18;
    int fromTop = phase <= 9 ? phase : 18 - phase;
    return 135 - 13 * fromTop;
}

std::string bareFloorHouse() {
    std::string text;
    for (int i = 0; i < 169; i++) text += (i > 0 ? "#" : "") + std::string(i == 79 ? "999" : "0");
    return text;
}

std::string emptyWalledHouse() {
    std::string text;
    for (int i = 0; i < 169; i++) {
        int x = i % 13, y = i / 13;
        // Cell 78 (x 0, y 6) is left out of the wall to make the doorway.
        bool wall = (x == 0 || y == 0 || x == 12 || y == 12) && i != 78;
        text += (i > 0 ? "#" : "") + std::string(i == 89 ? "999" : wall ? "1" : "0");
    }
    return text;
}
