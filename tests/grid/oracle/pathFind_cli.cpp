// Runs the game's path finding on grids read from standard input, one per
// line: "W H sx sy gx gy CELLS" with CELLS W * H characters, '1' blocked,
// row by row from y = 0.  Prints one line per grid: "none", or the path
// length followed by the cells as "x,y".
#include <stdio.h>

#include <iostream>
#include <sstream>
#include <string>

#include "model/pathFind.h"

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        int w, h;
        GridPos start, goal;
        std::string cells;
        if (!(in >> w >> h >> start.x >> start.y >> goal.x >> goal.y >> cells) ||
            (int)cells.size() != w * h) {
            printf("bad input\n");
            return 2;
        }
        bool *blocked = new bool[cells.size()];
        for (size_t i = 0; i < cells.size(); i++) blocked[i] = cells[i] == '1';
        int length = -1;
        GridPos *path = nullptr;
        if (!pathFind(h, w, blocked, start, goal, &length, &path)) {
            printf("none\n");
        } else {
            printf("%d", length);
            for (int i = 0; i < length; i++) printf(" %d,%d", path[i].x, path[i].y);
            printf("\n");
        }
        delete[] path;
        delete[] blocked;
    }
    return 0;
}
