// A block of stereo samples: two float channels of the same length.
#ifndef OSTRAKIT_SOUND_FILTERS_SOUND_SAMPLES_H
#define OSTRAKIT_SOUND_FILTERS_SOUND_SAMPLES_H

class SoundSamples {
  public:
    // Takes ownership of the two arrays (new[]), each inSampleCount long.
    SoundSamples(unsigned int inSampleCount, float *inLeftChannel, float *inRightChannel);
    // inSampleCount zeroed samples.
    explicit SoundSamples(unsigned int inSampleCount);
    // A copy of another block.
    SoundSamples(const SoundSamples *inOther);
    // A copy of at most inMaximum samples of another block.
    SoundSamples(const SoundSamples *inOther, unsigned int inMaximum);
    ~SoundSamples();

    SoundSamples(const SoundSamples &) = delete;
    SoundSamples &operator=(const SoundSamples &) = delete;

    // Drops the first inCount samples (all of them when inCount is larger).
    void trim(unsigned int inCount);

    unsigned int mSampleCount;
    float *mLeftChannel;
    float *mRightChannel;
};

#endif
