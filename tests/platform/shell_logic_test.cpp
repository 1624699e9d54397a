// Start-up arithmetic, mouse conversion, shell keys and capture helpers of
// the platform shell.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "logCapture.h"
#include "ostrakit/game/platforms/SDL/gameSDL_logic.h"

// Expected sizes are whole multiples of 320 x 240, and a multiple that merely fits is not enough:
// 1024 x 768 has room for 960 x 720 but gets 640 x 480, so some of the desktop is left free. The
// multiple never drops below one, so a 100 x 100 desktop still yields 320 x 240.
TEST(LargestWindow, DesktopExamples) {
    struct {
        int w, h, expectW, expectH;
    } cases[] = {
        {1920, 1080, 960, 720}, {1024, 768, 640, 480}, {2560, 1440, 1600, 1200},
        {1366, 768, 640, 480},  {800, 600, 640, 480},  {700, 500, 320, 240},
        {320, 240, 320, 240},   {100, 100, 320, 240},  {1280, 1024, 960, 720},
    };
    for (auto &c : cases) {
        WindowSize s = computeLargestWindow(c.w, c.h);
        EXPECT_EQ(c.expectW, s.w) << c.w << "x" << c.h;
        EXPECT_EQ(c.expectH, s.h) << c.w << "x" << c.h;
    }
}

// The result stays between 2 and 65536 frames. Zero and negative requests take the lower bound,
// while 65537 stops at 65536 although the next power of two is 131072. The largest int is included
// because doubling towards it without the bound would overflow.
TEST(SoundBuffer, RoundsUpToPowerOfTwoWithinBounds) {
    struct {
        int requested, frames;
    } cases[] = {
        {512, 512},     {500, 512},     {513, 1024},        {1, 2}, {2, 2}, {3, 4}, {0, 2}, {-5, 2},
        {65536, 65536}, {65537, 65536}, {2147483647, 65536}};
    for (auto &c : cases) EXPECT_EQ(c.frames, computeSoundBufferFrames(c.requested)) << c.requested;
}

TEST(Settings, ClampLogsOnlyWhenChanged) {
    LogCapture log;
    // A value already within range comes back untouched and leaves the log empty, so the two lines
    // counted further down belong to the out-of-range calls alone.
    EXPECT_EQ(512, clampSetting("soundBufferSize", 512, 2, 65536));
    EXPECT_TRUE(log.get().empty());
    EXPECT_EQ(8000, clampSetting("soundSampleRate", 100, 8000, 192000));
    EXPECT_EQ(192000, clampSetting("soundSampleRate", 1000000, 8000, 192000));
    // This has to be an ASSERT: the lines after it index the first log entry, which would be out
    // of range if nothing had been logged.
    ASSERT_EQ(2u, log.get().size());
    EXPECT_NE(std::string::npos, log.get()[0].text.find("soundSampleRate"));
    EXPECT_EQ(PLATFORM_LOG_WARNING, log.get()[0].level);
}

// The third argument is how many times the rate is halved: 60 becomes 30 after one halving and 15
// after two. It has no effect when the flag is false or the count is zero or negative.
TEST(Settings, HalfFrameRate) {
    EXPECT_EQ(60, computeTargetFrameRate(60, false, 5));
    EXPECT_EQ(60, computeTargetFrameRate(60, true, 0));
    EXPECT_EQ(60, computeTargetFrameRate(60, true, -3));
    EXPECT_EQ(30, computeTargetFrameRate(60, true, 1));
    EXPECT_EQ(15, computeTargetFrameRate(60, true, 2));
    LogCapture log;
    // Large values would shift past the int; they are clamped to 2.
    EXPECT_EQ(15, computeTargetFrameRate(60, true, 40));
    // The capture starts after the ordinary calls, so this one line comes from clamping 40.
    EXPECT_EQ(1u, log.get().size());
}

// The zoom is the screen height divided by the game height in integers, and the game width is the
// screen width divided by that zoom. For 1366 x 768, 768 / 240 gives 3 and 1366 / 3 gives 455,
// both rounded down.
TEST(GameImage, ZoomAndWidth) {
    GameImageGeometry g = computeGameImageGeometry(640, 480, 240);
    EXPECT_EQ(2, g.pixelZoomFactor);
    EXPECT_EQ(320, g.gameWidth);
    g = computeGameImageGeometry(1920, 1080, 240);
    EXPECT_EQ(4, g.pixelZoomFactor);
    EXPECT_EQ(480, g.gameWidth);
    g = computeGameImageGeometry(1366, 768, 240);
    EXPECT_EQ(3, g.pixelZoomFactor);
    EXPECT_EQ(455, g.gameWidth);
    // Below the game height the zoom stays 1 instead of dividing by 0.
    LogCapture log;
    g = computeGameImageGeometry(300, 200, 240);
    EXPECT_EQ(1, g.pixelZoomFactor);
    EXPECT_EQ(300, g.gameWidth);
    EXPECT_EQ(1u, log.get().size());
}

TEST(MouseConversion, WindowPixelsToWorld) {
    // 640 x 480 window, view 2 units wide centred on 0.
    WorldPoint p = convertMouseToWorld(320, 240, 640, 480, 2.0f, 0, 0);
    EXPECT_FLOAT_EQ(0, p.x);
    EXPECT_FLOAT_EQ(0, p.y);
    p = convertMouseToWorld(0, 0, 640, 480, 2.0f, 0, 0);
    EXPECT_FLOAT_EQ(-1, p.x);
    // y is scaled by the width too: 240 / 640 * 2.
    EXPECT_FLOAT_EQ(0.75f, p.y);
    p = convertMouseToWorld(640, 480, 640, 480, 2.0f, 0, 0);
    EXPECT_FLOAT_EQ(1, p.x);
    EXPECT_FLOAT_EQ(-0.75f, p.y);
    // Moved and zoomed view, odd window size (integer halves).
    p = convertMouseToWorld(100, 50, 321, 241, 20.0f, 5, -3);
    // The halves of 321 and 241 are truncated to 160 and 120 before subtracting, giving about 1.26
    // here. The y offset is negated because window y grows downwards and world y upwards, giving
    // about 1.36 on the next line.
    EXPECT_FLOAT_EQ(20.0f * (100 - 160) / 321 + 5, p.x);
    EXPECT_FLOAT_EQ(20.0f * (-(50 - 120)) / 321 - 3, p.y);
    // A zero-width screen gives the centre instead of a division by zero.
    p = convertMouseToWorld(10, 10, 0, 0, 2.0f, 7, 8);
    EXPECT_FLOAT_EQ(7, p.x);
    EXPECT_FLOAT_EQ(8, p.y);
}

// The second argument is elapsed milliseconds: 100 frames in 1600 ms is 62.5 per second. No
// elapsed time reports a rate of 0.
TEST(FrameRatePrint, NoDivisionByZero) {
    EXPECT_DOUBLE_EQ(62.5, computeMeasuredFrameRate(100, 1600));
    EXPECT_DOUBLE_EQ(50.0, computeMeasuredFrameRate(100, 2000));
    EXPECT_DOUBLE_EQ(0.0, computeMeasuredFrameRate(100, 0));
}

namespace {
// Fixes the base frame rate at 60 and defaults the three conditions to false, so a test names only
// those it needs. State changes land in the caller's ShellKeyState, which lets successive calls
// build up a key sequence.
ShellKeyResult key(ShellKeyState *s, unsigned char k, bool failure = false, bool command = false,
                   bool playback = false) {
    return applyShellKey(s, k, failure, command, playback, 60);
}
}  // namespace

TEST(ShellKeys, EscapePausesAndResumesPercentQuitsWhenPaused) {
    ShellKeyState s;
    EXPECT_FALSE(key(&s, '%').quit);  // not paused: "%" is a game key
    // 27 is the ASCII code for Escape. It toggles the pause and does not itself quit.
    EXPECT_FALSE(key(&s, 27).quit);
    EXPECT_TRUE(s.paused);
    EXPECT_FALSE(key(&s, 27).quit);
    EXPECT_FALSE(s.paused);
    key(&s, 27);
    // Blocking suppresses the quit but keeps the pause, which is why the final "%" can quit
    // without another Escape first.
    s.blockQuitting = true;
    EXPECT_FALSE(key(&s, '%').quit);
    s.blockQuitting = false;
    EXPECT_TRUE(key(&s, '%').quit);
}

TEST(ShellKeys, FailureStatesQuitOnAnyKey) {
    ShellKeyState s;
    // The state is fresh and unpaused, so the failure flag alone turns an ordinary letter into a
    // quit.
    EXPECT_TRUE(key(&s, 'a', true).quit);
}

TEST(ShellKeys, KeyPressResetsPausedThrottle) {
    ShellKeyState s;
    // Any nonzero value serves here; "x" has no shell meaning in this state, so the reset must
    // come from the key press itself.
    s.pausedSleepTime = 999;
    key(&s, 'x');
    EXPECT_EQ(0u, s.pausedSleepTime);
}

TEST(ShellKeys, HardToQuitMode) {
    ShellKeyState s;
    s.hardToQuitMode = true;
    EXPECT_FALSE(key(&s, 27).quit);
    EXPECT_FALSE(s.paused);  // Escape never pauses here
    // In this mode quitting takes "#" followed directly by Escape. Neither key quits alone, as the
    // earlier Escape showed.
    EXPECT_FALSE(key(&s, '#').quit);
    EXPECT_TRUE(key(&s, 27).quit);

    // A second state starts with no remembered keys. The "a" between "#" and Escape breaks the
    // sequence, so the Escape no longer quits.
    ShellKeyState t;
    t.hardToQuitMode = true;
    key(&t, '#');
    key(&t, 'a');
    EXPECT_FALSE(key(&t, 27).quit);
}

TEST(ShellKeys, SpeedKeysOnlyWhenEnabled) {
    ShellKeyState s;
    // A rate of 0 means the key asks for no change, which is also what an unrelated key such as
    // "a" returns once the speed keys are enabled.
    EXPECT_EQ(0u, key(&s, ')').newMaxFrameRate);
    s.enableSpeedControlKeys = true;
    struct {
        unsigned char k;
        unsigned int rate;
    } cases[] = {{'^', 2}, {'&', 60}, {'*', 120}, {'(', 240}, {')', 480}, {'a', 0}};
    for (auto &c : cases) EXPECT_EQ(c.rate, key(&s, c.k).newMaxFrameRate) << c.k;
    // The fast keys scale the base rate passed in: ")" is eight times it, so 60 gives 480 in the
    // table and 30 gives 240 here.
    EXPECT_EQ(60u, applyShellKey(&s, ')', false, false, false, 30).newMaxFrameRate / 4);
}

TEST(ShellKeys, AltTabDuringPlaybackPauses) {
    ShellKeyState s;
    // 9 is the ASCII code for Tab. The command key and playback must both be present; each is
    // tried alone first, on the same state, to show that neither one pauses.
    ShellKeyResult r = key(&s, 9, false, true, false);
    EXPECT_FALSE(r.altTabPause);
    EXPECT_FALSE(s.paused);
    r = key(&s, 9, false, false, true);
    EXPECT_FALSE(s.paused);
    r = key(&s, 9, false, true, true);
    EXPECT_TRUE(r.altTabPause);
    EXPECT_TRUE(s.paused);
}

TEST(ScreenShotNumbers, NextAboveHighestOfThePrefix) {
    const char *names[] = {"screen7.tga",    "screen00012.tga", "screen3.png",
                           "frame00099.tga", "screenX.tga",     "screen.tga",
                           ".hidden",        "screen5tga",      "screen0040"};
    // The highest match is 12 from "screen00012.tga", so leading zeros don't matter. "screen0040"
    // has no extension and "screen5tga" no dot, so neither counts; accepting the first would have
    // given 41.
    EXPECT_EQ(13, computeNextShotNumber(names, 9, "screen", "tga"));
    EXPECT_EQ(100, computeNextShotNumber(names, 9, "frame", "tga"));
    EXPECT_EQ(4, computeNextShotNumber(names, 9, "screen", "png"));
    // With no matching name, or no names at all, numbering starts at 1.
    EXPECT_EQ(1, computeNextShotNumber(names, 9, "map", "tga"));
    EXPECT_EQ(1, computeNextShotNumber(nullptr, 0, "screen", "tga"));
    // A prefix with a conversion character is matched literally.
    const char *odd[] = {"a%d7.tga", "a%d8.tga"};
    EXPECT_EQ(9, computeNextShotNumber(odd, 2, "a%d", "tga"));
}

TEST(FramePairs, BlendTruncates) {
    unsigned char now[] = {0, 100, 255, 10};
    const unsigned char kept[] = {255, 0, 255, 11};
    // The fraction is the weight of the kept frame and the result overwrites the first buffer: 0 *
    // 0.75 + 255 * 0.25 is 63.75, cut to 63.
    blendFramePair(now, kept, 4, 0.25f);
    EXPECT_EQ(63, now[0]);  // 63.75
    EXPECT_EQ(75, now[1]);
    EXPECT_EQ(255, now[2]);
    EXPECT_EQ(10, now[3]);  // 10.25
}

TEST(FramePairs, KeepEvenBlendOddAndNeverAcrossSizes) {
    FramePairState state;
    // Even frame: kept, nothing to write.
    unsigned char *first = new unsigned char[4]{200, 200, 200, 200};
    EXPECT_FALSE(applyFramePair(&state, first, 4, 10, 0.5f));
    EXPECT_EQ(first, state.keptBytes);
    // Odd frame of the same size: blended.
    unsigned char second[4] = {0, 100, 50, 200};
    // True means the frame should be written. At fraction 0.5 each byte is averaged with the kept
    // 200, so 50 becomes 125. The kept frame survives, ready for the later odd frames.
    EXPECT_TRUE(applyFramePair(&state, second, 4, 11, 0.5f));
    EXPECT_EQ(100, second[0]);
    EXPECT_EQ(150, second[1]);
    EXPECT_EQ(125, second[2]);
    EXPECT_EQ(200, second[3]);
    // A bigger odd frame after a resize is left as it is; nothing past the
    // smaller kept buffer is read (the sanitizers would see it).
    unsigned char bigger[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(applyFramePair(&state, bigger, 8, 13, 0.5f));
    EXPECT_EQ(1, bigger[0]);
    EXPECT_EQ(8, bigger[7]);
    // Fraction 0: unblended.
    unsigned char zero[4] = {0, 0, 0, 0};
    EXPECT_TRUE(applyFramePair(&state, zero, 4, 15, 0.0f));
    EXPECT_EQ(0, zero[0]);
    // The next even frame replaces (and frees) the kept one.
    unsigned char *third = new unsigned char[8]();
    EXPECT_FALSE(applyFramePair(&state, third, 8, 16, 0.5f));
    EXPECT_EQ(8, state.keptNumBytes);
    // Only the third buffer is still held here; the first was freed when it was replaced, so
    // deleting it as well would be a double free.
    delete[] state.keptBytes;
}

// Rows are reversed in place. With three rows the middle one stays where it is; with two, both
// move.
TEST(FramePairs, FlipRows) {
    unsigned char b[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    flipRows(b, 3, 3);
    const unsigned char want[] = {7, 8, 9, 4, 5, 6, 1, 2, 3};
    EXPECT_EQ(0, memcmp(b, want, 9));
    unsigned char c[] = {1, 2, 3, 4};
    flipRows(c, 2, 2);
    const unsigned char wantC[] = {3, 4, 1, 2};
    EXPECT_EQ(0, memcmp(c, wantC, 4));
}

TEST(AudioCapture, FrameCountIn64BitsAndBounded) {
    // Rate times seconds: 22050 * 10 is 220500, well under the limit of 1 << 30. Zero or negative
    // durations give no frames.
    EXPECT_EQ(220500, computeCaptureFrames(22050, 10, 1 << 30));
    EXPECT_EQ(0, computeCaptureFrames(22050, 0, 1 << 30));
    EXPECT_EQ(0, computeCaptureFrames(22050, -4, 1 << 30));
    // 192000 Hz for 20000 s overflows 32 bits; the bound applies instead.
    EXPECT_EQ(1000, computeCaptureFrames(192000, 20000, 1000));
    EXPECT_EQ(2147483647, computeCaptureFrames(192000, 2000000, 2147483647));
}

TEST(AudioCapture, SwapsBytesAndStopsAtTheBound) {
    const unsigned char in[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    unsigned char out[8] = {0};
    // A frame is four bytes, two 16-bit samples whose bytes are swapped, so nine input bytes hold
    // two whole frames and the ninth is dropped.
    EXPECT_EQ(2, convertCaptureFrames(in, 9, 10, out));  // the odd byte is not a frame
    const unsigned char want[] = {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07};
    EXPECT_EQ(0, memcmp(out, want, 8));
    unsigned char one[8] = {0};
    EXPECT_EQ(1, convertCaptureFrames(in, 8, 1, one));
    // One frame fills bytes 0 to 3, so a still-zero byte 4 shows that the writing stopped at the
    // frame limit.
    EXPECT_EQ(0, one[4]);
    EXPECT_EQ(0, convertCaptureFrames(in, 8, 0, one));
}

// The first rate wins when it is positive; zero or a negative value falls back to the second.
TEST(AudioOpening, SampleRateFromTheDeviceOnlyWhenItHasOne) {
    EXPECT_EQ(44100, chooseSoundSampleRate(44100, 22050));
    EXPECT_EQ(22050, chooseSoundSampleRate(0, 22050));
    EXPECT_EQ(8000, chooseSoundSampleRate(-1, 8000));
}

// The line a game without its window leaves: the display it was told to
// use, whichever way it was told, and the media library's reason on the
// same line.
TEST(WindowFailure, OneLineNamingTheDisplay) {
    // DISPLAY takes precedence when both variables are set, and an empty DISPLAY counts as unset.
    // A newline in the detail becomes a space to keep the message on one line, and a null or empty
    // detail drops the trailing colon too.
    struct Case {
        const char *display;
        const char *wayland;
        const char *detail;
        const char *line;
    } cases[] = {
        {":99999", nullptr, "x11 not available",
         "game: cannot open display \":99999\": x11 not available"},
        {":99999", "wayland-0", nullptr, "game: cannot open display \":99999\""},
        {nullptr, "wayland-1", "no\nway",
         "game: cannot open Wayland display \"wayland-1\": no way"},
        {"", nullptr, "", "game: cannot open any display (DISPLAY is not set)"},
    };
    // The values are copied because setenv and unsetenv may invalidate the pointer getenv
    // returned. The separate flag keeps an unset variable distinct from an empty one.
    std::string savedDisplay = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";
    bool hadDisplay = getenv("DISPLAY") != nullptr;
    std::string savedWayland =
        getenv("WAYLAND_DISPLAY") != nullptr ? getenv("WAYLAND_DISPLAY") : "";
    bool hadWayland = getenv("WAYLAND_DISPLAY") != nullptr;
    for (const Case &c : cases) {
        c.display != nullptr ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.wayland != nullptr ? setenv("WAYLAND_DISPLAY", c.wayland, 1)
                             : unsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(describeWindowFailure("game", "cannot open", c.detail), c.line);
    }
    // The environment belongs to the whole process, so later tests would see the last case's
    // values without this. The loop uses EXPECT, which doesn't return on failure, so a failed case
    // still reaches the restore.
    hadDisplay ? setenv("DISPLAY", savedDisplay.c_str(), 1) : unsetenv("DISPLAY");
    hadWayland ? setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1) : unsetenv("WAYLAND_DISPLAY");
}
