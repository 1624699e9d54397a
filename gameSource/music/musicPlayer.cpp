/*
 * Plays a looping grid of notes as interleaved 16-bit stereo. For each block of output, the notes
 * whose step begins inside it are started, all sounding notes are added into float channels, the
 * filters run over the sum, and the result is written with a gliding loudness. Sounding notes hold
 * use counts on their timbre and envelope, and replaced sounds are deleted only once those counts
 * drop to zero. Deleting and logging happen outside the audio lock, and output is silent until
 * initMusicPlayer has finished.
 */
#include "music/musicPlayer.h"

#include <math.h>
#include <string.h>

#include "music/musicPlayerState.h"
#include "music/waveFunctions.h"
#include "ostrakit/game/game.h"
#include "ostrakit/sound/filters/SoundFilter.h"
#include "ostrakit/util/log/AppLog.h"

namespace music {

// Indexed by part, row and column: the row selects the scale note and the column the time step.
bool noteToggles[numParts][h][w];
// Templates only: startNote copies an entry into soundingNotes, and playback changes just the
// copy.
Note noteGrid[numParts][h][w];
int partLengths[numParts] = {w, w, w, w};
double partLoudness[numParts] = {1, 1, 1, 1};
// Position between the speakers, 0 for left only and 1 for right only; the four parts are spread
// evenly from 0.4 to 0.6.
double partStereo[numParts] = {0.4, 0.4 + 0.2 / 3, 0.4 + 0.4 / 3, 0.6};
double partStepDurations[numParts] = {1, 1, 1, 1};
int partStepDurationsInSamples[numParts] = {22050, 22050, 22050, 22050};

int sampleRate = 22050;
double gridStepDuration = 1.0;
int gridStepDurationInSamples = 22050;
// Frames mixed since the start or the last restart. At 22050 frames per second a signed 32-bit
// count would overflow after about 27 hours.
int64_t streamSamples = 0;

// The loudness in effect now, on its way to musicTargetLoudness. It is atomic because
// getMusicLoudness reads it without the lock.
std::atomic<double> musicLoudness(0.0);
double musicTargetLoudness = 0;
// One over the sample rate, so a fade between 0 and 1 takes one second.
double loudnessChangePerSample = 1.0 / 22050;

Timbre *musicTimbres[numTimbres] = {nullptr, nullptr, nullptr, nullptr};
Envelope *musicEnvelopes[numEnvelopes] = {nullptr, nullptr, nullptr, nullptr};
// Sounds no longer assigned to a part, kept until no sounding note uses them.
SimpleVector<Timbre *> oldTimbres;
SimpleVector<Envelope *> oldEnvelopes;
SimpleVector<SoundFilter *> soundFilters;

std::atomic<long> droppedNotes(0);

namespace {

// Set once the player is built; before and after, the output is silence.
bool playerReady = false;

// Only the first numSoundingNotes entries are live; mixSoundingNotes keeps them packed at the
// front.
Note soundingNotes[maxSoundingNotes];
int numSoundingNotes = 0;

// Requests for an envelope length without its own curve, seen by the audio
// thread; reported by the main thread.
std::atomic<long> unsupportedEnvelopeRequests(0);

// Mixing works on blocks of at most this many frames; larger device buffers
// are filled block by block, which gives the same stream.
const unsigned int mixBlockFrames = 4096;
SoundSamples *mixBlock = nullptr;

int sampleRateFromPlatform() {
    int rate = getSampleRate();
    // The rate is used as a divisor and to size the steps, so zero or a negative value must not
    // get through.
    if (rate > 0) return rate;
    AppLog::warningF("Sample rate %d from the platform makes no sense; mixing at 22050", rate);
    return 22050;
}

void startNote(int inPart, int inRow, int inColumn, int inStartOffset) {
    // Only counted here; the total is logged by freeMusicPlayer, away from the mixing.
    if (numSoundingNotes >= maxSoundingNotes) {
        droppedNotes++;
        return;
    }
    Timbre *timbre = musicTimbres[inPart];
    Envelope *envelope = musicEnvelopes[inPart];
    // Checked before a slot is taken, so a part without sounds leaves no half-filled note behind.
    if (timbre == nullptr || envelope == nullptr) return;
    Note *note = &soundingNotes[numSoundingNotes++];
    *note = noteGrid[inPart][inRow][inColumn];
    note->mTimbrePointer = timbre;
    note->mEnvelopePointer = envelope;
    // These counts keep reclaimRetiredSounds from deleting the sounds under a playing note; each
    // is given back once, when the note ends or the player is freed.
    timbre->mActiveNoteCount++;
    envelope->mActiveNoteCount++;
    double left = note->mLoudnessLeft * partLoudness[inPart];
    double right = note->mLoudnessRight * partLoudness[inPart];
    // Sine and cosine keep the combined power constant wherever the part sits. At 0.4 the angle is
    // 36 degrees, giving about 0.81 on the left and 0.59 on the right.
    double theta = partStereo[inPart] * M_PI / 2;
    note->mLoudnessRight = sin(theta) * right;
    note->mLoudnessLeft = cos(theta) * left;
    // Taken from the envelope rather than the template, so that dividing mNumSamples by it in
    // mixNote gives back the number of grid steps. The envelope keeps it at 1 or more, which rules
    // out a division by zero there.
    note->mOurGridStepDurationInSamples = envelope->mGridStepDurationInSamples;
    note->mNumSamples = note->mOurGridStepDurationInSamples * note->mNumGridSteps;
    // A negative position is the number of frames to wait inside the current block before the note
    // begins.
    note->mCurrentSampleNumber = -inStartOffset;
}

void startNotes(int inFrames) {
    for (int p = 0; p < numParts; p++) {
        int64_t d = partStepDurationsInSamples[p];
        if (d <= 0 || partLengths[p] <= 0) continue;
        // Finds the frames left until the next step boundary. With d = 1000 and 2300 frames
        // played, the remainder is 300, so a becomes 700 and the step at frame 3000 is column 3.
        // Exactly on a boundary, a stays 0 and the step starts at once.
        int64_t a = streamSamples % d;
        if (a != 0) a = d - a;
        while (a < inFrames) {
            int64_t column = ((a + streamSamples) / d) % partLengths[p];
            // A part may be longer than the grid; its extra columns are rests.
            if (column < w) {
                for (int r = 0; r < h; r++) {
                    if (noteToggles[p][r][column]) startNote(p, r, (int)column, (int)a);
                }
            }
            a += d;
        }
    }
}

// Adds one note to the mix; true when it has ended.
bool mixNote(Note *inNote, float *inLeft, float *inRight, int inFrames) {
    int start = 0;
    int position = inNote->mCurrentSampleNumber;
    // A note entered at -700 leaves the first 700 frames of the block untouched and starts at its
    // own sample 0.
    if (position < 0) {
        start = -position;
        position = 0;
    }
    int remaining = inNote->mNumSamples - position;
    int count = inFrames - start;
    if (count > remaining) count = remaining;
    if (count < 0) count = 0;

    Timbre *timbre = inNote->mTimbrePointer;
    int tableLength = 0;
    const int16_t *table = nullptr;
    // A scale note without a table leaves the table length at 0: the note is silent but still runs
    // its course.
    if (inNote->mScaleNoteNumber >= 0 && inNote->mScaleNoteNumber < timbre->mNumWaveTableEntries) {
        tableLength = timbre->mWaveTableLengths[inNote->mScaleNoteNumber];
        table = timbre->mWaveTable[inNote->mScaleNoteNumber];
    }
    int curveLength = 0;
    bool supported = true;
    // Uses the lookup that does not log, because this runs on the audio thread; misses are counted
    // and reported later.
    const double *curve = inNote->mEnvelopePointer->lookUpEnvelope(
        inNote->mNumSamples / inNote->mOurGridStepDurationInSamples, &curveLength, &supported);
    if (!supported) unsupportedEnvelopeRequests++;

    // A table of length 0 is silence; past the end of a shorter curve too.
    int audible = count;
    if (curveLength - position < audible) audible = curveLength - position;
    if (tableLength <= 0 || audible < 0) audible = 0;
    if (audible > 0) {
        double gainL = inNote->mLoudnessLeft;
        double gainR = inNote->mLoudnessRight;
        // Derived from the position in the note, so the wave carries on in phase from one block to
        // the next.
        int index = position % tableLength;
        float *left = inLeft + start;
        float *right = inRight + start;
        const double *envelope = curve + position;
        for (int k = 0; k < audible; k++) {
            double value = table[index] * envelope[k];
            left[k] += (float)(gainL * value);
            right[k] += (float)(gainR * value);
            if (++index == tableLength) index = 0;
        }
    }
    // Advances by count, not by audible, so a silent note or one with a short curve still ends on
    // time and frees its slot.
    inNote->mCurrentSampleNumber = position + count;
    return inNote->mCurrentSampleNumber >= inNote->mNumSamples;
}

void mixSoundingNotes(float *inLeft, float *inRight, int inFrames) {
    // Packs the surviving notes in place and in order. As kept never passes i, no note is
    // overwritten before it has been mixed.
    int kept = 0;
    for (int i = 0; i < numSoundingNotes; i++) {
        Note *note = &soundingNotes[i];
        if (mixNote(note, inLeft, inRight, inFrames)) {
            // Retired sounds are freed by the main thread once unused.
            note->mTimbrePointer->mActiveNoteCount--;
            note->mEnvelopePointer->mActiveNoteCount--;
        } else {
            if (kept != i) soundingNotes[kept] = *note;
            kept++;
        }
    }
    numSoundingNotes = kept;
}

inline int16_t toSample(double inValue) {
    // Four parts and the reverb's feedback can pass full scale: saturate
    // rather than wrap into a loud click.
    long rounded = lrint(inValue);
    if (rounded > 32767) rounded = 32767;
    if (rounded < -32768) rounded = -32768;
    return (int16_t)rounded;
}

void writeBlock(unsigned char *outBytes, const float *inLeft, const float *inRight, int inFrames) {
    // Works on a local copy and stores it at the end, so the next block continues the fade where
    // this one stopped.
    double loudness = musicLoudness.load(std::memory_order_relaxed);
    double target = musicTargetLoudness;
    double step = loudnessChangePerSample;
    for (int i = 0; i < inFrames; i++) {
        int16_t l = toSample(inLeft[i] * loudness);
        int16_t r = toSample(inRight[i] * loudness);
        if (loudness != target) {
            if (loudness < target) {
                loudness += step;
                // Without this stop the steps could overshoot and swing around the target instead
                // of settling on it.
                if (loudness > target) loudness = target;
            } else {
                loudness -= step;
                if (loudness < target) loudness = target;
            }
        }
        unsigned char *frame = outBytes + 4 * i;
        // Writes left then right, low byte first, whatever the byte order of the machine: -2
        // becomes FE FF.
        frame[0] = (unsigned char)((uint16_t)l & 0xFF);
        frame[1] = (unsigned char)(((uint16_t)l >> 8) & 0xFF);
        frame[2] = (unsigned char)((uint16_t)r & 0xFF);
        frame[3] = (unsigned char)(((uint16_t)r >> 8) & 0xFF);
    }
    musicLoudness.store(loudness, std::memory_order_relaxed);
}

void fillBlock(unsigned char *outBytes, int inFrames) {
    float *left = mixBlock->mLeftChannel;
    float *right = mixBlock->mRightChannel;
    // Notes are added into the channels, so whatever the previous block left has to be cleared.
    memset(left, 0, sizeof(float) * (size_t)inFrames);
    memset(right, 0, sizeof(float) * (size_t)inFrames);

    // Has to run before streamSamples advances, since it computes the steps from the frame at
    // which this block begins.
    startNotes(inFrames);
    streamSamples += inFrames;
    mixSoundingNotes(left, right, inFrames);

    // Limits the filters to the frames in use; the full size is put back afterwards because the
    // block is reused.
    mixBlock->mSampleCount = (unsigned int)inFrames;
    for (int f = 0; f < soundFilters.size(); f++) {
        (*soundFilters.getElement(f))->filterSamplesInPlace(mixBlock);
    }
    mixBlock->mSampleCount = mixBlockFrames;

    writeBlock(outBytes, left, right, inFrames);
}

void freeSounds(SimpleVector<Timbre *> *inTimbres, SimpleVector<Envelope *> *inEnvelopes) {
    for (int i = 0; i < inTimbres->size(); i++) delete *inTimbres->getElement(i);
    for (int i = 0; i < inEnvelopes->size(); i++) delete *inEnvelopes->getElement(i);
    inTimbres->deleteAll();
    inEnvelopes->deleteAll();
}

}  // namespace

int getSoundingNoteCount() { return numSoundingNotes; }

void reclaimRetiredSounds() {
    SimpleVector<Timbre *> unusedTimbres;
    SimpleVector<Envelope *> unusedEnvelopes;
    // Unused sounds are only unlinked under the lock and deleted after it, so the lock is not held
    // while memory is freed.
    lockAudio();
    // Runs backwards so that deleting an entry does not shift those still to be visited.
    for (int i = oldTimbres.size() - 1; i >= 0; i--) {
        Timbre *t = *oldTimbres.getElement(i);
        if (t->mActiveNoteCount <= 0) {
            unusedTimbres.push_back(t);
            oldTimbres.deleteElement(i);
        }
    }
    for (int i = oldEnvelopes.size() - 1; i >= 0; i--) {
        Envelope *e = *oldEnvelopes.getElement(i);
        if (e->mActiveNoteCount <= 0) {
            unusedEnvelopes.push_back(e);
            oldEnvelopes.deleteElement(i);
        }
    }
    unlockAudio();
    freeSounds(&unusedTimbres, &unusedEnvelopes);
}

}  // namespace music

using namespace music;

void initMusicPlayer() {
    initWaveFunctions();
    int rate = sampleRateFromPlatform();
    lockAudio();
    sampleRate = rate;
    loudnessChangePerSample = 1.0 / sampleRate;
    gridStepDuration = 1.0;
    gridStepDurationInSamples = (int)floor(sampleRate * gridStepDuration);
    for (int p = 0; p < numParts; p++) {
        partStepDurations[p] = gridStepDuration;
        partStepDurationsInSamples[p] = gridStepDurationInSamples;
    }
    streamSamples = 0;
    musicLoudness = 0;
    musicTargetLoudness = 0;
    numSoundingNotes = 0;
    unlockAudio();

    AppLog::infoF("Height in grid per timbre = %d\n", h);

    setDefaultMusicSounds();

    // Allocated before the lock is taken, to keep the locked section short.
    SoundSamples *block = new SoundSamples(mixBlockFrames);
    lockAudio();
    for (int p = 0; p < numParts; p++) {
        for (int r = 0; r < h; r++) {
            for (int c = 0; c < w; c++) {
                // The part number selects both timbre and envelope, and the row is the scale note.
                // The pointers stay null in the template because startNote fills them in on its
                // copy.
                Note &note = noteGrid[p][r][c];
                note.mTimbreNumber = p;
                note.mTimbrePointer = nullptr;
                note.mEnvelopeNumber = p;
                note.mEnvelopePointer = nullptr;
                note.mScaleNoteNumber = r;
                note.mLoudnessLeft = 1.0;
                note.mLoudnessRight = 1.0;
                note.mCurrentSampleNumber = 0;
                note.mNumSamples = 0;
                note.mNumGridSteps = noteGridSteps;
                note.mOurGridStepDurationInSamples = partStepDurationsInSamples[p];
            }
        }
        partLengths[p] = w;
    }
    memset(noteToggles, 0, sizeof(noteToggles));
    // On a repeated call the old block is swapped out under the lock and deleted only after it.
    SoundSamples *previousBlock = mixBlock;
    mixBlock = block;
    playerReady = true;
    unlockAudio();
    delete previousBlock;
}

void freeMusicPlayer() {
    SimpleVector<Timbre *> timbres;
    SimpleVector<Envelope *> envelopes;
    SimpleVector<SoundFilter *> filters;
    lockAudio();
    // From here on getMusicSamples answers with silence, so mixBlock can be taken away.
    playerReady = false;
    // The counts are given back while the sounds still exist; both the current and the retired
    // ones are deleted further down.
    for (int i = 0; i < numSoundingNotes; i++) {
        soundingNotes[i].mTimbrePointer->mActiveNoteCount--;
        soundingNotes[i].mEnvelopePointer->mActiveNoteCount--;
    }
    numSoundingNotes = 0;
    memset(noteToggles, 0, sizeof(noteToggles));
    for (int i = 0; i < numTimbres; i++) {
        if (musicTimbres[i] != nullptr) timbres.push_back(musicTimbres[i]);
        musicTimbres[i] = nullptr;
    }
    for (int i = 0; i < numEnvelopes; i++) {
        if (musicEnvelopes[i] != nullptr) envelopes.push_back(musicEnvelopes[i]);
        musicEnvelopes[i] = nullptr;
    }
    for (int i = 0; i < oldTimbres.size(); i++) timbres.push_back(*oldTimbres.getElement(i));
    for (int i = 0; i < oldEnvelopes.size(); i++) envelopes.push_back(*oldEnvelopes.getElement(i));
    oldTimbres.deleteAll();
    oldEnvelopes.deleteAll();
    for (int i = 0; i < soundFilters.size(); i++) filters.push_back(*soundFilters.getElement(i));
    soundFilters.deleteAll();
    SoundSamples *block = mixBlock;
    mixBlock = nullptr;
    musicLoudness = 0;
    musicTargetLoudness = 0;
    unlockAudio();

    freeSounds(&timbres, &envelopes);
    for (int i = 0; i < filters.size(); i++) delete *filters.getElement(i);
    delete block;

    // exchange reads and resets in one step, so no increment is lost between the two.
    long unsupported = unsupportedEnvelopeRequests.exchange(0);
    if (unsupported > 0) {
        AppLog::errorF(
            "Error:  evelope for unsupported number of grid steps requested "
            "(%ld times while playing)",
            unsupported);
    }
    long dropped = droppedNotes.exchange(0);
    if (dropped > 0) AppLog::warningF("%ld music notes were dropped: too many at once", dropped);
}

// The player takes ownership: freeMusicPlayer deletes the filters. They run in the order they were
// added, each on the output of the one before.
void addMusicFilter(SoundFilter *inFilter) {
    if (inFilter != nullptr) soundFilters.push_back(inFilter);
}

void setMusicLoudness(double inLoudness) {
    lockAudio();
    // Sets only the goal; writeBlock moves the actual loudness toward it frame by frame, which
    // avoids a jump in the sound.
    musicTargetLoudness = inLoudness;
    unlockAudio();
}

double getMusicLoudness() { return musicLoudness.load(std::memory_order_relaxed); }

void restartMusic() {
    lockAudio();
    // The next block begins at column 0 of every part, while notes already sounding play to their
    // end.
    streamSamples = 0;
    unlockAudio();
}

void clearNotes() {
    lockAudio();
    memset(noteToggles, 0, sizeof(noteToggles));
    unlockAudio();
    // Called after unlocking because it takes the lock itself. Clearing the toggles only stops new
    // notes, so sounds still in use remain for a later call.
    reclaimRetiredSounds();
}

int getMusicSampleRate() { return sampleRate; }

void getMusicSamples(unsigned char *inBuffer, int inLengthToFillInBytes) {
    if (inBuffer == nullptr || inLengthToFillInBytes <= 0) return;
    // A frame is four bytes, two per channel: a request for 10 bytes gives 2 frames and 2 zeroed
    // bytes.
    int frames = inLengthToFillInBytes / 4;
    // Bytes of a partial frame carry nothing.
    memset(inBuffer + 4 * frames, 0, (size_t)(inLengthToFillInBytes - 4 * frames));
    if (!playerReady || mixBlock == nullptr) {
        memset(inBuffer, 0, (size_t)(4 * frames));
        return;
    }
    int done = 0;
    while (done < frames) {
        int block = frames - done;
        // mixBlock holds no more than this, so 10000 frames are filled as 4096, 4096 and 1808.
        if (block > (int)mixBlockFrames) block = (int)mixBlockFrames;
        fillBlock(inBuffer + 4 * done, block);
        done += block;
    }
}
