// A timbre: one precomputed wave table per note of the musical scale.
#ifndef BRICKLORE_MUSIC_TIMBRE_H
#define BRICKLORE_MUSIC_TIMBRE_H

#include <stdint.h>

// 2^(1/12)
extern const double twelthRootOfTwo;
// Semitone offset of each scale degree within an octave; the first
// usedScaleNotes entries are in use.
extern int halfstepMap[12];
extern int usedScaleNotes;

// Semitones 0, 3, 5, 7, 10: five notes per octave.
void setDefaultScale();
// The semitones 0 .. 11 whose flag is set, in order.
void setTimbreScale(const char inToneOn[12]);

// inBaseFrequency raised by the scale note's semitones (whole octaves above
// the scale's length); the base itself when the scale is empty.
double getFrequency(double inBaseFrequency, int inScaleNoteNumber);

class Timbre {
  public:
    // inPeriodsPerTable periods of the wave per table; inWarmUpPeriods
    // periods are run through the wave function first and dropped, so that
    // stateful functions (filters) settle.  Values are scaled so the largest
    // reaches inLoudness of full scale.
    Timbre(int inSampleRate, double inLoudness, double inBaseFrequency, int inNumWaveTableEntries,
           double (*inWaveFunction)(double), int inPeriodsPerTable = 1, int inWarmUpPeriods = 0);
    ~Timbre();

    Timbre(const Timbre &) = delete;
    Timbre &operator=(const Timbre &) = delete;

    int mNumWaveTableEntries;
    // A table of length 0 (a pitch too high to sample) is silent.
    int16_t **mWaveTable;
    int *mWaveTableLengths;
    // Sounding notes using this timbre; kept by the music player under the
    // audio lock.
    int mActiveNoteCount;
};

#endif
