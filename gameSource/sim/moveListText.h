// The move list as a check-in reports it, read strictly (anything the client
// would never write is refused), and the small readers it is built on.
#ifndef BRICKLORE_SIM_MOVE_LIST_TEXT_H
#define BRICKLORE_SIM_MOVE_LIST_TEXT_H

#include <string>
#include <vector>

// ---- Move lists ----

struct MoveEntry {
    char kind = 'm';  // 'm' move, 't' tool, 'L' left, 'S' gave up
    int index = 0;    // cell after the move, or the tool's target
    int toolID = 0;
};

bool parseMoveList(const std::string &inText, int inCellCount, std::vector<MoveEntry> *outMoves);

// ---- Small helpers ----

// Decimal int without sign noise: optional '-', digits, within int range.
bool parseDecimal(const std::string &inText, long long inLow, long long inHigh,
                  long long *outValue);

std::vector<std::string> splitText(const std::string &inText, char inSeparator);

#endif
