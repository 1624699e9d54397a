/*
 * Adds a decaying echo to a stereo stream by feeding its own output back through a circular delay
 * buffer. The buffer, its position and the two low-pass states persist between calls, so one
 * instance serves one stream, with blocks passed in order.
 */
#include "ostrakit/sound/filters/ReverbSoundFilter.h"

ReverbSoundFilter::ReverbSoundFilter(unsigned int inDelayInSamples, double inGain, int inSampleRate)
    : mDelayBuffer(new SoundSamples(inDelayInSamples > 0 ? inDelayInSamples : 1)),
      mGain(inGain),
      mDelayBufferPosition(0),
      mLowPassStateL(initLowPass(500, inSampleRate, 0.7)),
      mLowPassStateR(initLowPass(500, inSampleRate, 0.7)) {}

ReverbSoundFilter::~ReverbSoundFilter() { delete mDelayBuffer; }

SoundSamples *ReverbSoundFilter::filterSamples(const SoundSamples *inSamples) {
    SoundSamples *out = new SoundSamples(inSamples);
    filterSamplesInPlace(out);
    return out;
}

void ReverbSoundFilter::filterSamplesInPlace(SoundSamples *io) {
    float *delayL = mDelayBuffer->mLeftChannel;
    float *delayR = mDelayBuffer->mRightChannel;
    unsigned int length = mDelayBuffer->mSampleCount;
    unsigned int p = mDelayBufferPosition;
    for (unsigned int i = 0; i < io->mSampleCount; i++) {
        // The slot is read before it is overwritten below, so it still holds the output from one
        // full delay ago. With a delay of 3, sample 0 is heard again at sample 3.
        io->mLeftChannel[i] += delayL[p];
        io->mRightChannel[i] += delayR[p];
        delayL[p] = (float)(coeffFilter(io->mLeftChannel[i], &mLowPassStateL) * mGain);
        delayR[p] = (float)(coeffFilter(io->mRightChannel[i], &mLowPassStateR) * mGain);
        p++;
        if (p >= length) p = 0;
    }
    mDelayBufferPosition = p;
}
