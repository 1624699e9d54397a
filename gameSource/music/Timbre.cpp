/*
 * Turns the current scale into pitches and samples one wave table per scale note from a caller's
 * wave function. The scale is module-wide state that the Timbre constructor reads through
 * getFrequency, so it has to be chosen before a timbre is built; tables already built keep their
 * old pitches. Each table is computed in double precision, normalised to its peak and stored as
 * 16-bit samples that the timbre owns and frees.
 */
#include "music/Timbre.h"

#include <math.h>
#include <stdio.h>

#include <string>

#include "ostrakit/util/log/AppLog.h"

const double twelthRootOfTwo = 1.0594630943592953;
int halfstepMap[12] = {0, 3, 5, 7, 10, 0, 0, 0, 0, 0, 0, 0};
int usedScaleNotes = 5;

void setDefaultScale() {
    const int scale[5] = {0, 3, 5, 7, 10};
    for (int i = 0; i < 5; i++) halfstepMap[i] = scale[i];
    usedScaleNotes = 5;
}

// Entries past usedScaleNotes keep old values and are not read. With no flag set the count stays
// 0, which getFrequency answers with the base pitch.
void setTimbreScale(const char inToneOn[12]) {
    usedScaleNotes = 0;
    for (int i = 0; i < 12; i++) {
        if (inToneOn[i]) halfstepMap[usedScaleNotes++] = i;
    }
    std::string map = "halfstep map= ";
    for (int i = 0; i < usedScaleNotes; i++) map += std::to_string(halfstepMap[i]) + " ";
    AppLog::info(map.c_str());
}

double getFrequency(double inBaseFrequency, int inScaleNoteNumber) {
    if (usedScaleNotes <= 0) return inBaseFrequency;
    // With the default five notes, note 7 gives octave 1 and degree 2: 5 + 12 = 17 semitones above
    // the base.
    int octave = inScaleNoteNumber / usedScaleNotes;
    int degree = inScaleNoteNumber % usedScaleNotes;
    // C++ division truncates towards zero, so a negative note needs shifting into the octave
    // below: note -1 of five becomes degree 4 in octave -1, 10 - 12 = -2 semitones.
    if (degree < 0) {
        degree += usedScaleNotes;
        octave--;
    }
    return inBaseFrequency * pow(twelthRootOfTwo, halfstepMap[degree] + octave * 12);
}

Timbre::Timbre(int inSampleRate, double inLoudness, double inBaseFrequency,
               int inNumWaveTableEntries, double (*inWaveFunction)(double), int inPeriodsPerTable,
               int inWarmUpPeriods)
    : mNumWaveTableEntries(inNumWaveTableEntries > 0 ? inNumWaveTableEntries : 0),
      mWaveTable(new int16_t *[mNumWaveTableEntries > 0 ? mNumWaveTableEntries : 1]),
      mWaveTableLengths(new int[mNumWaveTableEntries > 0 ? mNumWaveTableEntries : 1]),
      mActiveNoteCount(0) {
    double nyquist = inSampleRate / 2;
    for (int i = 0; i < mNumWaveTableEntries; i++) {
        double freq = getFrequency(inBaseFrequency, i);
        if (freq > nyquist) freq = nyquist;
        long tableLength = 0, warmUpLength = 0;
        if (freq > 0 && inPeriodsPerTable > 0 && inSampleRate > 0) {
            double period = 1.0 / freq;
            // Lengths are rounded to whole samples: one period of 172.265625 Hz at 22050 samples
            // per second is exactly 128. Other pitches shift slightly, less so with more periods
            // per table.
            tableLength = lrint(inPeriodsPerTable * period * inSampleRate);
            warmUpLength = inWarmUpPeriods > 0 ? lrint(inSampleRate * period * inWarmUpPeriods) : 0;
        }
        if (tableLength <= 0) {
            AppLog::errorF("table length 0 for freq %f\n", freq);
            tableLength = 0;
            warmUpLength = 0;
        }
        long total = tableLength + warmUpLength;
        double *values = new double[total > 0 ? total : 1];
        double largest = 0;
        for (long j = 0; j < total; j++) {
            // Warm-up and kept periods form one continuous phase run. It starts at exactly 0,
            // which filteredSawWave relies on to clear its filter.
            double phase = 2 * M_PI * (inPeriodsPerTable + inWarmUpPeriods) * (double)j / total;
            values[j] = inWaveFunction(phase);
            double magnitude = fabs(values[j]);
            if (magnitude > largest) largest = magnitude;
        }
        int16_t *table = new int16_t[tableLength > 0 ? tableLength : 1];
        for (long j = 0; j < tableLength; j++) {
            double scaled = 0;
            // An all-zero wave stays all zero instead of dividing by 0.
            if (largest > 0) scaled = values[warmUpLength + j] * inLoudness / largest * 32767;
            // Only an inLoudness beyond full scale gets here; without the clamp the cast to 16
            // bits would overflow.
            if (scaled > 32767) scaled = 32767;
            if (scaled < -32767) scaled = -32767;
            table[j] = (int16_t)scaled;
        }
        delete[] values;
        mWaveTable[i] = table;
        mWaveTableLengths[i] = (int)tableLength;
    }
}

Timbre::~Timbre() {
    for (int i = 0; i < mNumWaveTableEntries; i++) delete[] mWaveTable[i];
    delete[] mWaveTable;
    delete[] mWaveTableLengths;
}
