/*
 * Converts between the map text and the four parallel layer arrays. The reader settles the grid
 * side from the number of "#" pieces, swaps in a default map if that side is out of range, then
 * splits cells at "#" and parts at "," and lets the property test choose the layer of each part.
 * The writer does the reverse and leaves out what the reader would fill in by itself, so the two
 * must be changed together.
 */
#include "model/houseMapText.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

const int kVault = 999;
// Needed only to build the default map; the vault id is also looked for in every text to set
// goalIndex.
const int kFiller = 998;

// One decimal int as "%d" reads it (leading white space, optional sign).
// False when there are no digits or the value does not fit in an int, so a
// huge number never becomes some other id.
bool readInt(const char *&ioText, const char *inEnd, int *outValue) {
    // Works on a copy, so the caller's position moves only when a number was read.
    const char *p = ioText;
    while (p < inEnd && isspace((unsigned char)*p)) {
        p++;
    }
    bool negative = false;
    if (p < inEnd && (*p == '-' || *p == '+')) {
        negative = (*p == '-');
        p++;
    }
    if (p >= inEnd || !isdigit((unsigned char)*p)) {
        return false;
    }
    long long value = 0;
    while (p < inEnd && isdigit((unsigned char)*p)) {
        value = value * 10 + (*p - '0');
        // Checked at each digit, before the long long could overflow. One more than INT_MAX is let
        // through because "-2147483648" is a valid int; without the minus sign the range test
        // below refuses it.
        if (value > (long long)INT_MAX + 1) {
            return false;
        }
        p++;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX || value < INT_MIN) {
        return false;
    }
    *outValue = (int)value;
    ioText = p;
    return true;
}

// A part "id[:state][!]"; anything after the state is ignored.
void readPart(const char *inStart, const char *inEnd, int *outID, int *outState) {
    // "12:3!" gives id 12 in state 3, "12:x" gives id 12 in state 0, and "x" gives id 0 in state
    // 0.
    const char *p = inStart;
    int id = 0;
    int state = 0;
    if (!readInt(p, inEnd, &id)) {
        *outID = 0;
        *outState = 0;
        return;
    }
    if (p < inEnd && *p == ':') {
        p++;
        if (!readInt(p, inEnd, &state)) {
            state = 0;
        }
    }
    *outID = id;
    *outState = state;
}

void appendPart(std::string *ioText, int inID, int inState, const MapPropertyTest &inIsSet) {
    char buffer[40];
    // State 1 is written like state 0, so it comes back as state 0 when the text is read.
    if (inState == 0 || inState == 1) {
        snprintf(buffer, sizeof(buffer), "%d", inID);
    } else {
        snprintf(buffer, sizeof(buffer), "%d:%d%s", inID, inState,
                 inIsSet(inID, inState, stuck) ? "!" : "");
    }
    ioText->append(buffer);
}

}  // namespace

void readHouseMapText(const char *inText, const MapPropertyTest &inIsSet, HouseMapLayers *outLayers,
                      int inMaxFamilyMembers) {
    HouseMapLayers &out = *outLayers;
    // Count the cells first, so that an absurd text is refused before
    // anything is allocated for it.
    long long numPieces = 1;
    const char *text = inText != nullptr ? inText : "";
    for (const char *p = text; *p != '\0'; p++) {
        if (*p == '#') {
            numPieces++;
        }
    }
    // The square root is only a first guess in floating point; the two loops settle it in
    // integers. 170 pieces give d = 13 with one surplus cell.
    long long d = (long long)sqrt((double)numPieces);
    while (d * d > numPieces) {
        d--;
    }
    while ((d + 1) * (d + 1) <= numPieces) {
        d++;
    }

    // Declared outside the branch because text points into it until the last cell is read.
    std::string defaultMap;
    out.replacedByDefault = d < kMinHouseMapD || d > kMaxHouseMapD;
    if (out.replacedByDefault) {
        printf("House map corrupted\n");
        int cells = kMinHouseMapD * kMinHouseMapD;
        // 13 * 6 = 78, with the vault on 79.
        int start = kMinHouseMapD * (kMinHouseMapD / 2);
        for (int i = 0; i < cells; i++) {
            if (i > 0) {
                defaultMap += "#";
            }
            defaultMap += std::to_string(i == start ? 0 : i == start + 1 ? kVault : kFiller);
        }
        text = defaultMap.c_str();
        numPieces = cells;
        d = kMinHouseMapD;
    }

    // Fits an int: a side of at most 255 means fewer than 256 * 256 pieces.
    int n = (int)numPieces;
    int gridCells = (int)(d * d);
    out.fullMapD = (int)d;
    out.ids.assign(n, 0);
    out.states.assign(n, 0);
    out.mobileIDs.assign(n, 0);
    out.mobileStates.assign(n, 0);
    out.goalIndex = -1;

    const char *cellStart = text;
    for (int cell = 0; cell < n; cell++) {
        const char *cellEnd = strchr(cellStart, '#');
        if (cellEnd == nullptr) {
            cellEnd = cellStart + strlen(cellStart);
        }
        const char *partStart = cellStart;
        // With <= an empty cell still runs once and reads as id 0; the loop ends when partStart
        // steps past cellEnd.
        while (partStart <= cellEnd) {
            const char *partEnd = (const char *)memchr(partStart, ',', cellEnd - partStart);
            if (partEnd == nullptr) {
                partEnd = cellEnd;
            }
            int id, state;
            readPart(partStart, partEnd, &id, &state);
            if (inIsSet(id, state, mobile)) {
                if (inIsSet(id, state, interactingWithPlayer) && !inIsSet(id, state, stuck)) {
                    // The layer was chosen by the state in the text, so the object stays in the
                    // mobile layer whatever it would be in state 0.
                    state = 0;
                }
                out.mobileIDs[cell] = id;
                out.mobileStates[cell] = state;
            } else {
                out.ids[cell] = id;
                out.states[cell] = state;
                if (id == kVault && cell < gridCells) {
                    out.goalIndex = cell;
                }
            }
            partStart = partEnd + 1;
        }
        // Stays on the terminator after the last cell instead of stepping beyond the text.
        cellStart = (*cellEnd == '\0') ? cellEnd : cellEnd + 1;
    }

    // The default map is exempt, and the call below passes -1, so the reader calls itself at most
    // once.
    if (inMaxFamilyMembers >= 0 && !out.replacedByDefault) {
        int members = 0;
        for (int cell = 0; cell < n; cell++) {
            if (inIsSet(out.ids[cell], out.states[cell], family) ||
                inIsSet(out.ids[cell], out.states[cell], deadFamily)) {
                members++;
            }
        }
        if (members > inMaxFamilyMembers) {
            // An empty text is no house: it reads as the default map.
            readHouseMapText("", inIsSet, outLayers, -1);
        }
    }
}

std::string writeHouseMapText(int inNumCells, const int *inIDs, const int *inStates,
                              const int *inMobileIDs, const int *inMobileStates,
                              const MapPropertyTest &inIsSet) {
    std::string text;
    text.reserve((size_t)(inNumCells > 0 ? inNumCells : 0) * 4);
    for (int i = 0; i < inNumCells; i++) {
        if (i > 0) {
            text += '#';
        }
        int id = inIDs[i];
        int state = inStates[i];
        int mobileID = inMobileIDs[i];
        // Plain empty floor under a mobile is left out: 0 with mobile 70 is "70", while floor 5
        // gives "5,70" and floor 0 in state 2 gives "0:2,70".
        if (mobileID == 0) {
            appendPart(&text, id, state, inIsSet);
        } else if (id != 0 || (state != 0 && state != 1)) {
            appendPart(&text, id, state, inIsSet);
            text += ',';
            appendPart(&text, mobileID, inMobileStates[i], inIsSet);
        } else {
            appendPart(&text, mobileID, inMobileStates[i], inIsSet);
        }
    }
    return text;
}

int initialWindowOffsetX(int inFullMapD) {
    // A side of 15 gives 1, which still shows column 1; a side of 17 gives 2, which would hide it,
    // so the result is 0.
    int centred = initialWindowOffsetY(inFullMapD);
    // The first move goes east from x = 0 onto x = 1, which must be in view.
    return centred <= 1 ? centred : 0;
}

int initialWindowOffsetY(int inFullMapD) {
    // A side of 17 gives 2, showing rows 2 to 14 around start row 8; sides up to 13 need no
    // offset.
    return inFullMapD > kMinHouseMapD ? (inFullMapD - kMinHouseMapD) / 2 : 0;
}
