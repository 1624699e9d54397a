/*
 * Works out the shell's numeric choices from values the caller passes in, and applies its key and
 * frame-blending rules. Nothing is stored here between calls: pause and key history live in the
 * caller's ShellKeyState, the first frame of a pair in its FramePairState. applyFramePair expects
 * the even frame before its odd partner, since it keeps the one and hands it to blendFramePair
 * with the other.
 */
#include "ostrakit/game/platforms/SDL/gameSDL_logic.h"

#include <stdio.h>
#include <string.h>

#include "ostrakit/game/platforms/SDL/platformSupport.h"

// The first loop grows the factor until one side reaches the desktop, the second shrinks it until
// both sides are below 85 percent. On 1920 x 1080 it climbs to 5 (1200 high), then drops to 3
// because 960 still exceeds 918, giving 960 x 720.
WindowSize computeLargestWindow(int inDesktopWide, int inDesktopHigh) {
    int f = 1;
    while (320 * f < inDesktopWide && 240 * f < inDesktopHigh) f++;
    while (f >= 2 && (320 * f >= 0.85 * inDesktopWide || 240 * f >= 0.85 * inDesktopHigh)) f--;
    WindowSize s = {320 * f, 240 * f};
    return s;
}

// A request of 1000 gives 1024. The upper bound also ends the doubling before a huge request could
// overflow int.
int computeSoundBufferFrames(int inRequested) {
    int frames = 2;
    while (frames < inRequested && frames < 65536) frames *= 2;
    return frames;
}

int clampSetting(const char *inName, int inValue, int inMin, int inMax) {
    int v = inValue;
    if (v < inMin) v = inMin;
    if (v > inMax) v = inMax;
    if (v != inValue) {
        platformLog(PLATFORM_LOG_WARNING, "Setting %s=%d is outside %d-%d, using %d", inName,
                    inValue, inMin, inMax, v);
    }
    return v;
}

int computeTargetFrameRate(int inBaseRate, bool inHalfFound, int inHalfFrameRate) {
    if (!inHalfFound || inHalfFrameRate <= 0) return inBaseRate;
    // Zero and negative values have already returned the base rate without a log line. A setting
    // of 5 is logged and cut to 2, so a base of 60 becomes 15.
    int half = clampSetting("halfFrameRate", inHalfFrameRate, 0, 2);
    return inBaseRate / (1 << half);
}

GameImageGeometry computeGameImageGeometry(int inScreenWide, int inScreenHigh, int inGameHigh) {
    GameImageGeometry g;
    // Rounds down so that the zoomed game height still fits: 1080 over 240 gives zoom 4, and a
    // screen width of 1920 then gives a game width of 480.
    g.pixelZoomFactor = inGameHigh > 0 ? inScreenHigh / inGameHigh : 1;
    if (g.pixelZoomFactor < 1) {
        platformLog(PLATFORM_LOG_WARNING,
                    "Screen height %d is below the game height %d, using a zoom of 1", inScreenHigh,
                    inGameHigh);
        g.pixelZoomFactor = 1;
    }
    g.gameWidth = inScreenWide / g.pixelZoomFactor;
    return g;
}

WorldPoint convertMouseToWorld(int inX, int inY, int inScreenWide, int inScreenHigh,
                               float inViewSize, float inViewCenterX, float inViewCenterY) {
    WorldPoint p;
    if (inScreenWide <= 0) {
        p.x = inViewCenterX;
        p.y = inViewCenterY;
        return p;
    }
    // On a 640 x 480 window with view size 320 centred on 0,0, pixel 480,120 is 160 right of and
    // 120 above the middle, which gives 80,60.
    p.x = inViewSize * (float)(inX - inScreenWide / 2) / (float)inScreenWide + inViewCenterX;
    p.y = inViewSize * (float)(-(inY - inScreenHigh / 2)) / (float)inScreenWide + inViewCenterY;
    return p;
}

double computeMeasuredFrameRate(unsigned long inFrames, unsigned long inElapsedMs) {
    if (inElapsedMs == 0) return 0;
    return (double)inFrames * 1000.0 / (double)inElapsedMs;
}

// The order of the tests matters: in the failure state any key quits, before the shell state is
// touched. The results are only reported; the caller has to quit or change the frame rate itself.
ShellKeyResult applyShellKey(ShellKeyState *inState, unsigned char inKey, bool inFailureState,
                             bool inCommandKeyDown, bool inPlayingBack,
                             unsigned int inTargetFrameRate) {
    ShellKeyResult r = {false, 0, false};
    if (inFailureState) {
        r.quit = true;
        return r;
    }
    inState->pausedSleepTime = 0;
    if (inState->paused && inKey == '%' && !inState->blockQuitting) {
        r.quit = true;
        return r;
    }
    if (inKey == 9 && inCommandKeyDown && inPlayingBack) {
        // Set rather than toggled, so a repeated alt-tab leaves the game paused.
        inState->paused = true;
        r.altTabPause = true;
    }
    if (inState->enableSpeedControlKeys) {
        switch (inKey) {
            case '^':
                r.newMaxFrameRate = 2;
                break;
            case '&':
                r.newMaxFrameRate = inTargetFrameRate;
                break;
            case '*':
                r.newMaxFrameRate = 2 * inTargetFrameRate;
                break;
            case '(':
                r.newMaxFrameRate = 4 * inTargetFrameRate;
                break;
            case ')':
                r.newMaxFrameRate = 8 * inTargetFrameRate;
                break;
            default:
                break;
        }
    }
    // In this mode Escape no longer toggles the pause; it quits only directly after '#'. Any other
    // key in between overwrites lastKeyPressed and breaks the sequence.
    if (inState->hardToQuitMode) {
        if (inState->lastKeyPressed == '#' && inKey == 27) {
            r.quit = true;
            return r;
        }
        inState->lastKeyPressed = inKey;
    } else if (inKey == 27) {
        inState->paused = !inState->paused;
    }
    return r;
}

int computeNextShotNumber(const char *const *inFileNames, int inNumFiles, const char *inPrefix,
                          const char *inExtension) {
    int next = 1;
    size_t prefixLength = strlen(inPrefix);
    size_t extensionLength = strlen(inExtension);
    for (int i = 0; i < inNumFiles; i++) {
        const char *name = inFileNames[i];
        // <prefix> digits . <extension>, nothing else; the prefix is matched
        // literally so a "%" in it cannot act as a conversion.
        if (strncmp(name, inPrefix, prefixLength) != 0) continue;
        const char *p = name + prefixLength;
        long number = 0;
        int digits = 0;
        // Nine digits at most keep number + 1 within int. A longer number leaves a digit where the
        // '.' is expected, so that file is skipped.
        while (*p >= '0' && *p <= '9' && digits < 9) {
            number = number * 10 + (*p - '0');
            p++;
            digits++;
        }
        if (digits == 0 || *p != '.') continue;
        if (strncmp(p + 1, inExtension, extensionLength) != 0) continue;
        if (number + 1 > next) next = (int)(number + 1);
    }
    return next;
}

// The fraction must lie between 0 and 1, or the result may not fit a byte. With 0.25, a byte of
// 100 and a kept 200 give 75 + 50 = 125.
void blendFramePair(unsigned char *inOutBytes, const unsigned char *inKeptBytes, int inNumBytes,
                    float inKeptFraction) {
    float f = inKeptFraction;
    for (int i = 0; i < inNumBytes; i++) {
        inOutBytes[i] = (unsigned char)(inOutBytes[i] * (1 - f) + inKeptBytes[i] * f);
    }
}

bool applyFramePair(FramePairState *inState, unsigned char *inBytes, int inNumBytes,
                    unsigned int inFrameNumber, float inKeptFraction) {
    if (inFrameNumber % 2 == 0) {
        // The bytes must come from new[], because the next even frame deletes them here. An odd
        // frame's bytes stay with the caller.
        delete[] inState->keptBytes;
        inState->keptBytes = inBytes;
        inState->keptNumBytes = inNumBytes;
        return false;
    }
    if (inState->keptBytes != nullptr && inKeptFraction > 0 &&
        inState->keptNumBytes == inNumBytes) {
        blendFramePair(inBytes, inState->keptBytes, inNumBytes, inKeptFraction);
    }
    return true;
}

void flipRows(unsigned char *inOutBytes, int inRowBytes, int inNumRows) {
    // Swaps rows from the outside in; with an odd count the middle row stays where it is.
    for (int top = 0, bottom = inNumRows - 1; top < bottom; top++, bottom--) {
        unsigned char *a = inOutBytes + (size_t)top * inRowBytes;
        unsigned char *b = inOutBytes + (size_t)bottom * inRowBytes;
        for (int i = 0; i < inRowBytes; i++) {
            unsigned char t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
}

int chooseSoundSampleRate(int inObtainedRate, int inRequestedRate) {
    return inObtainedRate > 0 ? inObtainedRate : inRequestedRate;
}

int computeCaptureFrames(int inSampleRate, int inSeconds, int inMaxFrames) {
    if (inSampleRate <= 0 || inSeconds <= 0 || inMaxFrames <= 0) return 0;
    int64_t frames = (int64_t)inSampleRate * (int64_t)inSeconds;
    if (frames > inMaxFrames) frames = inMaxFrames;
    // The cast cannot lose anything, as the count is now no larger than an int limit.
    return (int)frames;
}

int convertCaptureFrames(const unsigned char *inBuffer, int inLengthBytes, int inMaxFrames,
                         unsigned char *outBytes) {
    // A trailing partial frame is dropped: 10 bytes give 2 frames.
    int frames = inLengthBytes / 4;
    if (frames > inMaxFrames) frames = inMaxFrames;
    if (frames < 0) frames = 0;
    for (int i = 0; i < frames * 4; i += 2) {
        // Swaps the two bytes of each sample, so 34 12 becomes 12 34. The buffers must not
        // overlap, since the second assignment still needs the original first byte.
        outBytes[i] = inBuffer[i + 1];
        outBytes[i + 1] = inBuffer[i];
    }
    return frames;
}
