// The music player's output buffer, headless: note starts to the sample,
// loop lengths and pan per part, the loudness fade, saturation, the 64-bit
// stream counter, block-size independence, note clearing and sound
// retirement, and an audio callback that neither allocates nor locks.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "music/musicPlayer.h"
#include "music/musicPlayerState.h"
#include "music/seededMusic.h"
#include "musicTestPlatform.h"
#include "ostrakit/game/game.h"
#include "ostrakit/sound/filters/ReverbSoundFilter.h"

using namespace music;

namespace {

double impulseWave(double inPhase) { return inPhase == 0 ? 1.0 : 0.0; }
double constantWave(double) { return 1.0; }
double negativeWave(double) { return -1.0; }

// Interleaved left, right.
typedef std::vector<int16_t> Frames;

Frames render(int inFrames, int inBufferFrames) {
    Frames out;
    std::vector<unsigned char> buffer(4 * (size_t)inBufferFrames);
    int done = 0;
    while (done < inFrames) {
        int n = std::min(inBufferFrames, inFrames - done);
        getMusicSamples(buffer.data(), 4 * n);
        for (int i = 0; i < 2 * n; i++) {
            out.push_back((int16_t)(buffer[2 * i] | (buffer[2 * i + 1] << 8)));
        }
        done += n;
    }
    return out;
}

int16_t left(const Frames &inFrames, int inFrame) { return inFrames[2 * inFrame]; }
int16_t right(const Frames &inFrames, int inFrame) { return inFrames[2 * inFrame + 1]; }

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        musicTestPlatform::sampleRate = 22050;
        initMusicPlayer();
    }
    void TearDown() override { freeMusicPlayer(); }

    // Part inPart plays inWave at inLoudness of full scale through a flat
    // envelope of 3 steps of inStep samples, all to the left.  Row 0's table
    // is 1000 samples long (longer than a note), so an impulse wave sounds
    // once per note, at its first sample.
    void installSound(int inPart, double (*inWave)(double), double inLoudness, int inStep,
                      bool inPanLeft = true) {
        delete musicTimbres[inPart];
        delete musicEnvelopes[inPart];
        musicTimbres[inPart] = new Timbre(22050, inLoudness, 22.05, 10, inWave);
        musicEnvelopes[inPart] = new Envelope(0, 1, 0, 3, 3, inStep);
        partStepDurationsInSamples[inPart] = inStep;
        if (inPanLeft) partStereo[inPart] = 0;
    }
    void fullLoudness() {
        musicLoudness = 1.0;
        musicTargetLoudness = 1.0;
    }
    // The frames whose left sample is not 0.
    std::vector<int> soundingFrames(const Frames &inFrames) {
        std::vector<int> found;
        for (int i = 0; i < (int)inFrames.size() / 2; i++) {
            if (left(inFrames, i) != 0) found.push_back(i);
        }
        return found;
    }
};

}  // namespace

TEST_F(PlayerTest, SilenceWithoutNotesWhateverTheLoudness) {
    lockAudio();
    addMusicFilter(new ReverbSoundFilter(18249, 0.5, 22050));
    unlockAudio();
    fullLoudness();
    setMusicFromSeed(0);
    Frames out = render(2 * 22050, 128);
    for (int16_t s : out) ASSERT_EQ(s, 0);
}

TEST_F(PlayerTest, BufferBytesToFrames) {
    std::vector<unsigned char> buffer(514, 0xAA);
    getMusicSamples(buffer.data(), 512);
    EXPECT_EQ(streamSamples, 128);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[512], 0xAA);  // not asked for
    getMusicSamples(buffer.data(), 514);
    EXPECT_EQ(streamSamples, 256);
    // The two bytes of half a frame are zeroed, not left as they were.
    EXPECT_EQ(buffer[512], 0);
    EXPECT_EQ(buffer[513], 0);
}

TEST_F(PlayerTest, NotesStartOnTheirSampleAcrossBuffers) {
    installSound(0, impulseWave, 0.5, 100);
    fullLoudness();
    lockAudio();
    partLengths[0] = 5;
    noteToggles[0][0][0] = true;
    noteToggles[0][0][3] = true;
    unlockAudio();
    // Odd buffer sizes put the starts anywhere inside a buffer.
    for (int bufferFrames : {37, 100, 1, 2048}) {
        restartMusic();
        Frames out = render(2000, bufferFrames);
        std::vector<int> want = {0, 300, 500, 800, 1000, 1300, 1500, 1800};
        EXPECT_EQ(soundingFrames(out), want) << bufferFrames;
        EXPECT_EQ(left(out, 0), 16383);  // 0.5 x 32767, truncated
        for (int i = 0; i < 2000; i++) ASSERT_EQ(right(out, i), 0);
    }
    // restartMusic mid-loop: column 0 sounds again at once.
    restartMusic();
    render(250, 64);
    restartMusic();
    Frames again = render(10, 10);
    EXPECT_EQ(left(again, 0), 16383);
}

TEST_F(PlayerTest, EachPartLoopsOverItsOwnLength) {
    const int lengths[numParts] = {24, 27, 31, 40};
    const double loudness[numParts] = {0.1, 0.2, 0.3, 0.4};
    const int step = 50;
    for (int p = 0; p < numParts; p++) {
        installSound(p, impulseWave, loudness[p], step);
        partLengths[p] = lengths[p];
        noteToggles[p][0][0] = true;
    }
    fullLoudness();
    const int frames = 41 * 40 * step;
    Frames out = render(frames, 333);
    for (int i = 0; i < frames; i++) {
        int want = 0;
        for (int p = 0; p < numParts; p++) {
            if (i % (lengths[p] * step) == 0) want += (int)(loudness[p] * 32767);
        }
        ASSERT_EQ(left(out, i), want) << i;
    }
}

TEST_F(PlayerTest, PartsArePannedAcrossTheMiddle) {
    const double gainLeft0 = cos(0.2 * M_PI), gainRight0 = sin(0.2 * M_PI);
    EXPECT_NEAR(gainLeft0, 0.809, 0.001);
    EXPECT_NEAR(gainRight0, 0.588, 0.001);
    for (int p = 0; p < numParts; p++) {
        freeMusicPlayer();
        initMusicPlayer();
        EXPECT_NEAR(partStereo[p], 0.4 + 0.2 * p / 3, 1e-12);
        installSound(p, constantWave, 0.5, 100, false);
        noteToggles[p][0][0] = true;
        fullLoudness();
        Frames out = render(200, 64);
        double theta = partStereo[p] * M_PI / 2;
        EXPECT_NEAR(left(out, 150), cos(theta) * 16383, 1) << p;
        EXPECT_NEAR(right(out, 150), sin(theta) * 16383, 1) << p;
        if (p == 0) {
            EXPECT_NEAR(left(out, 150), gainLeft0 * 16383, 1);
            EXPECT_NEAR(right(out, 150), gainRight0 * 16383, 1);
        }
        if (p == 3) {
            // The mirror image of part 0.
            EXPECT_NEAR(right(out, 150), gainLeft0 * 16383, 1);
            EXPECT_NEAR(left(out, 150), gainRight0 * 16383, 1);
        }
    }
}

TEST_F(PlayerTest, LoudnessFadesOverOneSecond) {
    installSound(0, constantWave, 0.5, 22050);  // a note of 3 s
    noteToggles[0][0][0] = true;
    EXPECT_EQ(getMusicLoudness(), 0);
    setMusicLoudness(1.0);
    Frames up = render(22050 + 100, 512);
    for (int k : {0, 1, 2205, 11025, 22049}) {
        EXPECT_NEAR(left(up, k), 16383.0 * k / 22050, 1) << k;
    }
    for (int k = 22050; k < 22150; k++) ASSERT_EQ(left(up, k), 16383) << k;
    EXPECT_EQ(getMusicLoudness(), 1.0);  // landed exactly
    setMusicLoudness(0);
    Frames down = render(22050 + 100, 512);
    EXPECT_NEAR(left(down, 11025), 16383.0 / 2, 1);
    for (int k = 22050; k < 22150; k++) ASSERT_EQ(left(down, k), 0) << k;
    EXPECT_EQ(getMusicLoudness(), 0.0);
    // A fade to a middle value stops there.
    setMusicLoudness(0.25);
    Frames middle = render(22050, 512);
    EXPECT_EQ(getMusicLoudness(), 0.25);
    EXPECT_NEAR(left(middle, 20000), 16383 * 0.25, 1);  // the 3 s note still sounds
}

TEST_F(PlayerTest, AnOverdrivenMixSaturates) {
    installSound(0, constantWave, 1.0, 100);
    installSound(1, negativeWave, 1.0, 100);
    partStereo[1] = 1;  // to the right
    for (int r = 0; r < h; r++) {
        noteToggles[0][r][0] = true;
        noteToggles[1][r][0] = true;
    }
    fullLoudness();
    Frames out = render(300, 128);
    // Ten full-scale notes each way: clipped at the ends of the range, not
    // wrapped round.
    for (int k = 0; k < 300; k++) {
        ASSERT_EQ(left(out, k), 32767) << k;
        ASSERT_EQ(right(out, k), -32768) << k;
    }
}

TEST_F(PlayerTest, StreamCounterGoesPastThirtyTwoBits) {
    installSound(0, impulseWave, 0.5, 100);
    partLengths[0] = 5;
    noteToggles[0][0][3] = true;
    fullLoudness();
    // Ten boundary samples before column 3 of a loop far beyond 2^31
    // samples (some 7 years at 22050 Hz).
    lockAudio();
    streamSamples = (int64_t)500 * 10000000000LL + 290;
    unlockAudio();
    Frames out = render(600, 128);
    std::vector<int> want = {10, 510};
    EXPECT_EQ(soundingFrames(out), want);
    EXPECT_EQ(streamSamples, (int64_t)500 * 10000000000LL + 890);
}

TEST_F(PlayerTest, BlockSizeDoesNotChangeTheStream) {
    // The full piece with reverb and a fade, in device buffers of 128
    // frames or in one buffer larger than the mixing block.
    auto play = [](int inBufferFrames) {
        freeMusicPlayer();
        initMusicPlayer();
        lockAudio();
        addMusicFilter(new ReverbSoundFilter(18249, 0.5, 22050));
        unlockAudio();
        setMusicFromSeed(4242);
        setMusicLoudness(1.0);
        return render(34 * 22050, inBufferFrames);
    };
    Frames small = play(128);
    Frames large = play(34 * 22050);
    Frames odd = play(4099);
    ASSERT_EQ(small.size(), large.size());
    EXPECT_TRUE(small == large);
    EXPECT_TRUE(small == odd);
    int loud = 0;
    for (int16_t s : small) loud = std::max(loud, abs(s));
    EXPECT_GT(loud, 1000);  // a piece plays within its first loop
}

TEST_F(PlayerTest, ClearedNotesPlayToTheirEnd) {
    installSound(0, constantWave, 0.5, 100);
    partLengths[0] = 5;
    noteToggles[0][0][0] = true;
    fullLoudness();
    Frames before = render(150, 50);
    clearNotes();
    for (int r = 0; r < h; r++) {
        for (int c = 0; c < w; c++) ASSERT_FALSE(noteToggles[0][r][c]);
    }
    Frames after = render(1000, 50);
    for (int k = 0; k < 150; k++) ASSERT_EQ(left(after, k), 16383) << k;
    for (int k = 150; k < 1000; k++) ASSERT_EQ(left(after, k), 0) << k;
    EXPECT_EQ(getSoundingNoteCount(), 0);
}

TEST_F(PlayerTest, EmptyWaveTablesAreSilent) {
    installSound(0, constantWave, 0.5, 100);
    delete musicTimbres[0];
    musicTimbres[0] = new Timbre(1, 0.5, 22.05, 10, constantWave);  // all tables empty
    ASSERT_EQ(musicTimbres[0]->mWaveTableLengths[0], 0);
    noteToggles[0][0][0] = true;
    fullLoudness();
    Frames out = render(250, 64);
    EXPECT_EQ(getSoundingNoteCount(), 1);
    lockAudio();
    noteToggles[0][0][0] = false;
    unlockAudio();
    Frames rest = render(100, 64);
    for (int16_t s : out) ASSERT_EQ(s, 0);
    for (int16_t s : rest) ASSERT_EQ(s, 0);
    EXPECT_EQ(getSoundingNoteCount(), 0);  // it ended all the same
}

TEST_F(PlayerTest, ReplacedSoundsLiveUntilTheirNotesEnd) {
    for (int r = 0; r < 3; r++) noteToggles[2][r][0] = true;
    fullLoudness();
    render(1000, 256);
    Timbre *playing = musicTimbres[2];
    ASSERT_EQ(playing->mActiveNoteCount, 3);
    setDefaultMusicSounds();
    // Part 2's sounds are kept for its three notes; the idle parts' are gone.
    ASSERT_EQ(oldTimbres.size(), 1);
    EXPECT_EQ(*oldTimbres.getElement(0), playing);
    EXPECT_EQ(oldEnvelopes.size(), 1);
    clearNotes();
    EXPECT_EQ(oldTimbres.size(), 1);  // still sounding
    Frames tail = render(3 * 22050, 512);
    EXPECT_EQ(getSoundingNoteCount(), 0);
    clearNotes();
    EXPECT_EQ(oldTimbres.size(), 0);
    EXPECT_EQ(oldEnvelopes.size(), 0);
}

TEST_F(PlayerTest, CallbackNeitherAllocatesNorLocks) {
    lockAudio();
    addMusicFilter(new ReverbSoundFilter(18249, 0.5, 22050));
    unlockAudio();
    setMusicFromSeed(99);
    setMusicLoudness(1.0);
    std::vector<unsigned char> buffer(4 * 8192);
    long allocations = musicTestPlatform::allocationCount();
    int locks = musicTestPlatform::lockCalls;
    for (int i = 0; i < 20 * 22050 / 512; i++) getMusicSamples(buffer.data(), 4 * 512);
    getMusicSamples(buffer.data(), (int)buffer.size());  // larger than a mixing block
    EXPECT_EQ(musicTestPlatform::allocationCount(), allocations);
    EXPECT_EQ(musicTestPlatform::lockCalls, locks);
    EXPECT_EQ(droppedNotes.load(), 0);
}

TEST_F(PlayerTest, MainThreadChangesTakeTheAudioLock) {
    struct Call {
        const char *name;
        void (*run)();
    } calls[] = {
        {"setMusicLoudness", [] { setMusicLoudness(0.5); }},
        {"restartMusic", [] { restartMusic(); }},
        {"clearNotes", [] { clearNotes(); }},
        {"setMusicFromSeed", [] { setMusicFromSeed(7); }},
        {"setDefaultMusicSounds", [] { setDefaultMusicSounds(); }},
    };
    for (const Call &c : calls) {
        int before = musicTestPlatform::lockCalls;
        c.run();
        EXPECT_GT(musicTestPlatform::lockCalls, before) << c.name;
        EXPECT_EQ(musicTestPlatform::lockDepth, 0) << c.name;
    }
}

TEST_F(PlayerTest, SeededPieceShape) {
    setMusicFromSeed(123456);
    EXPECT_EQ(streamSamples, 0);
    std::set<int> distinct(partLengths, partLengths + numParts);
    EXPECT_EQ(distinct.size(), 4u);
    int notes = 0;
    for (int p = 0; p < numParts; p++) {
        EXPECT_GE(partLengths[p], 24);
        EXPECT_LE(partLengths[p], 40);
        std::set<int> rows, columns;
        for (int r = 0; r < h; r++) {
            for (int c = 0; c < w; c++) {
                if (!noteToggles[p][r][c]) continue;
                notes++;
                rows.insert(r);
                columns.insert(c);
                EXPECT_LT(c, partLengths[p]);
            }
        }
        EXPECT_EQ(rows.size(), 3u);
        EXPECT_EQ(columns.size(), 3u);
    }
    EXPECT_EQ(notes, 12);
    setMusicFromSeed(0);
    for (int p = 0; p < numParts; p++) {
        for (int r = 0; r < h; r++) {
            for (int c = 0; c < w; c++) ASSERT_FALSE(noteToggles[p][r][c]);
        }
    }
}

TEST_F(PlayerTest, MainThreadChangesWhileTheAudioThreadPlays) {
    // The audio thread mixes under the device's lock while the main thread
    // changes pieces, replaces the sounds under sounding notes and clears
    // them: the sanitizer build sees any sound freed too early.
    lockAudio();
    addMusicFilter(new ReverbSoundFilter(18249, 0.5, 22050));
    unlockAudio();
    setMusicLoudness(1.0);
    std::atomic<bool> stop(false);
    std::atomic<long> buffers(0);
    int replacedWhileSounding = 0;
    std::thread audio([&] {
        std::vector<unsigned char> buffer(4 * 512);
        while (!stop) {
            musicTestPlatform::runLikeTheAudioDevice(getMusicSamples, buffer.data(),
                                                     (int)buffer.size());
            buffers++;
            // Paced a little, as a device is, so the main thread gets the
            // lock while the notes of a round still sound.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int round = 0; round < 12; round++) {
        lockAudio();
        // Every row of the first column, so forty notes sound at once.
        for (int p = 0; p < numParts; p++) {
            for (int r = 0; r < h; r++) noteToggles[p][r][0] = true;
        }
        streamSamples = 0;
        unlockAudio();
        long seen = buffers;
        while (buffers < seen + 3) std::this_thread::yield();
        lockAudio();
        bool sounding = getSoundingNoteCount() >= 40;
        unlockAudio();
        setDefaultMusicSounds();
        if (sounding && oldTimbres.size() > 0) replacedWhileSounding++;
        setMusicFromSeed(round + 1);
        setMusicLoudness(round % 2 ? 0.0 : 1.0);
        clearNotes();
    }
    stop = true;
    audio.join();
    EXPECT_GT(buffers.load(), 12 * 3);
    // A busy machine may keep the main thread away until a round's notes
    // are over, but not in every round.
    EXPECT_GT(replacedWhileSounding, 0);
    EXPECT_EQ(musicTestPlatform::lockDepth, 0);
}

TEST(PlayerSampleRate, FromThePlatformWhenItHasOne) {
    struct Case {
        int platformRate;
        int used;
    } cases[] = {{48000, 48000}, {22050, 22050}, {0, 22050}, {-5, 22050}, {8000, 8000}};
    for (const Case &c : cases) {
        musicTestPlatform::sampleRate = c.platformRate;
        initMusicPlayer();
        EXPECT_EQ(getMusicSampleRate(), c.used) << c.platformRate;
        EXPECT_EQ(gridStepDurationInSamples, c.used);
        EXPECT_EQ(partStepDurationsInSamples[3], c.used);
        EXPECT_DOUBLE_EQ(loudnessChangePerSample, 1.0 / c.used);
        EXPECT_EQ(musicEnvelopes[0]->getEnvelopeLength(3), 3 * c.used);
        freeMusicPlayer();
    }
    musicTestPlatform::sampleRate = 22050;
}

TEST(PlayerLifetime, SilenceBeforeStartAndAfterStop) {
    std::vector<unsigned char> buffer(256, 0xAA);
    getMusicSamples(buffer.data(), 256);
    for (unsigned char b : buffer) ASSERT_EQ(b, 0);
    initMusicPlayer();
    setMusicFromSeed(5);
    freeMusicPlayer();
    std::fill(buffer.begin(), buffer.end(), 0xAA);
    getMusicSamples(buffer.data(), 256);
    for (unsigned char b : buffer) ASSERT_EQ(b, 0);
}
