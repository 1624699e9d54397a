// The root of every full-screen page: a status line, a fading tool tip,
// the animated waiting icon with its slow-response warning, and the
// shutdown-pending freeze.  The waiting and shutdown states belong to the
// whole page set, so they survive page switches.
#ifndef BRICKLORE_GAME_PAGE_H
#define BRICKLORE_GAME_PAGE_H

#include "ostrakit/game/gameGraphics.h"
#include "shell/PageComponent.h"

class GamePage : public PageComponent {
  public:
    GamePage();
    virtual ~GamePage();

    virtual void base_step() override;
    virtual void base_draw(doublePair inViewCenter, double inViewSize) override;
    virtual void base_keyDown(unsigned char inASCII) override;

    virtual void setToolTip(const char *inTip) override;
    virtual void clearToolTip(const char *inTipToClear) override;

    virtual void step() override {}
    virtual void pointerMove(float inX, float inY) override;
    virtual void pointerDown(float, float) override {}
    virtual void pointerDrag(float inX, float inY) override;
    virtual void pointerUp(float, float) override {}
    virtual void keyDown(unsigned char) override {}
    virtual void keyUp(unsigned char) override {}
    virtual void specialKeyDown(int) override {}
    virtual void specialKeyUp(int) override {}

    virtual void setWaiting(char inWaiting, char inWarningOnly = false) override;

    virtual void drawUnderComponents(doublePair, double) {}
    virtual void draw(doublePair, double) {}
    virtual void makeActive(char) {}
    virtual void makeNotActive() {}
    virtual char canShowWaitingIcon() { return true; }
    virtual char makeWaitingIconSmall() { return false; }
    virtual void showShutdownPendingWarning();

    // A language key (stored, not copied); drops any literal status.  Null
    // clears the key.
    void setStatus(const char *inStatusMessageKey, char inError);
    // A literal text (copied); drops the key.  Null clears the literal only.
    void setStatusDirect(const char *inStatusMessage, char inError);
    char isStatusShowing();
    void setTipPosition(char inTop);

    void base_makeActive(char inFresh);
    void base_makeNotActive();

    // Read by tests and the shell.
    const char *getToolTip() { return mTip; }
    const char *getLastToolTip() { return mLastTip; }
    double getLastTipFade() { return mLastTipFade; }
    static bool isShutdownPendingWarningShowing() { return sShutdownPendingWarning; }
    static double getWaitingFade() { return sWaitingFade; }
    static int getCurrentWaitingSprite() { return sCurrentWaitingSprite; }
    static int getLastWaitingSprite() { return sLastWaitingSprite; }
    static double getCurrentWaitingSpriteFade() { return sCurrentWaitingSpriteFade; }
    static bool isResponseWarningShowing() { return sResponseWarningShowing; }
    static doublePair getResponseWarningPosition() { return sResponseWarningPosition; }

    // Puts the shared waiting and shutdown state back to its start (for a
    // fresh page set, and tests).
    static void resetSharedState();

  protected:
    char mStatusError;
    const char *mStatusMessageKey;
    char *mStatusMessage;
    char *mTip;
    char *mLastTip;
    double mLastTipFade;
    char mTipAtTopOfScreen;
    char mResponseWarningTipShowing;

    static int sPageCount;
    static SpriteHandle sWaitingSprites[3];
    static SpriteHandle sResponseWarningSprite;
    static int sCurrentWaitingSprite;
    static int sLastWaitingSprite;
    static int sWaitingSpriteDirection;
    static double sCurrentWaitingSpriteFade;
    static bool sResponseWarningShowing;
    static doublePair sResponseWarningPosition;
    static double sWaitingFade;
    static bool sWaiting;
    static bool sShowWaitingWarningOnly;
    static bool sShutdownPendingWarning;

  private:
    void fadeOutCurrentTip();
    // Everything base_draw shows, inside the window's kept region.
    void drawWholePage(doublePair inViewCenter, double inViewSize);

    // One for every page: the current page's picture of the whole window.
    static KeptRegionHandle sWindowRegion;
};

#endif
