/*
 * Reads a reported move list into MoveEntry records, all or nothing: splitText cuts the text at
 * '#', and each piece has to match one of the entry forms, with its numbers checked by
 * parseDecimal. A refused text leaves the caller's output untouched.
 */
#include "sim/moveListText.h"

#include <cctype>

// n separators give n + 1 pieces, so "a##b" has an empty middle piece and an empty text gives one
// empty piece.
std::vector<std::string> splitText(const std::string &inText, char inSeparator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = inText.find(inSeparator, start);
        if (end == std::string::npos) {
            parts.push_back(inText.substr(start));
            return parts;
        }
        parts.push_back(inText.substr(start, end - start));
        start = end + 1;
    }
}

bool parseDecimal(const std::string &inText, long long inLow, long long inHigh,
                  long long *outValue) {
    size_t pos = 0;
    bool negative = false;
    if (pos < inText.size() && inText[pos] == '-') {
        negative = true;
        pos++;
    }
    // Twelve digits at most keep the multiplication below from overflowing long long. An empty
    // text or a lone '-' has no digits and is refused.
    if (pos == inText.size() || inText.size() - pos > 12) {
        return false;
    }
    long long value = 0;
    for (; pos < inText.size(); pos++) {
        if (!isdigit((unsigned char)inText[pos])) {
            return false;
        }
        value = value * 10 + (inText[pos] - '0');
    }
    if (negative) {
        value = -value;
    }
    if (value < inLow || value > inHigh) {
        return false;
    }
    *outValue = value;
    return true;
}

bool parseMoveList(const std::string &inText, int inCellCount, std::vector<MoveEntry> *outMoves) {
    std::vector<MoveEntry> moves;
    // A lone "#" stands for a list without entries, whereas the empty text is refused.
    if (inText != "#") {
        if (inText.empty() || inText.size() > 400000) {
            return false;
        }
        for (const std::string &entry : splitText(inText, '#')) {
            MoveEntry move;
            long long number;
            if (entry == "L" || entry == "S") {
                move.kind = entry[0];
            } else if (entry.size() > 1 && entry[0] == 'm') {
                if (!parseDecimal(entry.substr(1), 0, inCellCount - 1, &number)) {
                    return false;
                }
                move.index = (int)number;
            } else if (entry.size() > 1 && entry[0] == 't') {
                size_t at = entry.find('@');
                long long tool;
                // In "t300@45" at is 4, so the tool is "300" and the target "45"; "t@45" leaves an
                // empty tool, which parseDecimal refuses.
                if (at == std::string::npos ||
                    !parseDecimal(entry.substr(1, at - 1), 0, 1000000, &tool) ||
                    !parseDecimal(entry.substr(at + 1), 0, inCellCount - 1, &number)) {
                    return false;
                }
                move.kind = 't';
                move.toolID = (int)tool;
                move.index = (int)number;
            } else {
                // Empty pieces end up here too, so a doubled or trailing '#' refuses the whole
                // list.
                return false;
            }
            moves.push_back(move);
        }
    }
    *outMoves = moves;
    return true;
}
