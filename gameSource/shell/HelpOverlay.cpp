/*
 * Draws a modal help panel over the current page and claims input while it is up. The input hooks
 * read or change one shared flag, showing, and drawHelp does nothing while it is false. The text
 * is rebuilt on each draw: helpPageKey picks the entry for the page, wrapToWidth breaks the
 * translated texts into lines, and the list is measured before it is drawn, so that the font can
 * still change. The hooks have to be asked before the page gets an event, because their result
 * decides whether it may have it.
 */
#include "shell/HelpOverlay.h"

#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/FinalMessagePage.h"
#include "shell/GamePage.h"
#include "shell/gameShell.h"
#include "shell/shellState.h"

namespace {

// F1 arrives as a special key and Escape as an ASCII character, so each is compared in a different
// hook.
const int keyF1 = 1;
const int keyEscape = 27;

bool showing = false;
// Whether the game was paused when the help opened: the Escape that closes
// it toggles the pause in the platform first, and that is undone.
bool pausedWhenShown = false;

// Taken off the wrap width in helpLines and added to x in drawHelp; the two must agree or body
// lines would run past the right edge.
const double bodyIndent = 0.5;

const char *const controlKeys[] = {"helpControls1", "helpControls2", "helpControls3",
                                   "helpControls4", "helpControls5"};
const char *const ruleKeys[] = {"helpRules1", "helpRules2", "helpRules3", "helpRules4",
                                "helpRules5", "helpRules6", "helpRules7", "helpRules8"};

struct PageHelp {
    GamePage *page;
    const char *key;
};

// One line of the help: its text, and whether it is a heading.
struct HelpLine {
    std::string text;
    bool heading;
};

// A heading that wraps gives several entries, each flagged as a heading and spaced as one.
void addWrapped(std::vector<HelpLine> *outLines, Font *inFont, const char *inText, double inWidth,
                bool inHeading) {
    for (const std::string &line : wrapToWidth(inFont, inText, inWidth)) {
        outLines->push_back({line, inHeading});
    }
}

std::vector<HelpLine> helpLines(Font *inFont, const GamePage *inPage, double inWidth) {
    // Body lines are indented under their headings.
    double bodyWidth = inWidth - bodyIndent;
    std::vector<HelpLine> lines;
    addWrapped(&lines, inFont, translate("helpThisPage"), inWidth, true);
    addWrapped(&lines, inFont, translate(helpPageKey(inPage)), bodyWidth, false);
    addWrapped(&lines, inFont, translate("helpControlsTitle"), inWidth, true);
    for (const char *key : controlKeys) {
        addWrapped(&lines, inFont, translate(key), bodyWidth, false);
    }
    addWrapped(&lines, inFont, translate("helpRulesTitle"), inWidth, true);
    for (const char *key : ruleKeys) {
        addWrapped(&lines, inFont, translate(key), bodyWidth, false);
    }
    return lines;
}

// The height of the body: a line each, and a gap above every heading but
// the first.
double bodyHeight(const std::vector<HelpLine> &inLines, double inSpacing) {
    // Has to add up the same steps that drawHelp takes down the page. Heading, body, heading at
    // spacing 0.6 gives 3 * 0.6 + 0.3 = 2.1.
    double height = 0;
    for (size_t i = 0; i < inLines.size(); i++) {
        height += inSpacing;
        if (i > 0 && inLines[i].heading) {
            height += inSpacing / 2;
        }
    }
    return height;
}

}  // namespace

bool isHelpShowing() { return showing; }

void showHelp(bool inShow) {
    // Only the change from closed to open records the pause state; a repeated showHelp(true) keeps
    // the first record.
    if (inShow && !showing) {
        pausedWhenShown = isPaused();
    }
    showing = inShow;
}

bool helpTakesSpecialKeyDown(int inKey) {
    // Tested before showing, since F1 must also work while the help is closed. Closing this way
    // leaves the pause state alone.
    if (inKey == keyF1) {
        showHelp(!showing);
        return true;
    }
    return showing;
}

bool helpTakesKeyDown(unsigned char inASCII) {
    if (!showing) {
        return false;
    }
    if (inASCII == keyEscape) {
        showHelp(false);
        // If the game was running when the help opened, Escape has just paused it: true differs
        // from false, and pauseGame() flips it back. The same test undoes a resume.
        if ((bool)isPaused() != pausedWhenShown) {
            pauseGame();
        }
    }
    // Not the value of showing, which Escape has just cleared: the closing key itself must be kept
    // from the page too.
    return true;
}

bool helpTakesPointer() { return showing; }

// The table is built on each call, so it holds the page pointers as they are now; a static one
// would keep those of the first call.
const char *helpPageKey(const GamePage *inPage) {
    const PageHelp pages[] = {
        {(GamePage *)loginPage, "helpPageLogin"},
        {(GamePage *)editHousePage, "helpPageEdit"},
        {(GamePage *)selfHouseTestPage, "helpPageSelfTest"},
        {(GamePage *)robHousePage, "helpPageRob"},
        {(GamePage *)replayRobHousePage, "helpPageReplay"},
        {(GamePage *)menuPage, "helpPageMenu"},
        {(GamePage *)robberyReplayMenuPage, "helpPageTapes"},
        {(GamePage *)loadBackpackPage, "helpPageBackpack"},
        {(GamePage *)objectPickerGridPage, "helpPagePicker"},
        {(GamePage *)toolPickerGridPage, "helpPagePicker"},
        {(GamePage *)auctionPage, "helpPageAuction"},
        {(GamePage *)buyAuctionPage, "helpPageAuction"},
        {(GamePage *)paymentReportPage, "helpPagePayment"},
        {(GamePage *)checkinHousePage, "helpPageCheckin"},
        {(GamePage *)robCheckinHousePage, "helpPageCheckin"},
        {(GamePage *)staleHousePage, "helpPageMessage"},
        {(GamePage *)staleHouseDeadPage, "helpPageMessage"},
        {(GamePage *)finalMessagePage, "helpPageMessage"},
    };
    for (const PageHelp &entry : pages) {
        // Without the null test, a null inPage would match the first page that is not built yet
        // instead of reaching the default.
        if (entry.page != nullptr && entry.page == inPage) {
            return entry.key;
        }
    }
    // The check-out and fetch pages: each waits for an answer.
    return "helpPageWait";
}

// Fills each line greedily: if "aa bb" fits but "aa bb cc" is too wide, "aa bb" is stored and "cc"
// starts the next line. A null font or text gives no lines.
std::vector<std::string> wrapToWidth(Font *inFont, const char *inText, double inWidth) {
    std::vector<std::string> lines;
    if (inFont == nullptr || inText == nullptr) {
        return lines;
    }
    std::string line;
    SimpleVector<char *> *words = tokenizeString(inText);
    for (int i = 0; i < words->size(); i++) {
        char *word = *words->getElement(i);
        std::string longer = line.empty() ? std::string(word) : line + " " + word;
        // The first word of a line is taken unmeasured, so an overlong word stays whole and no
        // empty line is stored.
        if (!line.empty() && inFont->measureString(longer.c_str()) > inWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        // Both branches have copied the characters into a std::string by now, so the token can be
        // freed.
        delete[] word;
    }
    delete words;
    // The loop stores a line only when the next word overflows it, so the last one is still
    // pending here.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

void drawHelp(const GamePage *inPage) {
    if (!showing || mainFont == nullptr) {
        return;
    }
    doublePair c = lastScreenViewCenter;
    double halfW = viewWidth / 2;
    double halfH = viewWidth * viewHeightFraction / 2;

    // Painted from back to front: a dark veil over the window, a grey panel, then the blue one.
    // The insets 0.25 and 0.375 leave 0.125 of grey visible as a frame.
    setDrawColor(0, 0, 0, 0.85f);
    drawRect(c.x - halfW, c.y - halfH, c.x + halfW, c.y + halfH);
    setDrawColor(0.4f, 0.4f, 0.4f, 1);
    drawRect(c.x - halfW + 0.25, c.y - halfH + 0.25, c.x + halfW - 0.25, c.y + halfH - 0.25);
    setDrawColor(0.08f, 0.1f, 0.22f, 1);
    drawRect(c.x - halfW + 0.375, c.y - halfH + 0.375, c.x + halfW - 0.375, c.y + halfH - 0.375);

    double titleY = c.y + halfH - 0.75;
    double closeY = c.y - halfH + 0.75;
    setDrawColor(1, 1, 0.5f, 1);
    mainFont->drawString(translate("helpTitle"), {c.x, titleY}, alignCenter);
    setDrawColor(0.7f, 0.7f, 0.7f, 1);
    mainFont->drawString(translate("helpClose"), {c.x, closeY}, alignCenter);

    // The body in the main font if it fits between title and close line,
    // else in the small one (a long translation, a short window).
    double width = 2 * halfW - 1.5;
    double top = titleY - 0.9;
    // With the centre at 0 and halfH 5.625, top is 3.975 and the lower limit -4.275, so room is
    // 8.25: thirteen lines at 0.6 fit if there are no heading gaps.
    double room = top - (closeY + 0.6);
    Font *font = mainFont;
    double spacing = 0.6;
    std::vector<HelpLine> lines = helpLines(font, inPage, width);
    // Line breaks depend on the font's measurements, so changing the font means wrapping
    // everything again. Without a small font the main one stays and the loop below cuts the rest.
    if (bodyHeight(lines, spacing) > room && tinyFont != nullptr) {
        font = tinyFont;
        spacing = 0.4;
        lines = helpLines(font, inPage, width);
    }
    double x = c.x - width / 2;
    double y = top;
    double bottom = closeY + 0.6;
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].heading) {
            // The same half-line gap as in bodyHeight, skipped for the first line; change both
            // together or the fit test goes wrong.
            if (i > 0) {
                y -= spacing / 2;
            }
            setDrawColor(1, 1, 0.5f, 1);
        } else {
            setDrawColor(1, 1, 1, 1);
        }
        // Even the small font could not hold it all: what is left is cut
        // rather than drawn over the close line or out of the window.
        if (y < bottom) {
            break;
        }
        font->drawString(lines[i].text.c_str(), {lines[i].heading ? x : x + bodyIndent, y},
                         alignLeft);
        y -= spacing;
    }
}
