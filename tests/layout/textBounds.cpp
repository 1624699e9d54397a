/*
 * Gathers the text lines that fonts draw and the boxes of a page's visible components in one
 * coordinate system, then reports where they break the layout rules. A TextLineRecorder must exist
 * before the page is drawn, because it installs recordLine as the draw observer that fills the
 * list behind lines(). The boxes come from a separate walk of the component tree and need no
 * recorder. textBoundsFaults only compares the two lists, so it has to run while the recorder
 * still holds its lines.
 */
#include "textBounds.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "grid/HouseGridDisplay.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "shell/PageComponent.h"
#include "widgets/Button.h"
#include "widgets/HouseObjectPicker.h"
#include "widgets/TextField.h"

namespace {

// The observer is a plain function, so its results live here rather than in a recorder. All
// recorders share this list: creating or destroying one empties it for the others, so keep one
// alive at a time.
std::vector<DrawnLine> recorded;

void recordLine(Font *inFont, const Font::DrawnLineInfo &inLine) {
    // Drawing coordinates are the current view's; the window's centre is
    // the page's origin.
    doublePair view = getViewCenterPosition();
    DrawnLine line;
    line.text = inLine.text;
    // With the view centred at x = 3, a line drawn from 1 to 5 is stored as -2 to 2.
    line.rect = {inLine.left - view.x, inLine.right - view.x, inLine.bottom - view.y,
                 inLine.top - view.y};
    line.baseline = inLine.position.y - view.y;
    // The two letters cancel out, leaving what a space between them adds to the width.
    line.spaceWidth = inFont->measureString("a a") - inFont->measureString("aa");
    // Both flags stay false for a centred line, which keeps it out of the column and phrase
    // checks.
    line.rightAligned = inLine.align == alignRight;
    line.leftAligned = inLine.align == alignLeft;
    recorded.push_back(line);
}

// A sliver of a glyph pixel: edges that meet are not overlaps.
const double slack = 1e-6;

bool inside(const TextRect &inInner, const TextRect &inOuter) {
    return inInner.left >= inOuter.left - slack && inInner.right <= inOuter.right + slack &&
           inInner.bottom >= inOuter.bottom - slack && inInner.top <= inOuter.top + slack;
}

// Rectangles must share more than the slack on both axes: one ending at x = 2 does not overlap one
// starting there.
bool overlaps(const TextRect &inA, const TextRect &inB) {
    return inA.left < inB.right - slack && inB.left < inA.right - slack &&
           inA.bottom < inB.top - slack && inB.bottom < inA.top - slack;
}

// Strict on every edge and without slack, so a box of zero size holds no point.
bool containsPoint(const TextRect &inRect, double inX, double inY) {
    return inX > inRect.left && inX < inRect.right && inY > inRect.bottom && inY < inRect.top;
}

double area(const TextRect &inRect) {
    return (inRect.right - inRect.left) * (inRect.top - inRect.bottom);
}

TextRect centred(doublePair inCenter, double inHalfWidth, double inHalfHeight) {
    return {inCenter.x - inHalfWidth, inCenter.x + inHalfWidth, inCenter.y - inHalfHeight,
            inCenter.y + inHalfHeight};
}

std::string describe(const TextRect &inRect) {
    char text[96];
    snprintf(text, sizeof(text), "[%.3f .. %.3f] x [%.3f .. %.3f]", inRect.left, inRect.right,
             inRect.bottom, inRect.top);
    return text;
}

void collectBoxes(PageComponent *inComponent, doublePair inOrigin,
                  std::vector<LayoutBox> *outBoxes) {
    for (int i = 0; i < inComponent->getNumComponents(); i++) {
        PageComponent *child = inComponent->getComponent(i);
        // A hidden component is skipped together with everything below it.
        if (!child->isVisible()) {
            continue;
        }
        // A child's position is relative to its parent, so offsets add up on the way down.
        doublePair at = add(inOrigin, child->getPosition());
        LayoutBox box;
        // Tried before the plain Button, so that a labelled button is reported by its label.
        if (TextButton *text = dynamic_cast<TextButton *>(child)) {
            box = {std::string("button \"") + text->getLabelText() + "\"",
                   centred(at, text->getWidth() / 2, text->getHeight() / 2)};
            outBoxes->push_back(box);
        } else if (Button *button = dynamic_cast<Button *>(child)) {
            box = {"button", centred(at, button->getWidth() / 2, button->getHeight() / 2)};
            outBoxes->push_back(box);
        } else if (TextField *field = dynamic_cast<TextField *>(child)) {
            box = {"text field", centred(at, field->getWidth() / 2, field->getHeight() / 2)};
            outBoxes->push_back(box);
        } else if (dynamic_cast<HouseObjectPicker *>(child) != nullptr) {
            box = {"picker",
                   centred(at, HouseObjectPicker::getBoxHalf(), HouseObjectPicker::getBoxHalf())};
            outBoxes->push_back(box);
        } else if (HouseGridDisplay *grid = dynamic_cast<HouseGridDisplay *>(child)) {
            // HOUSE_D tiles, each two radii wide, span 2 * radius * HOUSE_D; this is half of that.
            double half = grid->getTileRadius() * HOUSE_D;
            box = {"house grid", centred(at, half, half)};
            outBoxes->push_back(box);
        }
        // Descends even when the child itself gave no box, so boxes inside plain containers are
        // found too.
        collectBoxes(child, at, outBoxes);
    }
}

}  // namespace

TextLineRecorder::TextLineRecorder() {
    recorded.clear();
    Font::setDrawObserver(recordLine);
}

TextLineRecorder::~TextLineRecorder() {
    Font::setDrawObserver(nullptr);
    recorded.clear();
}

const std::vector<DrawnLine> &TextLineRecorder::lines() const { return recorded; }

// The observer stays installed, so the same recorder can go on to record another drawing.
void TextLineRecorder::clear() { recorded.clear(); }

std::vector<LayoutBox> layoutBoxesOf(PageComponent *inPage) {
    std::vector<LayoutBox> boxes;
    collectBoxes(inPage, inPage->getPosition(), &boxes);
    return boxes;
}

// Faults come in a fixed order: boxes, single lines, crossing pairs, then phrases. One line can
// give several.
std::vector<std::string> textBoundsFaults(const std::vector<DrawnLine> &inLines,
                                          const std::vector<LayoutBox> &inBoxes,
                                          double inWindowWidth, double inWindowHeight) {
    std::vector<std::string> faults;
    // A 20 by 15 window becomes [-10 .. 10] x [-7.5 .. 7.5].
    TextRect window = centred({0, 0}, inWindowWidth / 2, inWindowHeight / 2);
    // A box sized to its label must fit the window too.
    for (const LayoutBox &box : inBoxes) {
        if (!inside(box.rect, window)) {
            faults.push_back("the " + box.name + " " + describe(box.rect) + " leaves the window " +
                             describe(window));
        }
    }
    // The box each line is drawn in: the smallest one holding its centre.
    std::vector<int> owners;
    for (const DrawnLine &line : inLines) {
        double x = (line.rect.left + line.rect.right) / 2;
        double y = (line.rect.bottom + line.rect.top) / 2;
        int owner = -1;
        for (int b = 0; b < (int)inBoxes.size(); b++) {
            // The owner < 0 test comes first so that inBoxes is never indexed with -1. Of two
            // boxes with equal area the earlier one wins.
            if (containsPoint(inBoxes[b].rect, x, y) &&
                (owner < 0 || area(inBoxes[b].rect) < area(inBoxes[owner].rect))) {
                owner = b;
            }
        }
        // Pushed for every line, before the loop can continue, so that owners[i] always belongs to
        // inLines[i] in the phrase check below.
        owners.push_back(owner);
        std::string what = "\"" + line.text + "\" " + describe(line.rect);
        if (!inside(line.rect, window)) {
            faults.push_back(what + " leaves the window " + describe(window));
        }
        // A line with an owner is measured against that box only, since it may rightly lie over
        // the larger boxes around it.
        if (owner >= 0) {
            if (!inside(line.rect, inBoxes[owner].rect)) {
                faults.push_back(what + " leaves its " + inBoxes[owner].name + " " +
                                 describe(inBoxes[owner].rect));
            }
            continue;
        }
        for (const LayoutBox &box : inBoxes) {
            if (overlaps(line.rect, box.rect)) {
                faults.push_back(what + " runs into the " + box.name + " " + describe(box.rect));
            }
        }
    }
    // Two lines whose ink would cross, or that stand on one baseline closer
    // than a word gap, run into each other.
    for (size_t i = 0; i < inLines.size(); i++) {
        for (size_t j = i + 1; j < inLines.size(); j++) {
            const DrawnLine &a = inLines[i], &b = inLines[j];
            if (a.text.empty() || b.text.empty()) continue;
            // Widening one of the two lines is enough to demand a full gap between them. With a
            // word gap of 0.375 and a line ending at 0, a neighbour starting at 0.3 is reported
            // and one starting at 0.375 passes.
            TextRect widened = a.rect;
            if (fabs(a.baseline - b.baseline) < slack) {
                widened.left -= a.spaceWidth;
                widened.right += a.spaceWidth;
            }
            if (overlaps(widened, b.rect)) {
                faults.push_back("\"" + a.text + "\" " + describe(a.rect) + " and \"" + b.text +
                                 "\" " + describe(b.rect) + " run into each other");
            }
        }
    }
    // A label drawn up to a point and a value drawn from near it, on one
    // baseline in the same box: more than two word gaps apart they no
    // longer read as one phrase.  Columns of a table, whose rows line up
    // on other baselines, are not phrases.
    auto inColumn = [&](const DrawnLine &inLine) {
        for (const DrawnLine &other : inLines) {
            // The baselines must differ, so a line never forms a column with itself.
            if (fabs(other.baseline - inLine.baseline) > slack &&
                ((inLine.rightAligned && other.rightAligned &&
                  fabs(other.rect.right - inLine.rect.right) < slack) ||
                 (inLine.leftAligned && other.leftAligned &&
                  fabs(other.rect.left - inLine.rect.left) < slack))) {
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < inLines.size(); i++) {
        const DrawnLine &a = inLines[i];
        if (!a.rightAligned || inColumn(a)) {
            continue;
        }
        int next = -1;
        for (size_t j = 0; j < inLines.size(); j++) {
            const DrawnLine &b = inLines[j];
            // Owners must match; two lines outside every box both have -1 and count as being in
            // the same place.
            if (j == i || !b.leftAligned || owners[j] != owners[i] ||
                fabs(b.baseline - a.baseline) > slack || b.rect.left < a.rect.right - slack) {
                continue;
            }
            // Keeps the nearest value to the right, so later texts on the same baseline are not
            // measured against this label.
            if (next < 0 || b.rect.left < inLines[next].rect.left) {
                next = (int)j;
            }
        }
        if (next < 0) {
            continue;
        }
        double gap = inLines[next].rect.left - a.rect.right;
        // With a word gap of 0.375 the limit is 0.75: a label ending at -2 and a value starting at
        // 0 are 2 apart, about 5.3 word gaps, and are reported.
        if (gap > 2 * a.spaceWidth + slack) {
            char text[64];
            snprintf(text, sizeof(text), " (%.3f apart, %.1f word gaps)", gap, gap / a.spaceWidth);
            faults.push_back("\"" + a.text + "\" and \"" + inLines[next].text +
                             "\" on one line stand too far apart" + text);
        }
    }
    return faults;
}
