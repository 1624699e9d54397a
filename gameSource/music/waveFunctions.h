// The wave functions the timbres sample: a phase in radians to a value.
#ifndef BRICKLORE_MUSIC_WAVE_FUNCTIONS_H
#define BRICKLORE_MUSIC_WAVE_FUNCTIONS_H

#include "ostrakit/sound/filters/coefficientFilters.h"

// Builds the reciprocal table the square and saw sums use; the music player
// calls it at start-up (again is harmless).
void initWaveFunctions();

// Sum of sin(i x) / i over odd i from 1 to 39.
double squareWave(double inPhase);
// Sum of sin(i x) / i over i from 1 to 39.
double sawWave(double inPhase);
// Uniform in -1 .. 1, from the music's own noise generator.
double whiteNoise();
// Restarts the noise generator, so every build of a noisy timbre is the same.
void reseedWhiteNoise();
// f(x) + 0.5 f(2x) + 0.25 f(4x) of sine, saw and square.
double harmonicSine(double inPhase);
double harmonicSaw(double inPhase);
double harmonicSquare(double inPhase);
// Noise plus the harmonic square and saw through sawFilterState's low-pass;
// the filter's history is cleared at phase 0.
double filteredSawWave(double inPhase);

// The low-pass of filteredSawWave (set by the default sound set).
extern CoeffFilterState sawFilterState;

#endif
