/*
 * Keeps one heap string of typed notes and a fade level, and draws both as a panel over the game.
 * Key presses edit the string; of the two step functions, the paused one raises the fade and runs
 * the held-delete repeat, the running one lowers the fade. When the fade-out ends, the running
 * step appends a separator, so that the next pause starts a new paragraph. Drawing wraps the whole
 * string afresh on each call and shows its tail.
 */
#include "shell/pauseScreen.h"

#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/shellState.h"

namespace {

// Ends a paragraph: character 28 with a blank on each side.  It cannot be
// typed, since typed characters are 32 or above.
const char separator = 28;

float pauseScreenFade = 0;
// Slack for float rounding at both ends of the fade: thirty steps of 1/30 need not add up to
// exactly 1.
const float fadeTolerance = 1e-4f;
// Owned here and released with delete[]; null until something is typed. A pointer from
// getUserTypedMessage is dead after the next append or reset.
char *currentUserTypedMessage = nullptr;
// Frames counted since the last delete while the key is held; -1 means not held, which switches
// the repeat off.
int holdDeleteKeySteps = -1;
int stepsBetweenDeleteRepeat = 0;

// Shortens the string in place, so the buffer keeps its size. Deleting at a paragraph end removes
// the whole three-character separator at once: "ab" plus blank, 28, blank has length 5, index 3
// holds the separator, and the cut at index 2 leaves "ab".
void deleteCharFromUserTypedMessage() {
    if (currentUserTypedMessage == nullptr) {
        return;
    }
    int length = (int)strlen(currentUserTypedMessage);
    if (length >= 3 && currentUserTypedMessage[length - 2] == separator) {
        currentUserTypedMessage[length - 3] = '\0';
    } else if (length > 0) {
        currentUserTypedMessage[length - 1] = '\0';
    }
}

void appendToMessage(const char *inText) {
    // The joined string is built before the old one is freed, since the old text is one of its
    // sources.
    char *longer =
        concatonate(currentUserTypedMessage != nullptr ? currentUserTypedMessage : "", inText);
    delete[] currentUserTypedMessage;
    currentUserTypedMessage = longer;
}

// Without a font every width is 0, so nothing wraps and each paragraph becomes one line.
double measure(const std::string &inText) {
    return mainFont != nullptr ? mainFont->measureString(inText.c_str()) : 0;
}

// Word-wraps the notes to inWidth; a paragraph's last line is followed by
// a "---" line.
std::vector<std::string> wrapNotes(const char *inText, double inWidth) {
    std::vector<std::string> words;
    SimpleVector<char *> *tokens = tokenizeString(inText);
    for (int i = 0; i < tokens->size(); i++) {
        char *token = *tokens->getElement(i);
        words.push_back(token);
        delete[] token;
    }
    delete tokens;

    std::vector<std::string> lines;
    const std::string separatorWord(1, separator);
    size_t next = 0;
    while (next < words.size()) {
        if (words[next] == separatorWord) {
            next++;
            continue;
        }
        // The trailing blank is measured with the line and stripped just before the line is
        // stored. Taking one word unconditionally guarantees progress, even for a word that is too
        // wide.
        std::string line = words[next] + " ";
        next++;
        while (next < words.size() && words[next] != separatorWord &&
               measure(line + words[next] + " ") < inWidth) {
            line += words[next] + " ";
            next++;
        }
        // A single word wider than the panel is cut to fit.
        while (line.size() > 1 && measure(line) >= inWidth) {
            line.erase(line.size() - 1);
        }
        if (!line.empty() && line.back() == ' ') {
            line.erase(line.size() - 1);
        }
        lines.push_back(line);
        if (next < words.size() && words[next] == separatorWord) {
            lines.push_back("---");
            next++;
        }
    }
    return lines;
}

void drawCentered(const char *inText, double inX, double inY) {
    if (mainFont != nullptr && inText != nullptr) {
        mainFont->drawString(inText, {inX, inY}, alignCenter);
    }
}

}  // namespace

float getPauseScreenFade() { return pauseScreenFade; }

const char *getUserTypedMessage() { return currentUserTypedMessage; }

void resetPauseScreen() {
    delete[] currentUserTypedMessage;
    currentUserTypedMessage = nullptr;
    pauseScreenFade = 0;
    holdDeleteKeySteps = -1;
    stepsBetweenDeleteRepeat = 0;
}

void stepPauseScreenPaused() {
    if (holdDeleteKeySteps >= 0) {
        holdDeleteKeySteps++;
        if (holdDeleteKeySteps > stepsBetweenDeleteRepeat) {
            wakeUpPauseFrameRate();
            deleteCharFromUserTypedMessage();
            // At a factor of 1 the first repeat comes 31 frames after the press (the count must
            // exceed 30), the later ones every 3 frames.
            stepsBetweenDeleteRepeat = (int)(2 / frameRateFactor);
            holdDeleteKeySteps = 0;
        }
    }
    if (pauseScreenFade < 1) {
        pauseScreenFade += (float)(frameRateFactor / 30);
        if (pauseScreenFade > 1 - fadeTolerance) {
            pauseScreenFade = 1;
        }
    }
}

void stepPauseScreenRunning() {
    if (pauseScreenFade <= 0) {
        return;
    }
    pauseScreenFade -= (float)(frameRateFactor / 30);
    // The steps add up to exactly 1, so the fade lands on 0 (or a rounding
    // error either side of it); landing on 0 must end it too, or the
    // paragraph would never be closed.
    if (pauseScreenFade < fadeTolerance) {
        pauseScreenFade = 0;
        if (currentUserTypedMessage != nullptr) {
            int length = (int)strlen(currentUserTypedMessage);
            // The length test guards the index. A pause in which nothing was typed leaves the text
            // ending in a separator, and no second one is added.
            if (length < 2 || currentUserTypedMessage[length - 2] != separator) {
                const char closing[] = {' ', separator, ' ', '\0'};
                appendToMessage(closing);
            }
        }
    }
}

void pauseScreenKeyDown(unsigned char inASCII) {
    if (inASCII == 13) {
        pauseGame();
        return;
    }
    if (inASCII == 127 || inASCII == 8) {
        deleteCharFromUserTypedMessage();
        holdDeleteKeySteps = 0;
        stepsBetweenDeleteRepeat = (int)(30 / frameRateFactor);
        return;
    }
    if (inASCII < 32) {
        return;
    }
    const char typed[] = {(char)inASCII, '\0'};
    appendToMessage(typed);
}

void pauseScreenKeyUp(unsigned char inASCII) {
    if (inASCII == 127 || inASCII == 8) {
        holdDeleteKeySteps = -1;
    }
}

void drawPauseScreen() {
    doublePair c = lastScreenViewCenter;
    // With a visible height of 15, u is 1 and the dark square reaches 5 to each side of the
    // centre. The notes wrap at 9.5, which is 95% of its width of 10.
    double h = viewWidth * viewHeightFraction;
    double u = h / 15;
    float f = pauseScreenFade;

    setDrawColor(1, 1, 1, f * 0.5f);
    drawSquare(c, h / 3 * 1.05);
    setDrawColor(0.2f, 0.2f, 0.2f, f * 0.85f);
    drawSquare(c, h / 3);

    setDrawColor(1, 1, 1, f);
    double y = c.y + 4.5;
    drawCentered(translate("pauseMessage1"), c.x, y);
    y -= 1.25 * u;
    drawCentered(translate("pauseMessage2"), c.x, y);

    if (currentUserTypedMessage != nullptr) {
        y -= 1.25 * u;
        std::vector<std::string> lines = wrapNotes(currentUserTypedMessage, h / 1.5 * 0.95);
        size_t first = lines.size() > 9 ? lines.size() - 9 : 0;
        if (first > 0) {
            setDrawColor(1, 1, 0.5f, f * 0.125f);
            drawCentered(lines[first - 1].c_str(), c.x, y + 0.625 * u);
        }
        setDrawColor(1, 1, 0.5f, f);
        for (size_t i = first; i < lines.size(); i++) {
            drawCentered(lines[i].c_str(), c.x, y);
            y -= 0.625 * u;
        }
    }

    setDrawColor(1, 1, 1, f);
    // Between the notes (at most 9 lines) and the quit line.
    drawCentered(translate("pauseHelpLine"), c.x, c.y - 3.75 * u);
    drawCentered(translate(isQuittingBlocked() ? "pauseMessage3b" : "pauseMessage3"), c.x,
                 c.y - 3.75 * u - 0.625 * u);
}
