// Shows whether the eyedropper (command) key is held, and the money line of
// the house-management pages.
#ifndef BRICKLORE_EYEDROPPER_STATUS_DISPLAY_H
#define BRICKLORE_EYEDROPPER_STATUS_DISPLAY_H

#include "ostrakit/game/gameGraphics.h"
#include "shell/PageComponent.h"

class EyedropperStatusDisplay : public PageComponent {
  public:
    EyedropperStatusDisplay(double inX, double inY, double inDrawScale);
    virtual ~EyedropperStatusDisplay();

    EyedropperStatusDisplay(const EyedropperStatusDisplay &) = delete;
    EyedropperStatusDisplay &operator=(const EyedropperStatusDisplay &) = delete;

    virtual void draw() override;
    virtual void pointerMove(float inX, float inY) override;
    virtual void pointerDown(float inX, float inY) override { pointerMove(inX, inY); }
    virtual void pointerDrag(float inX, float inY) override { pointerMove(inX, inY); }
    virtual void pointerUp(float inX, float inY) override { pointerMove(inX, inY); }

  protected:
    char mHover;
    double mWide, mHigh;
    SpriteHandle mOnSprite;
    SpriteHandle mOffSprite;
    double mDrawScale;
};

// The balance and, when positive, the pending cost, top right of a page.
void drawBalance(int inBalance, int inCost);

#endif
