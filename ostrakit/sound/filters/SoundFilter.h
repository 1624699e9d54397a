// A filter on blocks of stereo samples.  Consecutive calls form one stream:
// a filter with memory carries it from one block to the next.
#ifndef OSTRAKIT_SOUND_FILTERS_SOUND_FILTER_H
#define OSTRAKIT_SOUND_FILTERS_SOUND_FILTER_H

#include "ostrakit/sound/filters/SoundSamples.h"

class SoundFilter {
  public:
    // A new filtered block; the caller owns both blocks.
    virtual SoundSamples *filterSamples(const SoundSamples *inSamples) = 0;
    virtual ~SoundFilter() {}

    // The same filtering, written over the block itself.  Filters that can
    // work in place override this so the audio thread need not allocate;
    // the default goes through filterSamples.
    virtual void filterSamplesInPlace(SoundSamples *inOutSamples);
};

#endif
