// The coefficient filters and the reverb on impulses, constants and sines
// with known responses; the sample block's copies and trim.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "ostrakit/sound/filters/ReverbSoundFilter.h"
#include "ostrakit/sound/filters/SoundSamples.h"
#include "ostrakit/sound/filters/coefficientFilters.h"

namespace {

// Amplitude of the filter's steady-state answer to a sine of inFreq.
double sineGain(CoeffFilterState inState, double inFreq, double inRate) {
    double peak = 0;
    int settle = (int)inRate;  // a second is plenty for these poles
    for (int i = 0; i < settle + (int)inRate; i++) {
        double out = coeffFilter(sin(2 * M_PI * inFreq * i / inRate), &inState);
        if (i >= settle && fabs(out) > peak) peak = fabs(out);
    }
    return peak;
}

SoundSamples *impulse(unsigned int inLength, float inLeft, float inRight) {
    SoundSamples *s = new SoundSamples(inLength);
    s->mLeftChannel[0] = inLeft;
    s->mRightChannel[0] = inRight;
    return s;
}

}  // namespace

TEST(CoeffFilter, DifferenceEquationUsesTheHistoriesBeforeTheSample) {
    CoeffFilterState s = {0.5, 0.25, 0.125, 0.1, 0.05, {0, 0}, {0, 0}};
    // Impulse response worked by hand:
    // y0 = 0.5
    // y1 = 0.25 - 0.1 * 0.5 = 0.2
    // y2 = 0.125 - 0.1 * 0.2 - 0.05 * 0.5 = 0.08
    // y3 = -0.1 * 0.08 - 0.05 * 0.2 = -0.018
    const double want[] = {0.5, 0.2, 0.08, -0.018};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(coeffFilter(i == 0 ? 1.0 : 0.0, &s), want[i], 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(s.lastIn[0], 0);
    EXPECT_DOUBLE_EQ(s.lastOut[0], -0.018);
    EXPECT_DOUBLE_EQ(s.lastOut[1], 0.08);
    resetCoeffFilter(&s);
    EXPECT_DOUBLE_EQ(s.lastIn[0] + s.lastIn[1] + s.lastOut[0] + s.lastOut[1], 0);
    EXPECT_DOUBLE_EQ(s.a1, 0.5);  // coefficients stay
}

TEST(CoeffFilter, CoefficientsOfAQuarterRateFilter) {
    // At a quarter of the rate tan(pi / 4) = 1, so c = 1 for both kinds:
    // a1 = 1 / (2 + r), b1 = 0, b2 = (2 - r) / (2 + r).
    CoeffFilterState lp = initLowPass(11025, 44100, 1.0);
    EXPECT_NEAR(lp.a1, 1.0 / 3, 1e-12);
    EXPECT_NEAR(lp.a2, 2.0 / 3, 1e-12);
    EXPECT_NEAR(lp.a3, 1.0 / 3, 1e-12);
    EXPECT_NEAR(lp.b1, 0, 1e-12);
    EXPECT_NEAR(lp.b2, 1.0 / 3, 1e-12);
    CoeffFilterState hp = initHighPass(11025, 44100, 1.0);
    EXPECT_NEAR(hp.a1, 1.0 / 3, 1e-12);
    EXPECT_NEAR(hp.a2, -2.0 / 3, 1e-12);
    EXPECT_NEAR(hp.b1, 0, 1e-12);
    EXPECT_NEAR(hp.b2, 1.0 / 3, 1e-12);
    EXPECT_EQ(lp.lastIn[0] + lp.lastOut[1], 0);
}

TEST(CoeffFilter, LowPassPassesAConstantAndHighPassRemovesIt) {
    CoeffFilterState lp = initLowPass(500, 22050, 0.7);
    CoeffFilterState hp = initHighPass(500, 22050, 0.7);
    double lowOut = 0, highOut = 0;
    for (int i = 0; i < 22050; i++) {
        lowOut = coeffFilter(0.75, &lp);
        highOut = coeffFilter(0.75, &hp);
    }
    EXPECT_NEAR(lowOut, 0.75, 1e-9);
    EXPECT_NEAR(highOut, 0, 1e-9);
}

TEST(CoeffFilter, SineResponsesAtTheCutoffAndFarFromIt) {
    const double rate = 22050;
    // With r = sqrt(2) the filters are Butterworth: half power at the cutoff.
    EXPECT_NEAR(sineGain(initLowPass(1000, rate, sqrt(2.0)), 1000, rate), sqrt(0.5), 0.01);
    EXPECT_NEAR(sineGain(initHighPass(1000, rate, sqrt(2.0)), 1000, rate), sqrt(0.5), 0.01);
    // Two poles: a decade past the cutoff is 40 dB down (about 1/100).
    EXPECT_LT(sineGain(initLowPass(200, rate, sqrt(2.0)), 2000, rate), 0.012);
    EXPECT_NEAR(sineGain(initLowPass(2000, rate, sqrt(2.0)), 100, rate), 1.0, 0.01);
    EXPECT_LT(sineGain(initHighPass(2000, rate, sqrt(2.0)), 200, rate), 0.012);
    // At the cutoff the gain is 1 / r: a small r rings.
    EXPECT_NEAR(sineGain(initLowPass(1000, rate, 0.2), 1000, rate), 5.0, 0.1);
}

TEST(CoeffFilter, BandPassIsHighPassThenLowPass) {
    BandPassFilterState band = {initHighPass(300, 22050, 1.0), initLowPass(3000, 22050, 1.0)};
    CoeffFilterState hp = band.hpState, lp = band.lpState;
    for (int i = 0; i < 50; i++) {
        double x = sin(i * 0.3) + (i % 7) * 0.1;
        EXPECT_DOUBLE_EQ(bandPassFilter(x, &band), coeffFilter(coeffFilter(x, &hp), &lp));
    }
}

TEST(SoundSamples, CopiesAndTrim) {
    float *left = new float[4]{1, 2, 3, 4};
    float *right = new float[4]{5, 6, 7, 8};
    SoundSamples block(4, left, right);
    SoundSamples whole(&block);
    SoundSamples part(&block, 2);
    SoundSamples capped(&block, 10);
    EXPECT_EQ(whole.mSampleCount, 4u);
    EXPECT_EQ(part.mSampleCount, 2u);
    EXPECT_EQ(capped.mSampleCount, 4u);
    EXPECT_NE(whole.mLeftChannel, block.mLeftChannel);
    EXPECT_EQ(whole.mRightChannel[3], 8);
    EXPECT_EQ(part.mLeftChannel[1], 2);
    block.trim(3);
    ASSERT_EQ(block.mSampleCount, 1u);
    EXPECT_EQ(block.mLeftChannel[0], 4);
    EXPECT_EQ(block.mRightChannel[0], 8);
    block.trim(5);
    EXPECT_EQ(block.mSampleCount, 0u);
    SoundSamples zeros(3);
    EXPECT_EQ(zeros.mLeftChannel[2] + zeros.mRightChannel[0], 0);
}

TEST(Reverb, ImpulseComesBackLowPassedEveryDelay) {
    const int rate = 22050;
    ReverbSoundFilter reverb(4, 0.5, rate);
    SoundSamples *in = impulse(12, 1, -2);
    SoundSamples *out = reverb.filterSamples(in);
    ASSERT_EQ(out->mSampleCount, 12u);
    EXPECT_FLOAT_EQ(out->mLeftChannel[0], 1);
    EXPECT_FLOAT_EQ(out->mRightChannel[0], -2);
    for (int i = 1; i < 4; i++) {
        EXPECT_EQ(out->mLeftChannel[i], 0) << i;
        EXPECT_EQ(out->mRightChannel[i], 0) << i;
    }
    // The first echo sample is the low-pass's first answer times the gain:
    // a1 of the 500 Hz, r = 0.7 low-pass.
    double c = 1 / tan(M_PI * 500 / rate);
    double a1 = 1 / (1 + 0.7 * c + c * c);
    EXPECT_NEAR(out->mLeftChannel[4], 0.5 * a1, 1e-6);
    EXPECT_NEAR(out->mRightChannel[4], -2 * 0.5 * a1, 1e-6);
    // The low-pass smears the echo: sample 5 is bigger than sample 4, and
    // the echo at 8 (fed again) adds to what the smear leaves there.
    EXPECT_GT(out->mLeftChannel[5], out->mLeftChannel[4]);
    EXPECT_GT(out->mLeftChannel[8], 0);
    // The input is untouched.
    EXPECT_EQ(in->mLeftChannel[4], 0);
    delete in;
    delete out;
}

TEST(Reverb, EchoesHalveAndDarken) {
    // A delay long enough for the low-pass's answer to die out between
    // echoes: each echo carries the gain times the one before (the
    // low-pass has DC gain 1), spread over more samples.
    const unsigned int delay = 2000;
    ReverbSoundFilter reverb(delay, 0.5, 22050);
    SoundSamples *in = impulse(4 * delay, 1, 1);
    reverb.filterSamplesInPlace(in);
    double sums[4] = {0, 0, 0, 0};
    float peaks[4] = {0, 0, 0, 0};
    for (unsigned int i = 0; i < 4 * delay; i++) {
        sums[i / delay] += in->mLeftChannel[i];
        peaks[i / delay] = fmaxf(peaks[i / delay], fabsf(in->mLeftChannel[i]));
    }
    EXPECT_NEAR(sums[0], 1, 1e-6);
    EXPECT_NEAR(sums[1], 0.5, 1e-3);
    EXPECT_NEAR(sums[2], 0.25, 1e-3);
    EXPECT_NEAR(sums[3], 0.125, 1e-3);
    EXPECT_LT(peaks[2], peaks[1] / 2);
    delete in;
}

TEST(Reverb, TwoBlocksGiveTheSameStreamAsOne) {
    const unsigned int total = 1000;
    std::vector<float> left(total), right(total);
    for (unsigned int i = 0; i < total; i++) {
        left[i] = (float)sin(i * 0.05);
        right[i] = (i % 50 == 0) ? 1.0f : 0.0f;
    }
    auto block = [&](unsigned int inFrom, unsigned int inCount) {
        SoundSamples *s = new SoundSamples(inCount);
        for (unsigned int i = 0; i < inCount; i++) {
            s->mLeftChannel[i] = left[inFrom + i];
            s->mRightChannel[i] = right[inFrom + i];
        }
        return s;
    };
    ReverbSoundFilter once(93, 0.5, 22050), twice(93, 0.5, 22050);
    SoundSamples *all = block(0, total);
    SoundSamples *allOut = once.filterSamples(all);
    SoundSamples *first = block(0, 317);
    SoundSamples *second = block(317, total - 317);
    SoundSamples *firstOut = twice.filterSamples(first);
    twice.filterSamplesInPlace(second);
    for (unsigned int i = 0; i < total; i++) {
        const SoundSamples *part = i < 317 ? firstOut : second;
        unsigned int j = i < 317 ? i : i - 317;
        ASSERT_EQ(allOut->mLeftChannel[i], part->mLeftChannel[j]) << i;
        ASSERT_EQ(allOut->mRightChannel[i], part->mRightChannel[j]) << i;
    }
    delete all;
    delete allOut;
    delete first;
    delete second;
    delete firstOut;
}

TEST(Reverb, ZeroDelayIsOneSample) {
    ReverbSoundFilter reverb(0, 0.5, 22050);
    SoundSamples *in = impulse(3, 1, 1);
    reverb.filterSamplesInPlace(in);
    EXPECT_EQ(in->mLeftChannel[0], 1);
    EXPECT_GT(in->mLeftChannel[1], 0);
    delete in;
}
