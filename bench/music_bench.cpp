// The music mixer: one second of the full four-part piece with the game's
// reverb at 22050 Hz stereo, filled in the device's 512-frame buffers.  The
// target is at most 20 ms of one core per second of sound.
#include <benchmark/benchmark.h>

#include <vector>

#include "music/musicPlayer.h"
#include "music/musicPlayerState.h"
#include "ostrakit/sound/filters/ReverbSoundFilter.h"
#include "ostrakit/util/log/AppLog.h"

// The platform services the player uses.
int getSampleRate() { return 22050; }
void lockAudio() {}
void unlockAudio() {}

namespace {

void startPlayer(int inSeed) {
    AppLog::setLoggingLevel(Log::DEACTIVATE_LEVEL);
    initMusicPlayer();
    lockAudio();
    addMusicFilter(new ReverbSoundFilter(18249, 0.5, 22050));
    unlockAudio();
    setMusicFromSeed(inSeed);
    setMusicLoudness(1.0);
}

void mixSeconds(benchmark::State &inState) {
    std::vector<unsigned char> buffer(4 * 512);
    for (auto _ : inState) {
        // One second; the stream runs on, so the iterations walk the piece.
        for (int i = 0; i < 22050 / 512; i++) getMusicSamples(buffer.data(), 4 * 512);
        getMusicSamples(buffer.data(), 4 * (22050 % 512));
        benchmark::DoNotOptimize(buffer.data());
    }
    inState.counters["notes"] = music::getSoundingNoteCount();
    freeMusicPlayer();
}

// A seeded piece, over its whole loop.
void BM_MixOneSecondOfThePiece(benchmark::State &inState) {
    startPlayer(4242);
    mixSeconds(inState);
}
BENCHMARK(BM_MixOneSecondOfThePiece)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The densest grid the player allows: every cell toggled, so every part
// sounds all ten rows of up to three overlapping columns (80 to 120 notes).
void BM_MixOneSecondOfAFullGrid(benchmark::State &inState) {
    startPlayer(0);
    for (int p = 0; p < music::numParts; p++) {
        for (int r = 0; r < music::h; r++) {
            for (int c = 0; c < music::w; c++) music::noteToggles[p][r][c] = true;
        }
    }
    mixSeconds(inState);
}
BENCHMARK(BM_MixOneSecondOfAFullGrid)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
