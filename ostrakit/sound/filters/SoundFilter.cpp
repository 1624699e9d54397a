/*
 * Lets a filter that only builds new blocks be used in place, by copying its result back.
 */
#include "ostrakit/sound/filters/SoundFilter.h"

#include <string.h>

void SoundFilter::filterSamplesInPlace(SoundSamples *inOutSamples) {
    SoundSamples *filtered = filterSamples(inOutSamples);
    // A filter may return a block of another length; copying the shorter count stays inside both.
    // A filterSamples() that calls this method needs its own override, or the two recurse.
    unsigned int count = filtered->mSampleCount < inOutSamples->mSampleCount
                             ? filtered->mSampleCount
                             : inOutSamples->mSampleCount;
    memcpy(inOutSamples->mLeftChannel, filtered->mLeftChannel, count * sizeof(float));
    memcpy(inOutSamples->mRightChannel, filtered->mRightChannel, count * sizeof(float));
    delete filtered;
}
