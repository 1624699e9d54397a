/*
 * Edits and draws one line of text: key presses change mText at mCursorPosition, and draw() shows
 * the part that layoutText() can fit in the box. Typed characters and whole texts both pass
 * through processCharacter(), so the same filters apply to each. Delete and the arrows act at once
 * and arm a hold counter, which step() advances to produce the repeats. The fields share
 * sFocusedTextField: focus() takes it from the previous holder, and a field without focus ignores
 * key presses.
 */
#include "widgets/TextField.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/util/stringUtils.h"

TextField *TextField::sFocusedTextField = nullptr;
// Both delays count step() calls and are shared by every field; the arrow keys use them as well as
// Delete and Backspace.
int TextField::sDeleteFirstDelaySteps = 30;
int TextField::sDeleteNextDelaySteps = 2;

namespace {

const int LEFT_ARROW = 100;
const int RIGHT_ARROW = 102;

// Null stays null because the filters tell a missing list from an empty one: a null allowed list
// accepts everything, an empty one rejects every character.
char *copyOrNull(const char *inString) {
    return inString != nullptr ? stringDuplicate(inString) : nullptr;
}

double measure(Font *inFont, const char *inText) {
    return inFont != nullptr ? inFont->measureString(inText) : 0;
}

// Copies from inStart up to but not including inEnd into a new array that the caller must
// delete[]. For "abcd", 1 and 3 give "bc"; equal bounds give an empty string.
char *substring(const char *inText, int inStart, int inEnd) {
    int length = inEnd - inStart;
    char *result = new char[length + 1];
    memcpy(result, inText + inStart, (size_t)length);
    result[length] = '\0';
    return result;
}

}  // namespace

void TextField::setDeleteRepeatDelays(int inFirstDelaySteps, int inNextDelaySteps) {
    sDeleteFirstDelaySteps = inFirstDelaySteps;
    sDeleteNextDelaySteps = inNextDelaySteps;
}

TextField::TextField(Font *inFixedFont, Font *inDisplayFont, double inX, double inY,
                     int inCharsWide, char inForceCaps, const char *inLabelText,
                     const char *inAllowedChars, const char *inForbiddenChars)
    : PageComponent(inX, inY),
      mActive(true),
      mFont(inDisplayFont),
      mCharsWide(inCharsWide),
      mForceCaps(inForceCaps),
      mLabelText(copyOrNull(inLabelText)),
      mAllowedChars(copyOrNull(inAllowedChars)),
      mForbiddenChars(copyOrNull(inForbiddenChars)),
      mFocused(false),
      mText(stringDuplicate("")),
      mCursorPosition(0),
      mHoldDeleteSteps(-1),
      mFirstDeleteRepeatDone(false),
      mDrawMasked(false) {
    // In the hold counters -1 means the key is up; 0 or more counts the steps since the press or
    // the last repeat.
    mHoldArrowSteps[0] = mHoldArrowSteps[1] = -1;
    mFirstArrowRepeatDone[0] = mFirstArrowRepeatDone[1] = false;

    // The box is sized with the fixed font although the text is drawn with mFont. If "W" measures
    // 8, the border is 2 and the height 8 + 2 * 2 = 12.
    mCharWidth = measure(inFixedFont, "W");
    mBorderWide = mCharWidth / 4;
    mHigh = mCharWidth + 2 * mBorderWide;

    // A negative width is treated as 0 so the allocation stays valid. Measuring a whole row of W's
    // also takes in any spacing the font puts between characters.
    int count = inCharsWide > 0 ? inCharsWide : 0;
    char *wide = new char[count + 1];
    memset(wide, 'W', (size_t)count);
    wide[count] = '\0';
    mWide = measure(inFixedFont, wide) + 2 * mBorderWide;
    delete[] wide;
}

TextField::~TextField() {
    // Without this, the next focus() on another field would call unfocus() on a deleted object.
    if (sFocusedTextField == this) {
        sFocusedTextField = nullptr;
    }
    delete[] mLabelText;
    delete[] mAllowedChars;
    delete[] mForbiddenChars;
    delete[] mText;
}

unsigned char TextField::processCharacter(unsigned char inASCII) {
    unsigned char c = inASCII;
    // Capitals are forced before the lists are consulted, so with mForceCaps the lists must hold
    // capitals: a typed "b" passes an allowed list of "ABC" but not one of "abc".
    if (mForceCaps) {
        c = (unsigned char)toupper(c);
    }
    // strchr() also finds the terminating zero of its string, so a 0 has to be turned away before
    // either list is searched.
    if (c == 0) {
        return 0;
    }
    // The forbidden list is checked first and wins for a character that is in both lists.
    if (mForbiddenChars != nullptr && strchr(mForbiddenChars, c) != nullptr) {
        return 0;
    }
    if (mAllowedChars == nullptr) {
        return c;
    }
    return strchr(mAllowedChars, c) != nullptr ? c : 0;
}

void TextField::setText(const char *inText) {
    SimpleVector<char> kept;
    if (inText != nullptr) {
        for (const char *p = inText; *p != '\0'; p++) {
            unsigned char c = processCharacter((unsigned char)*p);
            if (c != 0) {
                kept.push_back((char)c);
            }
        }
    }
    // The filtered copy is complete before the old text is deleted, so inText may even point into
    // mText. The repeats stop so that a key still held does not edit the new text.
    delete[] mText;
    mText = kept.getElementString();
    mCursorPosition = (int)strlen(mText);
    stopAllRepeats();
}

void TextField::focus() {
    // The previous holder is released while sFocusedTextField still names it, so its unfocus()
    // resets the key masking before this field sets its own.
    if (sFocusedTextField != nullptr && sFocusedTextField != this) {
        sFocusedTextField->unfocus();
    }
    mFocused = true;
    sFocusedTextField = this;
    // What is typed into a masked field is a secret: a recording of the
    // game gets placeholders for it.
    setRecordedKeysMasked(mDrawMasked);
}

void TextField::unfocus() {
    mFocused = false;
    stopAllRepeats();
    // A field that is not the holder leaves the pointer and the masking alone, as they belong to
    // another field.
    if (sFocusedTextField == this) {
        sFocusedTextField = nullptr;
        setRecordedKeysMasked(false);
    }
}

// step() does not check mFocused, so a counter left running would go on editing a field that has
// lost the focus.
void TextField::stopAllRepeats() {
    mHoldDeleteSteps = -1;
    mFirstDeleteRepeatDone = false;
    clearArrowRepeat();
}

void TextField::clearArrowRepeat() {
    for (int i = 0; i < 2; i++) {
        mHoldArrowSteps[i] = -1;
        mFirstArrowRepeatDone[i] = false;
    }
}

void TextField::insertCharacter(unsigned char inASCII) {
    unsigned char c = processCharacter(inASCII);
    if (c == 0) {
        return;
    }
    int length = (int)strlen(mText);
    // Room for the old text, one character and the terminator; the second memcpy brings the
    // terminator along with the tail. Inserting "c" into "abd" at cursor 2 gives "abcd" and cursor
    // 3.
    char *text = new char[length + 2];
    memcpy(text, mText, (size_t)mCursorPosition);
    text[mCursorPosition] = (char)c;
    memcpy(text + mCursorPosition + 1, mText + mCursorPosition,
           (size_t)(length - mCursorPosition) + 1);
    delete[] mText;
    mText = text;
    mCursorPosition++;
}

void TextField::deleteHit() {
    if (mCursorPosition <= 0) {
        return;
    }
    int length = (int)strlen(mText);
    // The ranges overlap, hence memmove, and the + 1 moves the terminator too. With "abc" and
    // cursor 2 this leaves "ac" and cursor 1.
    memmove(mText + mCursorPosition - 1, mText + mCursorPosition,
            (size_t)(length - mCursorPosition) + 1);
    mCursorPosition--;
}

void TextField::leftHit() {
    if (mCursorPosition > 0) {
        mCursorPosition--;
    }
}

void TextField::rightHit() {
    if (mCursorPosition < (int)strlen(mText)) {
        mCursorPosition++;
    }
}

void TextField::keyDown(unsigned char inASCII) {
    if (!mFocused) {
        return;
    }
    if (isCommandKeyDown() && isalpha(inASCII)) {
        // Shortcuts do not type.
        return;
    }
    // Both codes delete the character before the cursor. Setting the counter to 0 arms the repeat,
    // and a held arrow is cancelled so that it does not move the cursor meanwhile.
    if (inASCII == 127 || inASCII == 8) {
        deleteHit();
        mHoldDeleteSteps = 0;
        mFirstDeleteRepeatDone = false;
        clearArrowRepeat();
        return;
    }
    if (inASCII == 13) {
        fireActionPerformed(this);
        return;
    }
    // Other control codes, such as Tab (9) and Escape (27), stop here; without an allowed list the
    // filters would let them into the text.
    if (inASCII < 32) {
        return;
    }
    insertCharacter(inASCII);
    mHoldDeleteSteps = -1;
    mFirstDeleteRepeatDone = false;
    clearArrowRepeat();
}

void TextField::keyUp(unsigned char inASCII) {
    if (inASCII == 127 || inASCII == 8) {
        mHoldDeleteSteps = -1;
        mFirstDeleteRepeatDone = false;
    }
}

void TextField::specialKeyDown(int inKeyCode) {
    if (!mFocused) {
        return;
    }
    if (inKeyCode == LEFT_ARROW) {
        leftHit();
        // Both arrows are cleared before one is armed, so only the arrow pressed last repeats.
        clearArrowRepeat();
        mHoldArrowSteps[0] = 0;
    } else if (inKeyCode == RIGHT_ARROW) {
        rightHit();
        clearArrowRepeat();
        mHoldArrowSteps[1] = 0;
    }
}

void TextField::specialKeyUp(int inKeyCode) {
    int index = -1;
    if (inKeyCode == LEFT_ARROW) {
        index = 0;
    } else if (inKeyCode == RIGHT_ARROW) {
        index = 1;
    }
    if (index >= 0) {
        mHoldArrowSteps[index] = -1;
        mFirstArrowRepeatDone[index] = false;
    }
}

bool TextField::stepRepeat(int *ioSteps, char *ioFirstDone) {
    if (*ioSteps < 0) {
        return false;
    }
    (*ioSteps)++;
    int limit = *ioFirstDone ? sDeleteNextDelaySteps : sDeleteFirstDelaySteps;
    // The comparison is strict, so a delay of 30 repeats on the 31st step after the press, and a
    // following delay of 2 repeats on every third step.
    if (*ioSteps > limit) {
        *ioSteps = 0;
        *ioFirstDone = true;
        return true;
    }
    return false;
}

void TextField::step() {
    if (stepRepeat(&mHoldDeleteSteps, &mFirstDeleteRepeatDone)) {
        deleteHit();
    }
    if (stepRepeat(&mHoldArrowSteps[0], &mFirstArrowRepeatDone[0])) {
        leftHit();
    }
    if (stepRepeat(&mHoldArrowSteps[1], &mFirstArrowRepeatDone[1])) {
        rightHit();
    }
}

void TextField::pointerUp(float inX, float inY) {
    // The position is relative to the centre of the box, as in draw(), so half the size bounds the
    // hit area on each side.
    if (fabs(inX) < mWide / 2 && fabs(inY) < mHigh / 2) {
        focus();
    }
}

void TextField::layoutText(char **outPre, char **outPost, char *outLeftCut, char *outRightCut) {
    int length = (int)strlen(mText);
    char *shown = mDrawMasked ? new char[length + 1] : stringDuplicate(mText);
    if (mDrawMasked) {
        memset(shown, '*', (size_t)length);
        shown[length] = '\0';
    }
    // Splitting at the cursor lets each part be cut at its outer end, which keeps the characters
    // next to the cursor in view.
    char *pre = substring(shown, 0, mCursorPosition);
    char *post = substring(shown, mCursorPosition, length);
    delete[] shown;

    *outLeftCut = false;
    *outRightCut = false;

    double avail = mWide - 2 * mBorderWide;
    double half = mWide / 2 - mBorderWide;

    auto combinedWidth = [&]() {
        char *both = concatonate(pre, post);
        double w = measure(mFont, both);
        delete[] both;
        return w;
    };
    // pre must keep pointing at the start of its allocation for delete[], so the shortened text
    // needs a new array. This and dropTrailing() require a non-empty string, which the loops below
    // check first.
    auto dropLeading = [&]() {
        char *shorter = stringDuplicate(pre + 1);
        delete[] pre;
        pre = shorter;
    };
    auto dropTrailing = [&]() { post[strlen(post) - 1] = '\0'; };

    if (combinedWidth() > avail) {
        double preWidth = measure(mFont, pre);
        double postWidth = measure(mFont, post);
        // Both sides are too long, so each is cut to half the inner width and the cursor ends up
        // in the middle.
        if (preWidth > half && postWidth > half) {
            while (pre[0] != '\0' && measure(mFont, pre) > half) {
                dropLeading();
            }
            while (post[0] != '\0' && measure(mFont, post) > half) {
                dropTrailing();
            }
            *outLeftCut = true;
            *outRightCut = true;
        } else if (preWidth > half || post[0] == '\0') {
            // Here the right part is kept whole. With 90 available, a left part of 120 and a right
            // part of 20, leading characters go until about 70 of the left part remain.
            while (pre[0] != '\0' && combinedWidth() > avail) {
                dropLeading();
            }
            *outLeftCut = true;
        } else {
            // The post part is wider than half, or both halves fit but the
            // spacing between them tips the total over.
            while (post[0] != '\0' && combinedWidth() > avail) {
                dropTrailing();
            }
            *outRightCut = true;
        }
    }
    *outPre = pre;
    *outPost = post;
}

std::string TextField::getShownText(char *outLeftCut, char *outRightCut) {
    char *pre, *post;
    layoutText(&pre, &post, outLeftCut, outRightCut);
    std::string both = std::string(pre) + post;
    delete[] pre;
    delete[] post;
    return both;
}

void TextField::draw() {
    double W = mWide, H = mHigh, b = mBorderWide, p = mCharWidth / 8;
    double x0 = -W / 2 + p, y0 = -H / 2 + p, x1 = W / 2 - p, y1 = H / 2 - p;

    if (mFocused) {
        setDrawColor(1, 1, 1, 1);
    } else {
        setDrawColor(0.5f, 0.5f, 0.5f, 1);
    }
    // The full rectangle is covered by one inset by p on each side, which leaves an outline p
    // thick, brighter when focused.
    drawRect(-W / 2, -H / 2, W / 2, H / 2);
    setDrawColor(0.25f, 0.25f, 0.25f, 1);
    drawRect(x0, y0, x1, y1);
    setDrawColor(1, 1, 1, 1);

    if (mFont != nullptr && mLabelText != nullptr) {
        mFont->drawString(mLabelText, {-W / 2 - b, 0}, alignRight);
    }

    char *pre, *post;
    char leftCut, rightCut;
    layoutText(&pre, &post, &leftCut, &rightCut);
    char *shown = concatonate(pre, post);
    double preWidth = measure(mFont, pre);
    double postWidth = measure(mFont, post);
    double avail = W - 2 * b;

    if (mFont != nullptr) {
        // The text is anchored at an end that is not cut. With both ends cut it starts at
        // -preWidth, which puts the cursor at x = 0.
        if (!leftCut) {
            mFont->drawString(shown, {-W / 2 + b, 0}, alignLeft);
        } else if (!rightCut) {
            mFont->drawString(shown, {W / 2 - b, 0}, alignRight);
        } else {
            mFont->drawString(shown, {-preWidth, 0}, alignLeft);
        }
    }

    double fadeWidth = 4 * mCharWidth;
    // The fades are drawn over the text in the fill colour, opaque at the cut edge and fully
    // transparent four character widths further in.
    if (leftCut) {
        double v[8] = {x0, y0, x0, y1, x0 + fadeWidth, y1, x0 + fadeWidth, y0};
        float c[16] = {0.25f, 0.25f, 0.25f, 1, 0.25f, 0.25f, 0.25f, 1,
                       0.25f, 0.25f, 0.25f, 0, 0.25f, 0.25f, 0.25f, 0};
        drawQuads(1, v, c);
    }
    if (rightCut) {
        double v[8] = {x1 - fadeWidth, y0, x1 - fadeWidth, y1, x1, y1, x1, y0};
        float c[16] = {0.25f, 0.25f, 0.25f, 0, 0.25f, 0.25f, 0.25f, 0,
                       0.25f, 0.25f, 0.25f, 1, 0.25f, 0.25f, 0.25f, 1};
        drawQuads(1, v, c);
    }

    if (mFocused) {
        double offset;
        if (leftCut && rightCut) {
            offset = W / 2 - b;
        } else if (!leftCut) {
            offset = preWidth;
            if (pre[0] == '\0') {
                offset -= p;
            }
        } else {
            // The bar ends where the right part begins. With W 100, b 4, p 2 and a right part 20
            // wide, offset is 92 - 20 - 2 = 70, so the bar runs from 24 to 26 and the text after
            // it starts at 26.
            offset = avail - postWidth;
            if (post[0] != '\0') {
                offset -= p;
            }
        }
        double x = -W / 2 + b + offset;
        setDrawColor(0, 0, 0, 0.5f);
        drawRect(x, -H / 2, x + p, H / 2);
    }

    delete[] pre;
    delete[] post;
    delete[] shown;
}
