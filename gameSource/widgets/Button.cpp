/*
 * Turns pointer and key events into clicks and paints the button frame, with text, image and
 * toggling variants layered on top. Pointer events set mHover and mDragOver, draw picks its greys
 * and highlight colour from those two flags, and a release inside the rectangle calls
 * fireActionPerformed with the button as source. The subclass's drawContents runs last, with the
 * highlight colour already set. Tips go through showTip and clearOwnTip, so a button can tell its
 * own tip from another's. Text buttons and buttons loaded from a file start at 1 x 1 and take
 * their real size once the label or image has been measured.
 */
#include "widgets/Button.h"

#include <math.h>

#include "ostrakit/game/Font.h"
#include "ostrakit/game/drawUtils.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"

// ---- Button ---------------------------------------------------------------

Button::Button(double inX, double inY, double inWide, double inHigh, double inPixelSize)
    : PageComponent(inX, inY),
      mHover(false),
      mDragOver(false),
      mWide(inWide),
      mHigh(inHigh),
      mPixWidth(inPixelSize),
      mMouseOverTip(nullptr) {}

Button::~Button() { delete[] mMouseOverTip; }

void Button::setMouseOverTip(const char *inTipMessage) {
    delete[] mMouseOverTip;
    mMouseOverTip = inTipMessage != nullptr ? stringDuplicate(inTipMessage) : nullptr;
}

char Button::isInside(float inX, float inY) {
    return fabs(inX) < mWide / 2 && fabs(inY) < mHigh / 2;
}

void Button::clearState() {
    mHover = false;
    mDragOver = false;
}

// Hiding drops both flags; otherwise a button shown again would still be drawn as hovered or
// pressed until the next pointer event.
void Button::setVisible(char inIsVisible) {
    PageComponent::setVisible(inIsVisible);
    if (!inIsVisible) {
        clearState();
    }
}

void Button::pointerMove(float inX, float inY) {
    if (isInside(inX, inY)) {
        mHover = true;
        if (mMouseOverTip != nullptr) {
            showTip(mMouseOverTip);
        }
    } else {
        // mHover still holds the previous state here, so the tip is cleared once on the way out
        // and later moves outside leave the page's tip alone.
        if (mHover) {
            clearOwnTip();
        }
        mHover = false;
    }
}

void Button::showTip(const char *inTip) {
    // A copy of the text, so clearOwnTip can still name it after setMouseOverTip has freed the
    // original or a toggle has swapped it.
    mShownTip = inTip;
    setToolTip(inTip);
}

void Button::clearOwnTip() {
    // Only the tip this button showed (or the blank its click left): the
    // pointer may have jumped straight onto another button that has just
    // shown its own.
    clearToolTip(mShownTip.c_str());
}

void Button::pointerDown(float inX, float inY) { pointerDrag(inX, inY); }

void Button::pointerDrag(float inX, float inY) {
    if (isInside(inX, inY)) {
        mDragOver = true;
        if (mMouseOverTip != nullptr) {
            showTip(mMouseOverTip);
        }
    } else {
        if (mDragOver) {
            clearOwnTip();
        }
        mDragOver = false;
    }
    // A held pointer counts as pressing, not hovering; pointerUp sets mHover again if the release
    // is inside.
    mHover = false;
}

void Button::pointerUp(float inX, float inY) {
    mDragOver = false;
    if (isInside(inX, inY)) {
        // Set before the listeners run: if one of them hides the button, setVisible clears the
        // flag and nothing here sets it again.
        mHover = true;
        // Any tip vanishes at once rather than fading.
        showTip("");
        fireActionPerformed(this);
    }
}

void Button::drawBorder() { drawRect(-mWide / 2, -mHigh / 2, mWide / 2, mHigh / 2); }

void Button::draw() {
    float border = 0.5f;
    if (mDragOver) {
        border = 0.25f;
    } else if (mHover) {
        border = 0.75f;
    }
    setDrawColor(border, border, border, 1);
    drawBorder();

    float fill = mDragOver ? 0.1f : 0.25f;
    setDrawColor(fill, fill, fill, 1);
    // Inset by mPixWidth on each side, so the rectangle from drawBorder stays visible as a frame
    // of that thickness.
    drawRect(-mWide / 2 + mPixWidth, -mHigh / 2 + mPixWidth, mWide / 2 - mPixWidth,
             mHigh / 2 - mPixWidth);

    if (mDragOver) {
        setDrawColor(0.828f, 0.647f, 0.212f, 1);
    } else if (mHover) {
        setDrawColor(0.886f, 0.764f, 0.475f, 1);
    } else {
        setDrawColor(1, 1, 1, 1);
    }
    drawContents();
}

// ---- TextButton -----------------------------------------------------------

namespace {
// Without a font a text button measures 0 x 0, and since isInside compares strictly, no pointer
// position can click it.
double fontHeight(Font *inFont) { return inFont != nullptr ? inFont->getFontHeight() : 0; }
}  // namespace

TextButton::TextButton(Font *inFont, double inX, double inY, const char *inLabelText)
    : Button(inX, inY, 1, 1, fontHeight(inFont) / 8), mFont(inFont), mLabelText(nullptr) {
    // mLabelText must already be null here, because setLabelText frees the old label first. Called
    // from a constructor, this reaches TextButton's own version even if a subclass overrides it.
    setLabelText(inLabelText);
}

TextButton::~TextButton() { delete[] mLabelText; }

void TextButton::setLabelText(const char *inLabelText) {
    delete[] mLabelText;
    mLabelText = stringDuplicate(inLabelText != nullptr ? inLabelText : "");
    double height = fontHeight(mFont);
    double width = mFont != nullptr ? mFont->measureString(mLabelText) : 0;
    // Leaves half a font height free at each end of the text. With a font height of 0.5 and a
    // label 3 wide, the button becomes 3.5 x 1.
    mWide = height + width;
    mHigh = 2 * height;
}

void TextButton::drawContents() {
    if (mFont != nullptr) {
        mFont->drawString(mLabelText, {0, 0}, alignCenter);
    }
}

// ---- KeyEquivalentTextButton ----------------------------------------------

KeyEquivalentTextButton::KeyEquivalentTextButton(Font *inDisplayFont, double inX, double inY,
                                                 const char *inLabelText, unsigned char inKeyA,
                                                 unsigned char inKeyB)
    : TextButton(inDisplayFont, inX, inY, inLabelText), mKeyA(inKeyA), mKeyB(inKeyB) {}

void KeyEquivalentTextButton::keyDown(unsigned char inASCII) {
    // Ctrl plus one of these letters arrives through the text input path as
    // the letter's control character, with no command key reported.
    static const char letters[] = {'z', 'x', 'w', 'v', 'e', 'a'};
    // Each code is the letter's place in the alphabet, so with mKeyA 'z' an incoming 26 clicks.
    // The table is matched against a lower-case mKeyA; mKeyB depends on the command key test
    // below.
    static const unsigned char controls[] = {26, 24, 23, 22, 5, 1};
    for (int i = 0; i < 6; i++) {
        if (mKeyA == (unsigned char)letters[i] && inASCII == controls[i]) {
            fireActionPerformed(this);
            return;
        }
    }
    if (isCommandKeyDown() && (inASCII == mKeyA || inASCII == mKeyB)) {
        fireActionPerformed(this);
    }
}

// ---- SpriteButton ---------------------------------------------------------

SpriteButton::SpriteButton(SpriteHandle inSprite, int inWide, int inHigh, double inX, double inY,
                           double inDrawScale)
    : Button(inX, inY, 2 * inWide * inDrawScale, 2 * inHigh * inDrawScale, inDrawScale),
      mShouldDestroySprite(false),
      mSprite(inSprite),
      mOverrideHighlightColor(false),
      mDrawScale(inDrawScale) {}

SpriteButton::SpriteButton(const char *inTGAFileName, double inX, double inY, double inDrawScale)
    : Button(inX, inY, 1, 1, inDrawScale),
      mShouldDestroySprite(false),
      mSprite(nullptr),
      mOverrideHighlightColor(false),
      mDrawScale(inDrawScale) {
    Image *image = readTGAFile(inTGAFileName);
    // Returning here leaves mSprite null and the ownership flag false, which drawContents and the
    // destructor rely on.
    if (image == nullptr) {
        AppLog::errorF("Failed to read file for SpriteButton: %s", inTGAFileName);
        return;
    }
    // The clickable box is twice the scaled image: 16 pixels at a scale of 1/16 give a width of 2.
    mWide = 2 * image->getWidth() * inDrawScale;
    mHigh = 2 * image->getHeight() * inDrawScale;
    mSprite = fillSprite(image, true);
    mShouldDestroySprite = true;
    delete image;
}

SpriteButton::~SpriteButton() {
    if (mShouldDestroySprite) {
        freeSprite(mSprite);
    }
}

void SpriteButton::setSprite(SpriteHandle inSprite, char inShouldDestroy) {
    // Setting the same sprite again must not free it, as the handle stays in use; such a call
    // changes only who owns it.
    if (mShouldDestroySprite && mSprite != inSprite) {
        freeSprite(mSprite);
    }
    mSprite = inSprite;
    mShouldDestroySprite = inShouldDestroy;
}

void SpriteButton::drawContents() {
    if (mSprite == nullptr) {
        return;
    }
    if (mOverrideHighlightColor) {
        setDrawColor(1, 1, 1, 1);
    }
    drawSprite(mSprite, {0, 0}, mDrawScale);
}

// ---- SpriteToggleButton ---------------------------------------------------

SpriteToggleButton::SpriteToggleButton(const char *inTGAFileName, const char *inTGAFileNameB,
                                       double inX, double inY, double inDrawScale)
    : SpriteButton(inTGAFileName, inX, inY, inDrawScale),
      mSpriteB(nullptr),
      mToggled(false),
      mShouldDestroySpriteB(false),
      mMouseOverTipB(nullptr) {
    // The button keeps the size of the first image. If this one cannot be read, the toggled state
    // has no picture but still flips and clicks.
    Image *image = readTGAFile(inTGAFileNameB);
    if (image == nullptr) {
        AppLog::errorF("Failed to read file for SpriteToggleButton: %s", inTGAFileNameB);
        return;
    }
    mSpriteB = fillSprite(image, true);
    mShouldDestroySpriteB = true;
    delete image;
}

SpriteToggleButton::~SpriteToggleButton() {
    if (mShouldDestroySpriteB) {
        freeSprite(mSpriteB);
    }
    delete[] mMouseOverTipB;
}

void SpriteToggleButton::setToggled(char inToggled) {
    // Compared as true or false, so 1 and 2 are the same state and cause no swap.
    if ((inToggled != 0) == (mToggled != 0)) {
        return;
    }
    mToggled = inToggled;

    // Sprite, ownership flag and tip must change places together. The base classes draw, free and
    // show whatever sits in their own fields, so a flag left behind would free a sprite that is
    // not owned or leak one that is.
    SpriteHandle sprite = mSprite;
    mSprite = mSpriteB;
    mSpriteB = sprite;

    char destroy = mShouldDestroySprite;
    mShouldDestroySprite = mShouldDestroySpriteB;
    mShouldDestroySpriteB = destroy;

    char *tip = mMouseOverTip;
    mMouseOverTip = mMouseOverTipB;
    mMouseOverTipB = tip;
}

void SpriteToggleButton::setMouseOverTipB(const char *inTipMessage) {
    // While toggled, the B tip lives in mMouseOverTip, so that is the field to replace.
    if (mToggled) {
        setMouseOverTip(inTipMessage);
    } else {
        delete[] mMouseOverTipB;
        mMouseOverTipB = inTipMessage != nullptr ? stringDuplicate(inTipMessage) : nullptr;
    }
}

void SpriteToggleButton::pointerUp(float inX, float inY) {
    if (!isInside(inX, inY)) {
        // A release outside still ends the press.
        mDragOver = false;
        return;
    }
    // Flipped before the click is reported, so a listener calling getToggled reads the new state.
    setToggled(!mToggled);
    Button::pointerUp(inX, inY);
    // Button::pointerUp has just blanked the tip, so the new state's tip has to go up after it.
    // The button must still exist when its listeners return.
    if (mMouseOverTip != nullptr) {
        showTip(mMouseOverTip);
    }
}

// ---- CheckboxButton -------------------------------------------------------

CheckboxButton::CheckboxButton(double inX, double inY, double inDrawScale)
    : SpriteToggleButton("checkMarkOff.tga", "checkMark.tga", inX, inY, inDrawScale) {
    // Undoes the doubling done by SpriteButton, so a width of 2 from a 16-pixel image at 1/16
    // becomes 1.
    mWide /= 2;
    mHigh /= 2;
}
