/*
 * Finds a shortest route on a grid with steps in four directions, using an A* search with a fixed
 * tie-break. pathFind first makes sure by flood fill that a route exists, then repeatedly takes
 * the best node off a sorted linked queue, copies it to the expanded list and queues or re-queues
 * its neighbours. Queue links are indices into the pool, while predecessor links are indices into
 * the expanded list, and the two must not be mixed. The route is read backwards along the
 * predecessors once the goal is taken.
 */
#include "model/pathFind.h"

#include <stdlib.h>

#include <vector>

#include "ostrakit/util/SimpleVector.h"

double getGridDistance(GridPos inA, GridPos inB) {
    // Column plus row difference: (3, 2) to (0, 6) is 3 + 4 = 7. It never exceeds the real number
    // of steps, which the search needs to find a shortest route. The values are whole numbers, so
    // comparing totals with == is exact.
    return (double)(abs(inA.x - inB.x) + abs(inA.y - inB.y));
}

char equal(GridPos inA, GridPos inB) { return inA.x == inB.x && inA.y == inB.y; }

namespace {

// One search node.  Nodes live in a pool and link by pool index, so the
// pool can grow without invalidating the queue.
struct pathSearchRecord {
    GridPos pos;
    int squareIndex;
    // Steps taken from the start; estimate is the distance still to go, and total, their sum,
    // orders the queue.
    int cost;
    double estimate;
    double total;
    int predIndex;         // index in the expanded list, -1 for the start
    int nextSearchRecord;  // pool index of the next queued node, -1 at the end
};

struct pathSearchQueue {
    // Nodes stay here after leaving the queue, so an index remains valid for the whole search.
    SimpleVector<pathSearchRecord> pool;
    int head = -1;
};

bool isRecordBetter(const pathSearchRecord &inA, const pathSearchRecord &inB) {
    if (inA.total < inB.total) {
        return true;
    }
    // At equal totals the node nearer the goal wins: total 7 with estimate 2 goes before total 7
    // with estimate 3. Full equality is not better, which keeps equal nodes in order of insertion.
    return inA.total == inB.total && inA.estimate < inB.estimate;
}

// Before the first node the new one is better than; after all equal ones.
void insertSearchRecord(pathSearchQueue *inQueue, int inRecord) {
    // The node must not be linked already, or the list would be corrupted; a queued node goes
    // through pullSearchRecord first.
    pathSearchRecord *record = inQueue->pool.getElement(inRecord);
    int previous = -1;
    int current = inQueue->head;
    while (current != -1) {
        pathSearchRecord *other = inQueue->pool.getElement(current);
        if (isRecordBetter(*record, *other)) {
            break;
        }
        previous = current;
        current = other->nextSearchRecord;
    }
    record->nextSearchRecord = current;
    if (previous == -1) {
        inQueue->head = inRecord;
    } else {
        inQueue->pool.getElement(previous)->nextSearchRecord = inRecord;
    }
}

// Unlinks and returns the pool index of the node for a cell, or -1.
int pullSearchRecord(pathSearchQueue *inQueue, int inSquareIndex) {
    // Walks the list from its head, remembering the node before, since the links run one way. The
    // node itself stays in the pool for reuse.
    int previous = -1;
    int current = inQueue->head;
    while (current != -1) {
        pathSearchRecord *record = inQueue->pool.getElement(current);
        if (record->squareIndex == inSquareIndex) {
            if (previous == -1) {
                inQueue->head = record->nextSearchRecord;
            } else {
                inQueue->pool.getElement(previous)->nextSearchRecord = record->nextSearchRecord;
            }
            record->nextSearchRecord = -1;
            return current;
        }
        previous = current;
        current = record->nextSearchRecord;
    }
    return -1;
}

// Whether a route exists at all, by a plain flood fill from the start.  The
// search below keeps its queue sorted and pays for that on every cell it
// visits; without this check a goal that cannot be reached (a walled-in
// start tile) makes it visit the whole map, once per family member.
bool isReachable(int inMapH, int inMapW, const bool *inBlockedMap, GridPos inStart,
                 GridPos inGoal) {
    // Only the goal is checked here; the caller has to ensure that the start lies on the map, as
    // it is used as an index below.
    if (inGoal.x < 0 || inGoal.y < 0 || inGoal.x >= inMapW || inGoal.y >= inMapH) {
        return false;
    }
    int numCells = inMapW * inMapH;
    int goalIndex = inGoal.x + inGoal.y * inMapW;
    std::vector<char> seen(numCells, 0);
    std::vector<int> todo;
    todo.reserve(64);
    int startIndex = inStart.x + inStart.y * inMapW;
    seen[startIndex] = 1;
    todo.push_back(startIndex);
    while (!todo.empty()) {
        int index = todo.back();
        todo.pop_back();
        if (index == goalIndex) {
            return true;
        }
        int x = index % inMapW, y = index / inMapW;
        // -1 marks a neighbour off the map. Without the column tests a step east from index 12 on
        // a 13 wide map would wrap to index 13, the first cell of the next row.
        const int next[4] = {y > 0 ? index - inMapW : -1, y < inMapH - 1 ? index + inMapW : -1,
                             x > 0 ? index - 1 : -1, x < inMapW - 1 ? index + 1 : -1};
        for (int n : next) {
            if (n >= 0 && !seen[n] && !inBlockedMap[n]) {
                // Marked when added rather than when taken, so a cell enters the list at most
                // once.
                seen[n] = 1;
                todo.push_back(n);
            }
        }
    }
    return false;
}

}  // namespace

bool pathFind(int inMapH, int inMapW, const bool *inBlockedMap, GridPos inStart, GridPos inGoal,
              int *outFullPathLength, GridPos **outFullPath) {
    // Comes before the bounds checks and leaves outFullPath unwritten, so callers should preset
    // the pointer. When false is returned, neither output is written.
    if (equal(inStart, inGoal)) {
        *outFullPathLength = 0;
        return true;
    }
    if (inMapW <= 0 || inMapH <= 0 || inStart.x < 0 || inStart.y < 0 || inStart.x >= inMapW ||
        inStart.y >= inMapH) {
        return false;
    }

    // A blocked goal also ends here, because the fill never enters blocked cells. The start may be
    // blocked, as it is never tested.
    if (!isReachable(inMapH, inMapW, inBlockedMap, inStart, inGoal)) {
        return false;
    }

    int numCells = inMapW * inMapH;
    bool *open = new bool[numCells]();
    bool *done = new bool[numCells]();

    pathSearchQueue queue;
    SimpleVector<pathSearchRecord> expanded;

    pathSearchRecord start;
    start.pos = inStart;
    start.squareIndex = inStart.x + inStart.y * inMapW;
    start.cost = 0;
    start.estimate = getGridDistance(inStart, inGoal);
    start.total = start.estimate;
    start.predIndex = -1;
    start.nextSearchRecord = -1;
    queue.pool.push_back(start);
    queue.head = 0;
    open[start.squareIndex] = true;

    bool reached = false;
    while (queue.head != -1 && !reached) {
        int bestIndex = queue.head;
        // A copy, because the pool grows while the neighbours are handled.
        pathSearchRecord best = *queue.pool.getElement(bestIndex);
        queue.head = best.nextSearchRecord;
        open[best.squareIndex] = false;
        done[best.squareIndex] = true;
        // Read before the push, so n is the index this node gets in the expanded list and serves
        // as predecessor for its neighbours.
        int n = expanded.size();
        expanded.push_back(best);
        // The goal counts when it is taken from the queue, not when first seen; only then is its
        // cost known to be the lowest.
        if (equal(best.pos, inGoal)) {
            reached = true;
            break;
        }

        // This order is part of the tie-break: nodes that compare equal are taken in the order
        // they were queued, so reordering could select another route of the same length.
        const GridPos neighbours[4] = {{best.pos.x, best.pos.y - 1},
                                       {best.pos.x, best.pos.y + 1},
                                       {best.pos.x - 1, best.pos.y},
                                       {best.pos.x + 1, best.pos.y}};
        for (const GridPos &p : neighbours) {
            if (p.x < 0 || p.y < 0 || p.x >= inMapW || p.y >= inMapH) {
                continue;
            }
            int index = p.x + p.y * inMapW;
            // A finished cell is never reopened: with unit steps and this estimate, its first
            // visit was already the cheapest.
            if (inBlockedMap[index] || done[index]) {
                continue;
            }
            int newCost = best.cost + 1;
            if (open[index]) {
                // Always re-queued, improved or not: that re-queueing is part
                // of the fixed tie-break.
                int recordIndex = pullSearchRecord(&queue, index);
                pathSearchRecord *record = queue.pool.getElement(recordIndex);
                if (newCost < record->cost) {
                    record->cost = newCost;
                    // The estimate depends on the cell alone, so only the cost part changes.
                    record->total = record->estimate + newCost;
                    record->predIndex = n;
                }
                insertSearchRecord(&queue, recordIndex);
            } else {
                pathSearchRecord record;
                record.pos = p;
                record.squareIndex = index;
                record.cost = newCost;
                record.estimate = getGridDistance(p, inGoal);
                record.total = record.cost + record.estimate;
                record.predIndex = n;
                record.nextSearchRecord = -1;
                queue.pool.push_back(record);
                insertSearchRecord(&queue, queue.pool.size() - 1);
                open[index] = true;
            }
        }
    }

    // Freed ahead of the test for success, so both ways out release the arrays.
    delete[] open;
    delete[] done;

    if (!reached) {
        return false;
    }

    int length = 0;
    // The last expanded node is the goal, since the loop stops right there. This pass only counts,
    // to size the array.
    for (int i = expanded.size() - 1; i != -1; i = expanded.getElement(i)->predIndex) {
        length++;
    }
    // Belongs to the caller, who frees it with delete[]. Both ends are included: (2, 6) to (0, 6)
    // has length 3.
    GridPos *path = new GridPos[length];
    int slot = length - 1;
    for (int i = expanded.size() - 1; i != -1; i = expanded.getElement(i)->predIndex) {
        // Filled from the back, because the links lead from goal to start and the result runs from
        // start to goal.
        path[slot--] = expanded.getElement(i)->pos;
    }
    *outFullPathLength = length;
    *outFullPath = path;
    return true;
}
