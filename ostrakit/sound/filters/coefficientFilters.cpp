/*
 * Runs second-order recursive filters one sample at a time and computes their coefficients. Each
 * state holds the last two inputs and outputs, so every channel needs its own.
 */
#include "ostrakit/sound/filters/coefficientFilters.h"

#include <math.h>

double coeffFilter(double inSample, CoeffFilterState *s) {
    double out = s->a1 * inSample + s->a2 * s->lastIn[0] + s->a3 * s->lastIn[1] -
                 s->b1 * s->lastOut[0] - s->b2 * s->lastOut[1];
    // The older entries move first; otherwise the previous sample would be lost.
    s->lastIn[1] = s->lastIn[0];
    s->lastIn[0] = inSample;
    s->lastOut[1] = s->lastOut[0];
    s->lastOut[0] = out;
    return out;
}

void resetCoeffFilter(CoeffFilterState *s) {
    s->lastIn[0] = s->lastIn[1] = 0;
    s->lastOut[0] = s->lastOut[1] = 0;
}

CoeffFilterState initLowPass(double inCutoffFreq, double inSampleRate, double inRez) {
    CoeffFilterState s;
    // The cutoff must lie between 0 and half the sample rate. At a quarter of it c is 1, so a
    // resonance of 0.7 gives a1 = 1/2.7, about 0.37, and b1 = 0.
    double c = 1.0 / tan(M_PI * inCutoffFreq / inSampleRate);
    s.a1 = 1.0 / (1.0 + inRez * c + c * c);
    s.a2 = 2 * s.a1;
    s.a3 = s.a1;
    s.b1 = 2.0 * (1.0 - c * c) * s.a1;
    s.b2 = (1.0 - inRez * c + c * c) * s.a1;
    resetCoeffFilter(&s);
    return s;
}

CoeffFilterState initHighPass(double inCutoffFreq, double inSampleRate, double inRez) {
    CoeffFilterState s;
    double c = tan(M_PI * inCutoffFreq / inSampleRate);
    s.a1 = 1.0 / (1.0 + inRez * c + c * c);
    // The three input coefficients add up to 0, so a constant input fades to silence.
    s.a2 = -2 * s.a1;
    s.a3 = s.a1;
    s.b1 = 2.0 * (c * c - 1.0) * s.a1;
    s.b2 = (1.0 - inRez * c + c * c) * s.a1;
    resetCoeffFilter(&s);
    return s;
}

double bandPassFilter(double inSample, BandPassFilterState *inState) {
    return coeffFilter(coeffFilter(inSample, &inState->hpState), &inState->lpState);
}
