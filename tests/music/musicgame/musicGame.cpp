// The music player on the real SDL platform, started and paused the way the
// game shell does it, with the piece of the seed in the environment
// (MUSIC_SEED) and the loudness of MUSIC_LOUDNESS (0 stands for musicOff).
// Until the robbery pages exist this is what plays a seeded piece through
// the real audio device and its capture.  Lines on standard output tell a
// driving test where the stream is.
#include <stdio.h>
#include <stdlib.h>

#include "music/musicPlayer.h"
#include "music/musicPlayerState.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/sound/filters/ReverbSoundFilter.h"
#include "testGame.h"

namespace {

double loudness = 1.0;
bool wasPaused = false;

long long streamPosition() {
    lockAudio();
    long long position = music::streamSamples;
    unlockAudio();
    return position;
}

}  // namespace

const TestGameNames testGameNames = {"Bricklore music test", "BrickloreMusicTest", "musicTest",
                                     "musicTestSalt", true};

void initDrawString(int, int) {
    setViewCenterPosition(0, 0);
    setViewSize(2);
}
void freeDrawString() {}
void drawString(const char *, char) {}

void initFrameDrawer(int, int, int, const char *, char) {
    const char *seedText = getenv("MUSIC_SEED");
    const char *loudnessText = getenv("MUSIC_LOUDNESS");
    int seed = seedText != nullptr ? atoi(seedText) : 0;
    if (loudnessText != nullptr) loudness = atof(loudnessText);

    // As the shell starts it: the player and its reverb first...
    initMusicPlayer();
    lockAudio();
    addMusicFilter(new ReverbSoundFilter(18249, 0.5, getMusicSampleRate()));
    unlockAudio();
    // ... the piece as a robbery page starts it, then the loudness and the
    // device.
    setMusicFromSeed(seed);
    setMusicLoudness(loudness);
    setSoundPlaying(true);
    printf("music ready seed %d rate %d\n", seed, getMusicSampleRate());
    fflush(stdout);
}

void freeFrameDrawer() { freeMusicPlayer(); }

void drawFrame(char inUpdate) {
    // The shell's pause: silent while paused, back to the loudness after.
    if (!inUpdate && !wasPaused) {
        setMusicLoudness(0);
        wasPaused = true;
        printf("paused at %lld\n", streamPosition());
        fflush(stdout);
    } else if (inUpdate && wasPaused) {
        setMusicLoudness(loudness);
        wasPaused = false;
        printf("resumed at %lld\n", streamPosition());
        fflush(stdout);
    }
}

void getSoundSamples(unsigned char *inBuffer, int inLengthToFillInBytes) {
    getMusicSamples(inBuffer, inLengthToFillInBytes);
}
