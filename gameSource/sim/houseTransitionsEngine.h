// One step of the house: mobiles move, triggers fire, power flows and
// settles, objects act on the objects sharing their cell.  Also tool use and
// the visibility rules.  Works on flat per-cell arrays indexed x + y * W
// (y grows northwards) and changes them in place.
//
// Everything here is integer arithmetic over the rule book, so the client,
// its replay and the server's re-simulation of a robbery agree exactly.
#ifndef BRICKLORE_HOUSE_TRANSITIONS_ENGINE_H
#define BRICKLORE_HOUSE_TRANSITIONS_ENGINE_H

#include <stdint.h>

#include <vector>

#include "sim/simRules.h"

class TransitionEngine {
  public:
    explicit TransitionEngine(const SimRules *inRules) : mRules(inRules), mFrozen(false) {}

    void setRules(const SimRules *inRules) { mRules = inRules; }
    const SimRules *getRules() const { return mRules; }

    // While frozen, mobiles stay put and the player, mobile and noMobile
    // triggers do not fire.
    void freezeMobileObjects(bool inFreeze) { mFrozen = inFreeze; }
    bool areMobilesFrozen() const { return mFrozen; }

    // inMapMobileCellFades may be null.  Robber, last robber and start
    // indices outside the map are treated as "nowhere".
    void applyTransitions(int *inMapIDs, int *inMapStates, int *inMapMobileIDs,
                          int *inMapMobileStates, int *inMapMobileStartingPositions,
                          float *inMapMobileCellFades, int inMapW, int inMapH, int inRobberIndex,
                          int inLastRobberIndex, int inStartIndex);

    // Returns whether an object changed.  A target index outside the map
    // changes nothing.
    bool applyToolTransition(int *inMapIDs, int *inMapStates, int *inMapMobileIDs,
                             int *inMapMobileStates, int inMapW, int inMapH, int inToolID,
                             int inToolTargetIndex);

    void applyVisibilityTransitions(int *inMapIDs, int *inMapStates, int *inMapMobileIDs,
                                    int *inMapMobileStates, int inMapW, int inMapH,
                                    const bool *inMapTilesVisible);

    // Pieces of the step, public for tests.
    void applyMobileTransitions(int *inMapIDs, int *inMapStates, int *inMapMobileIDs,
                                int *inMapMobileStates, int *inMapMobileStartingPositions,
                                float *inMapMobileCellFades, int inMapW, int inMapH,
                                int inRobberIndex, int inLastRobberIndex, int inStartIndex);

    // Powered and vertical-power flags of every cell after propagation over
    // the power-affected cells (other cells stay unpowered).
    void propagatePower(const int *inMapIDs, const int *inMapStates, const int *inMapMobileIDs,
                        const int *inMapMobileStates, int inMapW, int inMapH,
                        const std::vector<int> &inAffected, std::vector<uint8_t> *outPowered,
                        std::vector<uint8_t> *outVertical);

    // Number of power rounds the last applyTransitions ran (for tests and
    // benchmarks of the loop bound).
    int getLastPowerRounds() const { return mLastPowerRounds; }
    bool getLastLoopDetected() const { return mLastLoopDetected; }

  private:
    bool applyPowerTransitions(int *inMapIDs, int *inMapStates, const int *inMapMobileIDs,
                               const int *inMapMobileStates, int inMapW, int inMapH);
    // The first rule of the trigger that matches the object; returns
    // whether one applied.
    bool applyFirstMatch(int inTriggerID, int inID, int *ioState) const;
    bool applyAllMatches(int inTriggerID, int inID, int *ioState) const;

    const SimRules *mRules;
    bool mFrozen;
    int mLastPowerRounds = 0;
    bool mLastLoopDetected = false;

    // Scratch space kept between steps.
    std::vector<int> mAffected;
    std::vector<uint8_t> mPowered, mVertical, mHorizontal, mInternal, mKind;
    std::vector<uint8_t> mMovedInto, mDeadZone;
    std::vector<std::vector<int>> mRemembered;
    std::vector<int> mLowest;
};

#endif
