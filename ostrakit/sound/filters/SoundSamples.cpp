/*
 * Owns a pair of equally long channel arrays and keeps them in step with the sample count. Copies
 * are deep, so each block frees its own arrays.
 */
#include "ostrakit/sound/filters/SoundSamples.h"

#include <string.h>

namespace {

float *copyOf(const float *inSamples, unsigned int inCount) {
    // An empty block still gets a one-element array, so its channel pointers are not null.
    float *copy = new float[inCount > 0 ? inCount : 1];
    if (inCount > 0) memcpy(copy, inSamples, inCount * sizeof(float));
    return copy;
}

}  // namespace

SoundSamples::SoundSamples(unsigned int inSampleCount, float *inLeftChannel, float *inRightChannel)
    : mSampleCount(inSampleCount), mLeftChannel(inLeftChannel), mRightChannel(inRightChannel) {}

SoundSamples::SoundSamples(unsigned int inSampleCount)
    : mSampleCount(inSampleCount),
      mLeftChannel(new float[inSampleCount > 0 ? inSampleCount : 1]()),
      mRightChannel(new float[inSampleCount > 0 ? inSampleCount : 1]()) {}

SoundSamples::SoundSamples(const SoundSamples *inOther)
    : SoundSamples(inOther, inOther->mSampleCount) {}

SoundSamples::SoundSamples(const SoundSamples *inOther, unsigned int inMaximum)
    : mSampleCount(inMaximum < inOther->mSampleCount ? inMaximum : inOther->mSampleCount),
      mLeftChannel(copyOf(inOther->mLeftChannel, mSampleCount)),
      mRightChannel(copyOf(inOther->mRightChannel, mSampleCount)) {}

SoundSamples::~SoundSamples() {
    delete[] mLeftChannel;
    delete[] mRightChannel;
}

void SoundSamples::trim(unsigned int inCount) {
    // Without this limit the subtraction below would wrap around.
    if (inCount > mSampleCount) inCount = mSampleCount;
    unsigned int left = mSampleCount - inCount;
    // The remainders are copied before the old arrays are freed, since they are read from them.
    // Trimming 3 of 10 samples keeps samples 3 to 9.
    float *newLeft = copyOf(mLeftChannel + inCount, left);
    float *newRight = copyOf(mRightChannel + inCount, left);
    delete[] mLeftChannel;
    delete[] mRightChannel;
    mLeftChannel = newLeft;
    mRightChannel = newRight;
    mSampleCount = left;
}
