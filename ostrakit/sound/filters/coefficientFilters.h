// Two-pole resonant low-pass and high-pass filters on single samples.
#ifndef OSTRAKIT_SOUND_FILTERS_COEFFICIENT_FILTERS_H
#define OSTRAKIT_SOUND_FILTERS_COEFFICIENT_FILTERS_H

struct CoeffFilterState {
    double a1, a2, a3, b1, b2;
    // Most recent first.
    double lastIn[2];
    double lastOut[2];
};

// A high-pass followed by a low-pass.
struct BandPassFilterState {
    CoeffFilterState hpState;
    CoeffFilterState lpState;
};

// One sample through the filter; the histories move on by one.
double coeffFilter(double inSample, CoeffFilterState *inState);

// Clears the histories, keeps the coefficients.
void resetCoeffFilter(CoeffFilterState *inState);

// Filter states with cleared histories.  A smaller inRez gives a stronger
// resonance at the cutoff.
CoeffFilterState initLowPass(double inCutoffFreq, double inSampleRate, double inRez);
CoeffFilterState initHighPass(double inCutoffFreq, double inSampleRate, double inRez);

// One sample through the high-pass then the low-pass.
double bandPassFilter(double inSample, BandPassFilterState *inState);

#endif
