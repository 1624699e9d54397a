// A feedback echo: each echo is the output one delay earlier, low-passed and
// scaled by the gain, so the repeats decay and darken.
#ifndef OSTRAKIT_SOUND_FILTERS_REVERB_SOUND_FILTER_H
#define OSTRAKIT_SOUND_FILTERS_REVERB_SOUND_FILTER_H

#include "ostrakit/sound/filters/SoundFilter.h"
#include "ostrakit/sound/filters/coefficientFilters.h"

class ReverbSoundFilter : public SoundFilter {
  public:
    // A delay of 0 is taken as 1 sample.
    ReverbSoundFilter(unsigned int inDelayInSamples, double inGain, int inSampleRate);
    virtual ~ReverbSoundFilter();

    virtual SoundSamples *filterSamples(const SoundSamples *inSamples) override;
    virtual void filterSamplesInPlace(SoundSamples *inOutSamples) override;

  protected:
    SoundSamples *mDelayBuffer;
    double mGain;
    unsigned int mDelayBufferPosition;
    CoeffFilterState mLowPassStateL;
    CoeffFilterState mLowPassStateR;
};

#endif
