// Runs the game's line of sight on windows read from standard input, one
// per line: "COL ROW VB THIN PUNCH", the robber's window tile and three
// strings of 169 characters ('1' set) per tile (col + row * 13, row 0 at the
// bottom): vision blocking, thin shroud, punchable.  Prints one line each:
// the seen tiles (169), the visible target (676 vis cells, top row first),
// the under-slip target (676) and the punch-through target (169).
#include <stdio.h>

#include <iostream>
#include <sstream>
#include <string>

#include "sim/robberyVisibility.h"

namespace {

std::string bits(const bool *inFlags, int inCount) {
    std::string s((size_t)inCount, '0');
    for (int i = 0; i < inCount; i++) {
        if (inFlags[i]) s[(size_t)i] = '1';
    }
    return s;
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        VisibilityInput input = {};
        std::string vb, thin, punch;
        if (!(in >> input.robberCol >> input.robberRow >> vb >> thin >> punch) ||
            vb.size() != kNumVisTiles || thin.size() != kNumVisTiles ||
            punch.size() != kNumVisTiles) {
            printf("bad input\n");
            return 2;
        }
        for (int t = 0; t < kNumVisTiles; t++) {
            input.visionBlocking[t] = vb[(size_t)t] == '1';
            input.thinShroud[t] = thin[(size_t)t] == '1';
            input.punchable[t] = punch[(size_t)t] == '1';
        }
        VisibilityResult out;
        computeRobberVisibility(input, &out);
        printf("%s %s %s %s\n", bits(out.tileVisible, kNumVisTiles).c_str(),
               bits(out.targetVisible, kNumVisCells).c_str(),
               bits(out.targetUnderSlip, kNumVisCells).c_str(),
               bits(out.targetPunchThrough, kNumVisTiles).c_str());
    }
    return 0;
}
