// A cell on a house grid: column x (east), row y (north); index x + y * width.
#ifndef BRICKLORE_GRID_POS_H
#define BRICKLORE_GRID_POS_H

typedef struct GridPos {
    int x;
    int y;
} GridPos;

double getGridDistance(GridPos inA, GridPos inB);

char equal(GridPos inA, GridPos inB);

#endif
