#include "music/waveFunctions.h"

#include <math.h>

#include "ostrakit/util/random/CustomRandomSource.h"

CoeffFilterState sawFilterState = initLowPass(2 * 172.265625, 22050, 0.2);

namespace {

const int numSumCoefficients = 39;
// sumCoefficients[i] = 1 / (i + 1)
double sumCoefficients[numSumCoefficients];
bool sumCoefficientsBuilt = false;

// The noise is part of a timbre, so it must come out the same on every run:
// the C library's generator is reseeded from the clock by the platform and
// its range differs between systems.
const uint32_t noiseSeed = 172265625U;
CustomRandomSource noiseRandSource(noiseSeed);

}  // namespace

void initWaveFunctions() {
    for (int i = 0; i < numSumCoefficients; i++) {
        sumCoefficients[i] = 1.0 / (i + 1);
    }
    sumCoefficientsBuilt = true;
}

double squareWave(double inPhase) {
    if (!sumCoefficientsBuilt) initWaveFunctions();
    double sum = 0;
    for (int i = 1; i <= numSumCoefficients; i += 2) {
        sum += sin(i * inPhase) * sumCoefficients[i - 1];
    }
    return sum;
}

double sawWave(double inPhase) {
    if (!sumCoefficientsBuilt) initWaveFunctions();
    double sum = 0;
    for (int i = 1; i <= numSumCoefficients; i++) {
        sum += sin(i * inPhase) * sumCoefficients[i - 1];
    }
    return sum;
}

double whiteNoise() { return noiseRandSource.getRandomDouble() * 2 - 1; }

void reseedWhiteNoise() { noiseRandSource.reseed(noiseSeed); }

double harmonicSine(double inPhase) {
    return sin(inPhase) + 0.5 * sin(2 * inPhase) + 0.25 * sin(4 * inPhase);
}

double harmonicSaw(double inPhase) {
    return sawWave(inPhase) + 0.5 * sawWave(2 * inPhase) + 0.25 * sawWave(4 * inPhase);
}

double harmonicSquare(double inPhase) {
    return squareWave(inPhase) + 0.5 * squareWave(2 * inPhase) + 0.25 * squareWave(4 * inPhase);
}

double filteredSawWave(double inPhase) {
    if (inPhase == 0) resetCoeffFilter(&sawFilterState);
    return coeffFilter(whiteNoise() + harmonicSquare(inPhase) + harmonicSaw(inPhase),
                       &sawFilterState);
}
