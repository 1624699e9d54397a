// The scale, the wave functions, timbre wave tables and envelope curves
// against values worked out from their definitions.
#include <gtest/gtest.h>
#include <math.h>

#include "music/Envelope.h"
#include "music/Timbre.h"
#include "music/waveFunctions.h"
#include "musicTestPlatform.h"

namespace {

const double keyFrequency = 172.265625;

double unitSine(double inPhase) { return sin(inPhase); }
double zeroWave(double) { return 0; }

// A stateful wave: the number of calls so far, so a table shows which
// evaluations it kept.
int calls = 0;
double callCounter(double) { return calls++; }

int upwardZeroCrossings(const Timbre &inTimbre, int inEntry) {
    const int16_t *t = inTimbre.mWaveTable[inEntry];
    int n = inTimbre.mWaveTableLengths[inEntry];
    int crossings = 0;
    for (int j = 0; j < n; j++) {
        // Cyclic: the table repeats.
        if (t[j] <= 0 && t[(j + 1) % n] > 0) crossings++;
    }
    return crossings;
}

class SoundsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setDefaultScale();
        initWaveFunctions();
    }
};

}  // namespace

TEST_F(SoundsTest, FrequenciesOfTheDefaultScale) {
    EXPECT_DOUBLE_EQ(getFrequency(100, 0), 100);
    EXPECT_NEAR(getFrequency(100, 5), 200, 1e-9);
    EXPECT_NEAR(getFrequency(100, 3), 100 * pow(2, 7.0 / 12), 1e-9);
    EXPECT_NEAR(getFrequency(100, 9), 100 * pow(2, 22.0 / 12), 1e-9);
    EXPECT_NEAR(getFrequency(100, 10), 400, 1e-9);
}

TEST_F(SoundsTest, ChosenScaleAndEmptyScale) {
    char major[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
    setTimbreScale(major);
    EXPECT_EQ(usedScaleNotes, 7);
    EXPECT_EQ(halfstepMap[3], 5);
    EXPECT_NEAR(getFrequency(100, 7), 200, 1e-9);
    EXPECT_NEAR(getFrequency(100, 2), 100 * pow(2, 4.0 / 12), 1e-9);
    char none[12] = {0};
    setTimbreScale(none);
    EXPECT_EQ(usedScaleNotes, 0);
    EXPECT_DOUBLE_EQ(getFrequency(123, 4), 123);
}

TEST_F(SoundsTest, WaveFunctionsAgainstTheirSums) {
    for (double x : {0.0, 0.3, 1.0, 2.5, 4.0, 6.0}) {
        double square = 0, saw = 0;
        for (int i = 1; i <= 39; i++) {
            saw += sin(i * x) / i;
            if (i % 2 == 1) square += sin(i * x) / i;
        }
        EXPECT_NEAR(squareWave(x), square, 1e-12) << x;
        EXPECT_NEAR(sawWave(x), saw, 1e-12) << x;
        EXPECT_NEAR(harmonicSine(x), sin(x) + 0.5 * sin(2 * x) + 0.25 * sin(4 * x), 1e-12);
        EXPECT_NEAR(harmonicSaw(x), sawWave(x) + 0.5 * sawWave(2 * x) + 0.25 * sawWave(4 * x),
                    1e-12);
        EXPECT_NEAR(harmonicSquare(x),
                    squareWave(x) + 0.5 * squareWave(2 * x) + 0.25 * squareWave(4 * x), 1e-12);
    }
    // The square sum approaches pi / 4 inside its half period.
    EXPECT_NEAR(squareWave(M_PI / 2), M_PI / 4, 0.02);
    double low = 1, high = -1;
    for (int i = 0; i < 10000; i++) {
        double v = whiteNoise();
        low = fmin(low, v);
        high = fmax(high, v);
    }
    EXPECT_GE(low, -1);
    EXPECT_LE(high, 1);
    EXPECT_LT(low, -0.99);
    EXPECT_GT(high, 0.99);
}

TEST_F(SoundsTest, TableLengthPerScaleNoteAtTheSampleRate) {
    // rint(rate / frequency) for the default scale from the key frequency.
    const int at22050[10] = {128, 108, 96, 85, 72, 64, 54, 48, 43, 36};
    const int at44100[10] = {256, 215, 192, 171, 144, 128, 108, 96, 85, 72};
    Timbre low(22050, 1.0, keyFrequency, 10, unitSine);
    Timbre high(44100, 1.0, keyFrequency, 10, unitSine);
    ASSERT_EQ(low.mNumWaveTableEntries, 10);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(low.mWaveTableLengths[i], at22050[i]) << i;
        EXPECT_EQ(high.mWaveTableLengths[i], at44100[i]) << i;
    }
    // Three periods per table: three times as long, three cycles.
    Timbre three(22050, 1.0, keyFrequency, 2, unitSine, 3);
    EXPECT_EQ(three.mWaveTableLengths[0], 384);
    EXPECT_EQ(three.mWaveTableLengths[1], 323);  // rint(3 x 107.635)
    EXPECT_EQ(upwardZeroCrossings(three, 0), 3);
    EXPECT_EQ(upwardZeroCrossings(three, 1), 3);
    EXPECT_EQ(upwardZeroCrossings(low, 4), 1);
}

TEST_F(SoundsTest, NormalisedPeakIsTheLoudness) {
    Timbre t(22050, 0.25, keyFrequency, 1, unitSine);
    const int16_t *table = t.mWaveTable[0];
    // Phase 2 pi j / 128: j = 32 is pi / 2 exactly, j = 96 is 3 pi / 2.
    EXPECT_EQ(table[32], 8191);  // 0.25 x 32767 = 8191.75, truncated
    EXPECT_EQ(table[96], -8191);
    EXPECT_EQ(table[0], 0);
    int peak = 0;
    for (int j = 0; j < 128; j++) peak = std::max(peak, abs(table[j]));
    EXPECT_EQ(peak, 8191);
    // Truncation toward zero: sin(2 pi / 128) x 8191.75 = 401.95 -> 401.
    EXPECT_EQ(table[1], 401);
    EXPECT_EQ(table[127], -401);
}

TEST_F(SoundsTest, WarmUpRunsFirstAndIsDropped) {
    // A 128-sample table after 2 warm-up periods (256 samples): the kept
    // values are evaluations 256 .. 383 of 384, scaled by the largest (383).
    calls = 0;
    Timbre t(22050, 1.0, keyFrequency, 1, callCounter, 1, 2);
    EXPECT_EQ(calls, 384);
    ASSERT_EQ(t.mWaveTableLengths[0], 128);
    EXPECT_EQ(t.mWaveTable[0][0], (int16_t)(256.0 / 383 * 32767));
    EXPECT_EQ(t.mWaveTable[0][127], 32767);
}

TEST_F(SoundsTest, PitchesAboveHalfTheRateAreHeldThere) {
    Timbre t(22050, 1.0, 20000, 2, unitSine);
    EXPECT_EQ(t.mWaveTableLengths[0], 2);  // 11025 Hz
    EXPECT_EQ(t.mWaveTableLengths[1], 2);
}

TEST_F(SoundsTest, SilentWaveAndEmptyTables) {
    Timbre zero(22050, 1.0, keyFrequency, 3, zeroWave);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < zero.mWaveTableLengths[i]; j++) {
            ASSERT_EQ(zero.mWaveTable[i][j], 0);
        }
    }
    LogCapture log;
    // At 1 sample a second nothing can be sampled: every table is empty.
    Timbre empty(1, 1.0, keyFrequency, 2, unitSine);
    EXPECT_EQ(empty.mWaveTableLengths[0], 0);
    EXPECT_EQ(empty.mWaveTableLengths[1], 0);
    EXPECT_TRUE(log.contains("table length 0 for freq"));
}

TEST_F(SoundsTest, FilteredSawIsTheSameOnEveryBuild) {
    sawFilterState = initLowPass(2 * keyFrequency, 22050, 0.2);
    reseedWhiteNoise();
    Timbre first(22050, 0.25, keyFrequency / 2, 10, filteredSawWave, 1, 10);
    // Other noise drawn in between does not matter once reseeded.
    for (int i = 0; i < 17; i++) whiteNoise();
    reseedWhiteNoise();
    Timbre second(22050, 0.25, keyFrequency / 2, 10, filteredSawWave, 1, 10);
    int peak = 0;
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(first.mWaveTableLengths[i], second.mWaveTableLengths[i]);
        for (int j = 0; j < first.mWaveTableLengths[i]; j++) {
            ASSERT_EQ(first.mWaveTable[i][j], second.mWaveTable[i][j]) << i << " " << j;
            peak = std::max(peak, abs(first.mWaveTable[i][j]));
        }
    }
    // The largest value can sit in the warm-up; never above the loudness.
    EXPECT_LE(peak, 8191);
    EXPECT_GT(peak, 2000);
}

TEST(Envelope, ThreeStepsRiseOverTheFirstHalfAndFallOverTheSecond) {
    Envelope e(0.5, 0, 0.5, 3, 3, 100);
    ASSERT_EQ(e.getEnvelopeLength(3), 300);
    const double *curve = e.getEnvelope(3);
    EXPECT_DOUBLE_EQ(curve[0], 0);
    EXPECT_DOUBLE_EQ(curve[75], 0.5);
    EXPECT_DOUBLE_EQ(curve[149], 149.0 / 150);
    EXPECT_DOUBLE_EQ(curve[150], 1.0);
    EXPECT_DOUBLE_EQ(curve[225], 0.5);
    EXPECT_NEAR(curve[299], 1.0 / 150, 1e-12);  // just above 0
    for (int s = 1; s < 150; s++) ASSERT_GT(curve[s], curve[s - 1]) << s;
    for (int s = 151; s < 300; s++) ASSERT_LT(curve[s], curve[s - 1]) << s;
}

TEST(Envelope, HoldAndOneCurvePerLength) {
    Envelope e(0.25, 0.5, 0.125, 1, 2, 100);
    EXPECT_EQ(e.getEnvelopeLength(1), 100);
    EXPECT_EQ(e.getEnvelopeLength(2), 200);
    // Length 2: n = 200, A = 50, AH = 150, AHR = 175, R = 25.
    const double *two = e.getEnvelope(2);
    EXPECT_DOUBLE_EQ(two[25], 0.5);
    EXPECT_DOUBLE_EQ(two[50], 1.0);
    EXPECT_DOUBLE_EQ(two[149], 1.0);
    EXPECT_DOUBLE_EQ(two[150], 1.0);
    EXPECT_DOUBLE_EQ(two[160], 1.0 - 10.0 / 25);
    EXPECT_DOUBLE_EQ(two[175], 0.0);
    EXPECT_DOUBLE_EQ(two[199], 0.0);
    // Length 1: n = 100, A = 25, AH = 75, AHR = 87, R = 12.
    const double *one = e.getEnvelope(1);
    EXPECT_DOUBLE_EQ(one[24], 24.0 / 25);
    EXPECT_DOUBLE_EQ(one[81], 1.0 - 6.0 / 12);
    EXPECT_DOUBLE_EQ(one[87], 0.0);
}

TEST(Envelope, UnsupportedLengthIsReportedAndGetsTheShortest) {
    Envelope e(0.5, 0, 0.5, 3, 3, 10);
    LogCapture log;
    EXPECT_EQ(e.getEnvelope(4), e.getEnvelope(3));
    EXPECT_TRUE(log.contains("Error:  evelope for unsupported number of grid steps requested"));
    EXPECT_EQ(e.getEnvelopeLength(4), 30);
    bool supported = true;
    int length = 0;
    EXPECT_EQ(e.lookUpEnvelope(1, &length, &supported), e.getEnvelope(3));
    EXPECT_FALSE(supported);
    EXPECT_EQ(length, 30);
}
