// What the robbery grids draw over and into the house: the shroud's two
// eased darkness maps and the canvases rendered from them, and the fade of
// every floor object and mobile as it comes into and goes out of view.
//
// It follows one RobberySimulation (as its map listener) and computes
// pixels only; the widget turns the canvases into sprites.  No window or
// GPU code, so tests and benchmarks step it as the pages do.
#ifndef BRICKLORE_ROBBERY_SHROUD_H
#define BRICKLORE_ROBBERY_SHROUD_H

#include <stdint.h>

#include <vector>

#include "sim/RobberySimulation.h"
#include "sim/robberyVisibility.h"

class RobberyShroud : public RobberyMapListener {
  public:
    // inSim outlives the shroud; the caller makes the shroud its listener.
    explicit RobberyShroud(const RobberySimulation *inSim);

    // One frame of shroud easing and object fading; fills the two shroud
    // canvases (64 x 64 alpha, top row first) when given, and renders
    // neither when not.
    void stepFrame(double inFrameRateFactor, uint8_t *outMainCanvas, uint8_t *outUnderSlipCanvas);
    // With the shroud lifted every tile counts as seen for the fades.
    void setBlockFading(bool inBlock) { mBlockFading = inBlock; }
    // The robber on the vault darkens the whole window, unless switched
    // off (a tape's last picture shows the house).
    void setDarkenOnVault(bool inDarken) { mDarkenOnVault = inDarken; }
    // Ease towards everything visible, whatever the robber sees.
    void setRevealAll(bool inReveal) { mRevealAll = inReveal; }

    const uint8_t *getVisibleMap() const { return mVisibleMap; }
    const uint8_t *getVisibleUnderSlipMap() const { return mVisibleUnderSlipMap; }
    const uint8_t *getPunchThroughMap() const { return mPunchThroughMap; }
    float getCellFade(int inFullIndex) const { return mCellFades[inFullIndex]; }
    float getMobileFade(int inFullIndex) const { return mMobileFades[inFullIndex]; }
    float getWorkingFade(int inFullIndex) const { return mCellFadesWorking[inFullIndex]; }
    // One entry per map cell (for drawing).
    const float *getFloorFades() const { return mCellFades.data(); }
    const float *getMobileFades() const { return mMobileFades.data(); }

    // RobberyMapListener.
    void mapStarted() override;
    void windowSet(int inDX, int inDY) override;
    void floorObjectMoved(int inFrom, int inTo) override;
    void mobilesMoved(const std::vector<int> &inOrigins) override;
    void windowReturned() override;

  private:
    // The canvases as last rendered, with what they were rendered from: a
    // settled shroud is not blurred again every frame.
    struct Render {
        bool valid = false;
        uint8_t visible[kNumVisCells];
        uint8_t punchThrough[kNumVisTiles];
        uint8_t canvas[kShroudCanvas * kShroudCanvas];
    };
    void renderOnce(Render *ioLast, const uint8_t *inVisibleMap, uint8_t inBorderFill,
                    int inNumBlurRounds, uint8_t *outCanvas);
    void propagateFades(float inFadeRevealStep, float inFadeHideStep);
    void setConnectedFade(float inTargetFadeValue, int inStartTileID, int inCurrentIndex,
                          bool *inVisitedFlags);

    const RobberySimulation *mSim;
    uint8_t mVisibleMap[kNumVisCells];
    uint8_t mVisibleUnderSlipMap[kNumVisCells];
    uint8_t mPunchThroughMap[kNumVisTiles];
    Render mRenders[2];
    bool mBlockFading;
    bool mDarkenOnVault = true;
    bool mRevealAll = false;
    std::vector<float> mCellFades, mMobileFades, mCellFadesWorking;
};

#endif
