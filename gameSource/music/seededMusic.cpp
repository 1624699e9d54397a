/*
 * Builds the four parts' timbres and envelopes, and writes the grid piece that belongs to a seed.
 * Both jobs end up in the shared player state, so the sound swap and the note toggles are written
 * between lockAudio and unlockAudio. A piece depends on its seed and on the order of the draws:
 * all four lengths first, then three notes per part. Moving or adding a draw changes the piece of
 * every seed but 0.
 */
#include "music/seededMusic.h"

#include "music/musicPlayerState.h"
#include "music/waveFunctions.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"

using namespace music;

CustomRandomSource musicRandSource(0);

namespace {

struct PartSound {
    double (*waveFunction)(double);
    double baseFrequency;
    double loudness;
    int warmUpPeriods;
};

const PartSound defaultParts[numParts] = {
    {filteredSawWave, keyFrequency / 2, 0.25, 10},
    {sawWave, keyFrequency / 8, 0.1875, 5},
    {harmonicSine, keyFrequency, 0.125, 0},
    {harmonicSaw, keyFrequency, 0.0625, 0},
};

const int defaultNoteSteps = 3;
const int defaultScaleNotes = 10;

bool columnUsed(int inPart, int inColumn) {
    for (int r = 0; r < h; r++) {
        if (noteToggles[inPart][r][inColumn]) return true;
    }
    return false;
}

bool rowUsed(int inPart, int inRow) {
    for (int c = 0; c < w; c++) {
        if (noteToggles[inPart][inRow][c]) return true;
    }
    return false;
}

}  // namespace

void setDefaultMusicSounds() {
    setDefaultScale();
    AppLog::infoF("Max note length in song = %d\n", defaultNoteSteps);

    // The new sounds are built before the lock is taken: the audio thread
    // waits only for the swap.
    sawFilterState = initLowPass(2 * keyFrequency, sampleRate, 0.2);
    // The first part's wave draws noise, so the generator must restart right before the timbres
    // are built to give the same samples each time.
    reseedWhiteNoise();
    Timbre *timbres[numTimbres];
    Envelope *envelopes[numEnvelopes];
    for (int p = 0; p < numParts; p++) {
        const PartSound &part = defaultParts[p];
        timbres[p] = new Timbre(sampleRate, part.loudness, part.baseFrequency, defaultScaleNotes,
                                part.waveFunction, 1, part.warmUpPeriods);
        envelopes[p] = new Envelope(0.5, 0, 0.5, defaultNoteSteps, defaultNoteSteps,
                                    partStepDurationsInSamples[p]);
    }

    SimpleVector<Timbre *> unusedTimbres;
    SimpleVector<Envelope *> unusedEnvelopes;
    lockAudio();
    for (int p = 0; p < numParts; p++) {
        Timbre *oldTimbre = musicTimbres[p];
        if (oldTimbre != nullptr) {
            // The audio thread may still be playing notes from the old timbre, so a timbre in use
            // is set aside. An idle one is deleted after unlocking.
            if (oldTimbre->mActiveNoteCount > 0) {
                oldTimbres.push_back(oldTimbre);
            } else {
                unusedTimbres.push_back(oldTimbre);
            }
        }
        Envelope *oldEnvelope = musicEnvelopes[p];
        if (oldEnvelope != nullptr) {
            if (oldEnvelope->mActiveNoteCount > 0) {
                oldEnvelopes.push_back(oldEnvelope);
            } else {
                unusedEnvelopes.push_back(oldEnvelope);
            }
        }
        musicTimbres[p] = timbres[p];
        musicEnvelopes[p] = envelopes[p];
        partLoudness[p] = 1.0;
        // Spreads the parts evenly from 0.4 to 0.6; part 1 gets about 0.467.
        partStereo[p] = 0.4 + 0.2 * p / 3;
    }
    unlockAudio();
    for (int i = 0; i < unusedTimbres.size(); i++) delete *unusedTimbres.getElement(i);
    for (int i = 0; i < unusedEnvelopes.size(); i++) delete *unusedEnvelopes.getElement(i);
    reclaimRetiredSounds();
}

void setMusicFromSeed(int inSeed) {
    // Old toggles must go first: the loops below reject used rows and columns, and would never end
    // on a full grid.
    clearNotes();
    if (inSeed == 0) return;

    musicRandSource.reseed((uint32_t)inSeed);
    lockAudio();
    for (int p = 0; p < numParts; p++) {
        bool clash = true;
        while (clash) {
            // Lengths run from 24 to 40 and must differ between parts. A draw that equals an
            // earlier part's length is repeated.
            partLengths[p] = 32 + musicRandSource.getRandomBoundedInt(-8, 8);
            clash = false;
            for (int q = 0; q < p; q++) {
                if (partLengths[q] == partLengths[p]) clash = true;
            }
        }
    }
    for (int p = 0; p < numParts; p++) {
        // A part of 40 steps has only 32 grid columns, while one of 24 must not get notes past
        // column 23.
        int limit = partLengths[p] < w ? partLengths[p] : w;
        for (int n = 0; n < 3; n++) {
            int column;
            do {
                column = musicRandSource.getRandomBoundedInt(0, limit - 1);
            } while (columnUsed(p, column));
            int row;
            do {
                row = musicRandSource.getRandomBoundedInt(0, h - 1);
            } while (rowUsed(p, row));
            noteToggles[p][row][column] = true;
        }
    }
    unlockAudio();
    restartMusic();
}
