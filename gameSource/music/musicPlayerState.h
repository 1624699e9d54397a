// The music player's module state, shared by the player, the seeded music
// and the tests.  The audio thread reads all of it: the main thread changes
// it only under the audio lock.
#ifndef BRICKLORE_MUSIC_PLAYER_STATE_H
#define BRICKLORE_MUSIC_PLAYER_STATE_H

#include <stdint.h>

#include <atomic>

#include "music/Envelope.h"
#include "music/Timbre.h"
#include "ostrakit/util/SimpleVector.h"

class SoundFilter;

namespace music {

// Grid columns (time steps) and rows (scale notes) per part.
const int w = 32;
const int h = 10;
const int numParts = 4;
const int numTimbres = 4;
const int numEnvelopes = 4;
// Every grid cell sounds for this many steps.
const int noteGridSteps = 3;
// Base pitch of the timbres.
const double keyFrequency = 172.265625;

struct Note {
    int mTimbreNumber;
    Timbre *mTimbrePointer;
    int mEnvelopeNumber;
    Envelope *mEnvelopePointer;
    int mScaleNoteNumber;
    double mLoudnessLeft;
    double mLoudnessRight;
    // Samples already played; negative: start offset in the current buffer.
    int mCurrentSampleNumber;
    int mNumSamples;
    int mNumGridSteps;
    int mOurGridStepDurationInSamples;
};

extern bool noteToggles[numParts][h][w];
extern Note noteGrid[numParts][h][w];
extern int partLengths[numParts];
extern double partLoudness[numParts];
extern double partStereo[numParts];
extern double partStepDurations[numParts];
extern int partStepDurationsInSamples[numParts];

extern int sampleRate;
extern double gridStepDuration;
extern int gridStepDurationInSamples;
// Sample frames since the music was (re)started; 64 bits, as an int would
// overflow after about a day.
extern int64_t streamSamples;

// Written by the audio thread, read anywhere.
extern std::atomic<double> musicLoudness;
extern double musicTargetLoudness;
extern double loudnessChangePerSample;

extern Timbre *musicTimbres[numTimbres];
extern Envelope *musicEnvelopes[numEnvelopes];
// Replaced sounds that sounding notes may still use; the main thread frees
// those no note uses any more.
extern SimpleVector<Timbre *> oldTimbres;
extern SimpleVector<Envelope *> oldEnvelopes;

extern SimpleVector<SoundFilter *> soundFilters;

// Sounding notes live in a fixed pool so the audio thread never allocates.
// A full pool drops new notes (counted); the grid cannot fill it: at most
// every row of four columns of every part sounds at once.
const int maxSoundingNotes = 256;
int getSoundingNoteCount();
extern std::atomic<long> droppedNotes;

// Under the audio lock: frees the retired timbres and envelopes that no
// sounding note uses.
void reclaimRetiredSounds();

}  // namespace music

#endif
