/*
 * Samples a loudness curve for each supported note length up front, so that playing a note only
 * needs a lookup. Both getEnvelope and getEnvelopeLength go through lookUpEnvelope and so agree on
 * the fallback for unsupported lengths. The curves belong to the object and are freed with it.
 */
#include "music/Envelope.h"

#include <math.h>

#include "ostrakit/util/log/AppLog.h"

// The initialisers depend on the field order in the header: mMinEnvNum is needed for
// mNumComputedEnvelopes, which sizes both arrays. Raising the maximum to the minimum guarantees at
// least one curve.
Envelope::Envelope(double inAttackTime, double inHoldTime, double inReleaseTime,
                   int inMinNoteLengthInGridSteps, int inMaxNoteLengthInGridSteps,
                   int inGridStepDurationInSamples)
    : mActiveNoteCount(0),
      mGridStepDurationInSamples(inGridStepDurationInSamples > 0 ? inGridStepDurationInSamples : 1),
      mMinEnvNum(inMinNoteLengthInGridSteps > 0 ? inMinNoteLengthInGridSteps : 1),
      mNumComputedEnvelopes(inMaxNoteLengthInGridSteps > mMinEnvNum ? inMaxNoteLengthInGridSteps
                                                                    : mMinEnvNum),
      mEvelopeLengths(new int[mNumComputedEnvelopes]()),
      mComputedEnvelopes(new double *[mNumComputedEnvelopes]()) {
    // Slots for lengths below the minimum keep the null pointer and length 0 they were created
    // with.
    for (int L = mMinEnvNum; L <= mNumComputedEnvelopes; L++) {
        long n = (long)mGridStepDurationInSamples * L;
        // With n = 1000, attack 0.25, hold 0.5 and release 0.125, the rise ends at 250, the hold
        // at 750 and the release at 875. Sample 800 is then 1 - 50 / 125 = 0.6.
        long A = (long)floor(n * inAttackTime);
        long AH = (long)floor(n * (inAttackTime + inHoldTime));
        long AHR = (long)floor(n * (inAttackTime + inHoldTime + inReleaseTime));
        long R = (long)floor(n * inReleaseTime);
        double *curve = new double[n];
        for (long s = 0; s < n; s++) {
            double value = 0.0;
            if (s < A) {
                value = (double)s / A;
            } else if (s < AH) {
                value = 1.0;
            } else if (s < AHR) {
                // Rounding can leave a sample or two of release when R
                // itself rounds to 0.
                value = R > 0 ? 1.0 - (double)(s - AH) / R : 0.0;
                if (value < 0) value = 0;
            }
            curve[s] = value;
        }
        mComputedEnvelopes[L - 1] = curve;
        mEvelopeLengths[L - 1] = (int)n;
    }
}

Envelope::~Envelope() {
    for (int i = 0; i < mNumComputedEnvelopes; i++) delete[] mComputedEnvelopes[i];
    delete[] mComputedEnvelopes;
    delete[] mEvelopeLengths;
}

double *Envelope::lookUpEnvelope(int inNoteLengthInGridSteps, int *outLength, bool *outSupported) {
    int L = inNoteLengthInGridSteps;
    bool supported = L >= mMinEnvNum && L <= mNumComputedEnvelopes;
    // The shortest length always has a curve, so the index below stays in range for any input,
    // negative ones included.
    if (!supported) L = mMinEnvNum;
    if (outSupported != nullptr) *outSupported = supported;
    if (outLength != nullptr) *outLength = mEvelopeLengths[L - 1];
    return mComputedEnvelopes[L - 1];
}

double *Envelope::getEnvelope(int inNoteLengthInGridSteps) {
    bool supported = true;
    double *curve = lookUpEnvelope(inNoteLengthInGridSteps, nullptr, &supported);
    if (!supported) {
        AppLog::error("Error:  evelope for unsupported number of grid steps requested");
    }
    return curve;
}

int Envelope::getEnvelopeLength(int inNoteLengthInGridSteps) {
    int length = 0;
    lookUpEnvelope(inNoteLengthInGridSteps, &length, nullptr);
    return length;
}
