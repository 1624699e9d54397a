/*
 * Draws centred text in one or more lines and turns raw player names into their display form.
 */
#include "shell/message.h"

#include <string.h>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/shellState.h"

void drawMessage(const char *inMessage, doublePair inCenter, char inRed, double inFade) {
    if (inMessage == nullptr || mainFont == nullptr) {
        return;
    }
    const char *text = translate(inMessage);
    if (text == nullptr) {
        text = inMessage;
    }
    if (inRed) {
        setDrawColor(1, 0, 0, (float)inFade);
    } else {
        setDrawColor(1, 1, 1, (float)inFade);
    }

    if (strstr(text, "##") == nullptr) {
        mainFont->drawString(text, inCenter, alignCenter);
        return;
    }
    int numLines = 0;
    char **lines = split(text, "##", &numLines);
    for (int i = 0; i < numLines; i++) {
        // Lines run downward from inCenter: with y at 2, three lines land at 2, 1.25 and 0.5.
        doublePair pos = {inCenter.x, inCenter.y - 0.75 * i};
        mainFont->drawString(lines[i], pos, alignCenter);
        delete[] lines[i];
    }
    delete[] lines;
}

char *nameParse(char *inName) {
    if (inName == nullptr) {
        // Even a null name gives a heap string, so the caller can delete[] the result in every
        // case.
        return stringDuplicate("");
    }
    char found;
    char *result = replaceAll(inName, "_", " ", &found);
    delete[] inName;
    // Compares the whole name after the replacement, so "You_Two" becomes "You Two" and is not
    // translated.
    if (strcmp(result, "You") == 0) {
        delete[] result;
        const char *you = translate("nameYou");
        result = stringDuplicate(you != nullptr ? you : "You");
    }
    return result;
}
