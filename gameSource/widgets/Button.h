// Clickable widgets.  A click (press and release over the widget) is
// reported to the listeners with the button as the source.
#ifndef BRICKLORE_BUTTON_H
#define BRICKLORE_BUTTON_H

#include <string>

#include "ostrakit/game/gameGraphics.h"
#include "shell/PageComponent.h"
#include "widgets/ActionListenerList.h"

class Font;

// A plain rectangle centred on its position.
class Button : public PageComponent, public ActionListenerList {
  public:
    Button(double inX, double inY, double inWide, double inHigh, double inPixelSize);
    virtual ~Button();

    virtual void setVisible(char inIsVisible) override;
    virtual void clearState() override;
    virtual void step() override {}
    virtual void draw() override;
    virtual void pointerMove(float inX, float inY) override;
    virtual void pointerDown(float inX, float inY) override;
    virtual void pointerDrag(float inX, float inY) override;
    virtual void pointerUp(float inX, float inY) override;

    // Copied; null clears it.
    virtual void setMouseOverTip(const char *inTipMessage);
    virtual double getWidth() { return mWide; }
    virtual void drawContents() {}
    virtual void drawBorder();

    // Local coordinates; the edge counts as outside.
    char isInside(float inX, float inY);

    char isHovering() { return mHover; }
    char isPressed() { return mDragOver; }
    double getHeight() { return mHigh; }

  protected:
    // Shows a tip on the page and remembers it as this button's.
    void showTip(const char *inTip);
    // Takes away the tip this button showed last, and no other.
    void clearOwnTip();

    char mHover;
    char mDragOver;
    double mWide, mHigh;
    double mPixWidth;
    char *mMouseOverTip;
    std::string mShownTip;
};

// A button labelled with a line of text, sized to the label.
class TextButton : public Button {
  public:
    TextButton(Font *inFont, double inX, double inY, const char *inLabelText);
    virtual ~TextButton();

    virtual void drawContents() override;
    virtual void setLabelText(const char *inLabelText);

    const char *getLabelText() { return mLabelText; }

  protected:
    Font *mFont;
    char *mLabelText;
};

// A text button that Ctrl/Alt/Meta plus one of two keys also clicks.
class KeyEquivalentTextButton : public TextButton {
  public:
    KeyEquivalentTextButton(Font *inDisplayFont, double inX, double inY, const char *inLabelText,
                            unsigned char inKeyA, unsigned char inKeyB);

    virtual void keyDown(unsigned char inASCII) override;

  protected:
    unsigned char mKeyA, mKeyB;
};

// A button showing an image.
class SpriteButton : public Button {
  public:
    // An existing sprite of inWide x inHigh pixels, not owned.
    SpriteButton(SpriteHandle inSprite, int inWide, int inHigh, double inX, double inY,
                 double inDrawScale = 1.0);
    // Reads the file from the graphics folder; the lower-left pixel's
    // colour becomes transparent.  Without the file the button stays,
    // 1 x 1 and without image.
    SpriteButton(const char *inTGAFileName, double inX, double inY, double inDrawScale = 1.0);
    virtual ~SpriteButton();

    virtual void drawContents() override;
    virtual void setSprite(SpriteHandle inSprite, char inShouldDestroy);

    SpriteHandle getSprite() { return mSprite; }

  protected:
    char mShouldDestroySprite;
    SpriteHandle mSprite;
    char mOverrideHighlightColor;
    double mDrawScale;
};

// Flips between two images (and two tips) on every click; the A fields
// always describe what is shown now.
class SpriteToggleButton : public SpriteButton {
  public:
    SpriteToggleButton(const char *inTGAFileName, const char *inTGAFileNameB, double inX,
                       double inY, double inDrawScale = 1.0);
    virtual ~SpriteToggleButton();

    virtual void pointerUp(float inX, float inY) override;
    virtual void setMouseOverTipB(const char *inTipMessage);

    char getToggled() { return mToggled; }
    void setToggled(char inToggled);

    const char *getMouseOverTip() { return mMouseOverTip; }

  protected:
    SpriteHandle mSpriteB;
    char mToggled;
    char mShouldDestroySpriteB;
    char *mMouseOverTipB;
};

// A toggle between "checkMarkOff.tga" and "checkMark.tga" whose hit area
// is the drawn image.
class CheckboxButton : public SpriteToggleButton {
  public:
    CheckboxButton(double inX, double inY, double inDrawScale = 1.0);
};

#endif
