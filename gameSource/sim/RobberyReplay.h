// Plays a logged robbery back through the robbery simulation: step, play,
// faster, stop, restart, lifting the shroud and panning the view.
//
// The move list comes from the server and, before that, from another
// player's client: every entry is checked before it touches the house, and
// an entry that cannot be played is consumed (and logged) so the replay
// never stalls.
#ifndef BRICKLORE_ROBBERY_REPLAY_H
#define BRICKLORE_ROBBERY_REPLAY_H

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "sim/RobberySimulation.h"

class RobberyReplay : public RobberySimulation {
  public:
    explicit RobberyReplay(const SimRules *inRules);

    void setHouseMap(const char *inHouseMap) override;
    void setWifeMoney(int inMoney) override;
    void setMoveList(const char *inMoveList);
    // Optional: a quantity list ("id:count#..."); once set, a logged tool use
    // needs that tool in the backpack and uses one up.
    void setBackpack(const char *inBackpack);
    std::string getBackpack() const;

    bool getMoveListExhausted() const { return mReplayMoveList.empty(); }
    // One move every frame at the given frame rate factor.
    void playAtFullSpeed(double inFrameRateFactor);
    bool getJustRestarted();
    int getToolIDJustPicked();
    void takeStep();
    void endPanning();
    void clearReplayMoveList() { mReplayMoveList.clear(); }

    // One frame (60 / frame rate = inFrameRateFactor).
    void step(double inFrameRateFactor);

    // The buttons.
    void pressPlay(double inFrameRateFactor);
    void pressFaster(double inFrameRateFactor);
    void pressStop();
    void pressStep() { takeStep(); }
    void pressRestart();
    void pressToggleVisibility();

    // Panning with the arrow keys while paused with the shroud lifted.
    void panKey(int inKeyCode);

    void recomputeVisibility() override;

    bool isPlaying() const { return mPlaying; }
    int getSpeedFactor() const { return mSpeedFactor; }
    bool getVisibilityToggle() const { return mVisibilityToggle; }
    // The last move has been played, until the tape restarts or another
    // one is set.  (What the robber saw stays as it was: the replay grid
    // shows the ended tape unshrouded.)
    bool getTapeEnded() const { return mTapeEnded; }
    bool isPanning() const { return mPanning; }
    bool isRobberHidden() const { return mHideRobber; }
    int getNumEntriesRefused() const { return mEntriesRefused; }
    // An "S" entry was played: the player gave up (the replay shows that as
    // the robber lying dead).
    bool getGaveUp() const { return mGaveUp; }
    static int stepsPerMove(double inFrameRateFactor, int inSpeedFactor);

    // Which buttons show.
    struct Buttons {
        bool step = true, faster = false, play = true, stop = false, restart = false;
    };
    const Buttons &getButtons() const { return mButtons; }

  private:
    void refuseEntry(const std::string &inEntry, const char *inWhy);
    bool backpackHas(int inToolID) const;
    void backpackUse(int inToolID);

    Buttons mButtons;
    bool mPlaying;
    int mSpeedFactor;
    bool mFullSpeed;
    int mStepsUntilNextPlayStep;
    bool mVisibilityToggle;
    bool mTapeEnded = false;
    bool mJustRestarted;
    int mToolIDJustPicked;
    bool mPanning;
    int mSavedVisibleOffsetX, mSavedVisibleOffsetY;
    bool mHideRobber;
    std::deque<std::string> mReplayMoveList;
    std::string mOriginalHouseMap;
    int mOriginalWifeMoney;
    std::string mOriginalMoveList;
    bool mBackpackSet;
    std::vector<std::pair<int, int>> mBackpack, mOriginalBackpack;
    int mEntriesRefused;
    bool mGaveUp = false;
};

#endif
