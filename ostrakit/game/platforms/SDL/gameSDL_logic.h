// The platform shell's arithmetic and key rules, free of SDL so that they can
// be tested on their own.  gameSDL applies them.
#ifndef OSTRAKIT_GAMESDL_LOGIC_H
#define OSTRAKIT_GAMESDL_LOGIC_H

#include <stdint.h>

struct WindowSize {
    int w;
    int h;
};

// The largest 320 x 240 multiple that leaves a margin on a desktop of the
// given size (at least 320 x 240).
WindowSize computeLargestWindow(int inDesktopWide, int inDesktopHigh);

// Sample frames per audio buffer: the smallest power of two at least the
// requested count, at least 2, at most 65536.
int computeSoundBufferFrames(int inRequested);

// Start-up setting bounds: a value outside is brought inside with a log line
// naming the setting.
int clampSetting(const char *inName, int inValue, int inMin, int inMax);

// 60 divided by 2 to the power of the halfFrameRate setting (0 to 2).
int computeTargetFrameRate(int inBaseRate, bool inHalfFound, int inHalfFrameRate);

struct GameImageGeometry {
    int pixelZoomFactor;
    int gameWidth;
};

// Whole-pixel zoom from the screen height (at least 1) and the game width
// that fills the screen at that zoom.
GameImageGeometry computeGameImageGeometry(int inScreenWide, int inScreenHigh, int inGameHigh);

struct WorldPoint {
    float x;
    float y;
};

// Window pixels (y downwards) to world units (y upwards).  The view is square
// in world units, so both axes are scaled by the window width.
WorldPoint convertMouseToWorld(int inX, int inY, int inScreenWide, int inScreenHigh,
                               float inViewSize, float inViewCenterX, float inViewCenterY);

// Frames per second over a batch, 0 when no time has passed.
double computeMeasuredFrameRate(unsigned long inFrames, unsigned long inElapsedMs);

// The keys the shell handles before the game sees them.
struct ShellKeyState {
    bool paused = false;
    bool blockQuitting = false;
    bool hardToQuitMode = false;
    bool enableSpeedControlKeys = false;
    unsigned char lastKeyPressed = 0;
    unsigned int pausedSleepTime = 0;
};

struct ShellKeyResult {
    // End the process (exit status 0).
    bool quit;
    // The new maximum frame rate, 0 for no change.
    unsigned int newMaxFrameRate;
    // "Caught alt-tab during playback, pausing" was applied.
    bool altTabPause;
};

ShellKeyResult applyShellKey(ShellKeyState *inState, unsigned char inKey, bool inFailureState,
                             bool inCommandKeyDown, bool inPlayingBack,
                             unsigned int inTargetFrameRate);

// The next free screenshot number: one above the highest file of the folder
// named <prefix><number>.<extension>, 1 when there is none.
int computeNextShotNumber(const char *const *inFileNames, int inNumFiles, const char *inPrefix,
                          const char *inExtension);

// Blends a frame with the kept first frame of its pair: each byte becomes
// b * (1 - f) + kept * f, truncated.
void blendFramePair(unsigned char *inOutBytes, const unsigned char *inKeptBytes, int inNumBytes,
                    float inKeptFraction);

// The first frame of a blended pair, kept until the second is read.
struct FramePairState {
    unsigned char *keptBytes = nullptr;
    int keptNumBytes = 0;
};

// Applies frame-pair blending to a frame just read.  On an even frame the
// state takes the bytes over (freeing what it kept) and the result is false:
// nothing is written for it.  On an odd frame the bytes are blended with the
// kept ones when a fraction above 0 is set and both frames have the same
// size (a resize between them leaves the frame unblended); true.
bool applyFramePair(FramePairState *inState, unsigned char *inBytes, int inNumBytes,
                    unsigned int inFrameNumber, float inKeptFraction);

// Flips rows of packed bytes (bottom-up read-back to top-down order).
void flipRows(unsigned char *inOutBytes, int inRowBytes, int inNumRows);

// The rate the game mixes at once the device is open: the device's, unless
// it reports none (0 or less), then the rate asked for.
int chooseSoundSampleRate(int inObtainedRate, int inRequestedRate);

// Sample frames to capture: rate x seconds computed in 64 bits and bounded
// by inMaxFrames (what the file's size fields can describe).  0 or negative
// inputs give 0.
int computeCaptureFrames(int inSampleRate, int inSeconds, int inMaxFrames);

// Converts up to inMaxFrames 16-bit little-endian stereo frames of an audio
// buffer to big-endian into outBytes (4 bytes a frame); returns the number
// of frames converted.
int convertCaptureFrames(const unsigned char *inBuffer, int inLengthBytes, int inMaxFrames,
                         unsigned char *outBytes);

#endif
