// Shortest 4-connected path over a grid of blocked and free cells.
#ifndef BRICKLORE_PATH_FIND_H
#define BRICKLORE_PATH_FIND_H

#include "model/GridPos.h"

// inBlockedMap holds inMapW * inMapH flags (true = cannot be entered); the
// start cell itself is never tested.  On success outFullPath is a new array
// (delete[]) of outFullPathLength cells from start to goal, both included;
// start == goal succeeds with length 0 and no array.  Without a path the
// result is false and the outputs are untouched.
//
// Ties are broken the same way every time (best total, then best estimate,
// then first queued; neighbours in the order y-1, y+1, x-1, x+1), so the
// family walks the same route on every client and on the server.
bool pathFind(int inMapH, int inMapW, const bool *inBlockedMap, GridPos inStart, GridPos inGoal,
              int *outFullPathLength, GridPos **outFullPath);

#endif
