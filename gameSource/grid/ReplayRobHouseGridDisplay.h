// The house grid of the replay page: a logged robbery played back move by
// move through the robbery simulation, with step, play, faster, stop,
// restart, a switch that lifts the shroud, and panning while paused.
#ifndef BRICKLORE_REPLAY_ROB_HOUSE_GRID_DISPLAY_H
#define BRICKLORE_REPLAY_ROB_HOUSE_GRID_DISPLAY_H

#include "grid/RobHouseGridDisplay.h"
#include "widgets/ActionListener.h"
#include "widgets/Button.h"

class ReplayRobHouseGridDisplay : public RobHouseGridDisplay, public ActionListener {
  public:
    ReplayRobHouseGridDisplay(double inX, double inY);
    virtual ~ReplayRobHouseGridDisplay();

    virtual void step() override;
    virtual void pointerMove(float inX, float inY) override;
    virtual void pointerDown(float inX, float inY) override;
    virtual void pointerDrag(float inX, float inY) override;
    virtual void pointerUp(float inX, float inY) override;
    virtual void specialKeyDown(int inKeyCode) override;
    virtual void setHouseMap(const char *inHouseMap) override;
    virtual void setWifeMoney(int inMoney) override;
    virtual void recomputeVisibility() override;

    virtual void playAtFullSpeed();
    virtual char getMoveListExhausted();

    virtual void actionPerformed(GUIComponent *inTarget) override;

    void setMoveList(const char *inMoveList);
    char getJustRestarted();
    int getToolIDJustPicked();
    void takeStep();
    void endPanning();
    void clearReplayMoveList();
    char getTapeEnded() { return mSim->getTapeEnded(); }

    // For tests and the page: the controls.
    TextButton *getStepButton() { return mStepButton; }
    TextButton *getFasterButton() { return mFasterButton; }
    TextButton *getPlayButton() { return mPlayButton; }
    TextButton *getStopButton() { return mStopButton; }
    TextButton *getRestartButton() { return mRestartButton; }
    TextButton *getVisibilityButton() { return mVisibilityButton; }

  protected:
    void showButtons();

    TextButton *mStepButton, *mFasterButton, *mPlayButton, *mStopButton, *mRestartButton,
        *mVisibilityButton;
};

#endif
