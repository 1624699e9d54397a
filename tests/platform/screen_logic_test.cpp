// Video mode choice, key translation, viewport, pacing and handler dispatch
// of the screen.
#include <SDL/SDL_keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logCapture.h"
#include "ostrakit/graphics/openGL/ScreenGL_SDL_handlers.h"
#include "ostrakit/graphics/openGL/ScreenGL_SDL_logic.h"

// Checks the screen's decisions as plain calls with numbers in and results out, with no window
// opened: aspect ratio, video mode, key translation, viewport, frame sleep and the dispatch of key
// and mouse events. Mode choice is judged by its result and also by its log lines, which a capture
// object gathers in a list shared by all such objects, so a new capture wipes what an earlier one
// held. Dispatch is tested with handlers that write to one common log, which makes the order
// between handlers visible. Most tests are tables, and the case name or key code is attached to a
// failure.
TEST(AspectRatio, IntegerRatioTimesHundred) {
    EXPECT_EQ(133, computeAspectRatio(640, 480));
    // The ratio is cut, not rounded: 1920 * 100 / 1080 is 177.7 and gives 177. Sizes of the same
    // shape thus compare equal as integers.
    EXPECT_EQ(133, computeAspectRatio(1024, 768));
    EXPECT_EQ(177, computeAspectRatio(1920, 1080));
    EXPECT_EQ(177, computeAspectRatio(1280, 720));
    EXPECT_EQ(160, computeAspectRatio(1280, 800));
    EXPECT_EQ(125, computeAspectRatio(1280, 1024));
    // A zero height must give 0 instead of dividing by it.
    EXPECT_EQ(0, computeAspectRatio(640, 0));
}

namespace {

// One row holds the arguments of chooseVideoMode in call order, then the expected result and the
// log lines to look for.
struct ModeCase {
    const char *name;
    int reqW, reqH;
    // With force set, a size missing from the list is not replaced by a near one; the choice falls
    // back to a window of exactly that size.
    bool fullScreen, force;
    int deskW, deskH;
    VideoModeListKind kind;
    std::vector<VideoModeSize> modes;
    // Not compared when expectFatal is set; the fatal rows merely repeat the request.
    int expectW, expectH;
    bool expectFullScreen, expectFatal;
    // Log lines that must appear, in this order.
    std::vector<std::string> expectLines;
    // Log lines that must not appear.
    std::vector<std::string> forbiddenLines;
};

// Lines are compared whole, so the leading blanks count, and so does a trailing newline, which
// some messages have and others lack.
const char *kRatioMatch = "   ^^^^ this mode matches current aspect ratio";
const char *kRequestMatch = "   ^^^^ this mode matches requested mode";
const char *kRatioMismatch = "        but it doesn't match current aspect ratio";
const char *kNoMatch = "Warning:  No match for requested video mode";

// The order of preference shows in the rows. A listed mode of the requested size wins if it has
// the desktop's ratio; then come the nearest large-enough mode of that ratio, the nearest
// large-enough one of any ratio, and last the nearest smaller one. So 640x480 on a 1920x1080
// desktop becomes 1280x720, although 640x480 is in the list.
std::vector<ModeCase> modeCases() {
    // In the tie rows neither mode has the desktop's ratio of 100. 700x520 exceeds 640x480 by 60
    // and 40, 680x540 by 40 and 60, so they are equally near and the list order decides. The
    // second row swaps them to prove it.
    return {
        {"wide desktop picks the nearest wide mode",
         640,
         480,
         true,
         false,
         1920,
         1080,
         VIDEO_MODES_LIST,
         {{1920, 1080}, {1280, 720}, {640, 480}},
         1280,
         720,
         true,
         false,
         {"Current screen configuration is 1920x1080 with aspect ratio 1.77",
          "Checking if requested video mode (640x480) is available", "Available video modes:",
          "   1920 x 1080\n", kRatioMatch, "   1280 x 720\n", kRatioMatch, "   640 x 480\n",
          kRequestMatch, kRatioMismatch, kNoMatch, "Trying to find the closest match",
          "Picking closest available large-enough resolution that matches current aspect "
          "ratio:  1280 x 720\n"},
         {}},
        {"matching mode on a 4:3 desktop is kept",
         640,
         480,
         true,
         false,
         1024,
         768,
         VIDEO_MODES_LIST,
         {{1024, 768}, {800, 600}, {640, 480}},
         640,
         480,
         true,
         false,
         {"   640 x 480\n", kRatioMatch, kRequestMatch},
         {kNoMatch, kRatioMismatch}},
        {"no mode has the desktop ratio: nearest large-enough of any ratio",
         640,
         480,
         true,
         false,
         1280,
         1024,
         VIDEO_MODES_LIST,
         {{1920, 1080}, {1024, 768}, {800, 600}},
         800,
         600,
         true,
         false,
         {kNoMatch, "Warning:  No match for current aspect ratio",
          "Trying to find the closest off-ratio match",
          "Picking closest available large-enough resolution:  800 x 600\n"},
         {}},
        {"nothing large enough: nearest smaller mode",
         2000,
         2000,
         true,
         false,
         1024,
         768,
         VIDEO_MODES_LIST,
         {{800, 600}, {1024, 768}},
         1024,
         768,
         true,
         false,
         {"Warning:  No sufficiently sized resolution found",
          "Considering closest-match smaller resolution",
          "Picking closest available resolution:  1024 x 768\n"},
         {}},
        {"ties go to the first mode in list order",
         640,
         480,
         true,
         false,
         1000,
         1000,
         VIDEO_MODES_LIST,
         {{700, 520}, {680, 540}},
         700,
         520,
         true,
         false,
         {},
         {}},
        {"ties go to the first mode in list order, reversed",
         640,
         480,
         true,
         false,
         1000,
         1000,
         VIDEO_MODES_LIST,
         {{680, 540}, {700, 520}},
         680,
         540,
         true,
         false,
         {},
         {}},
        {"forced recorded size missing in full screen: a window of that size",
         1366,
         768,
         true,
         true,
         1024,
         768,
         VIDEO_MODES_LIST,
         {{1024, 768}, {640, 480}},
         1366,
         768,
         false,
         false,
         {"  Could not find a full-screen match for the forced screen dimensions 1366 x "
          "768\n",
          "Reverting to windowed mode"},
         {"Available video modes:"}},
        {"forced recorded size present stays full screen",
         640,
         480,
         true,
         true,
         1920,
         1080,
         VIDEO_MODES_LIST,
         {{1920, 1080}, {640, 480}},
         640,
         480,
         true,
         false,
         {},
         {kNoMatch}},
        {"window mode keeps the requested size",
         960,
         720,
         false,
         false,
         1920,
         1080,
         VIDEO_MODES_ANY,
         {},
         960,
         720,
         false,
         false,
         {"All resolutions available"},
         {"Available video modes:"}},
        {"no modes at all is fatal",
         640,
         480,
         true,
         false,
         1024,
         768,
         VIDEO_MODES_NONE,
         {},
         640,
         480,
         true,
         true,
         {"ERROR:  No video modes available"},
         {}},
        {"an empty list is fatal",
         640,
         480,
         true,
         false,
         1024,
         768,
         VIDEO_MODES_LIST,
         {},
         640,
         480,
         true,
         true,
         {"ERROR:  No video modes available"},
         {}},
    };
}

}  // namespace

TEST(VideoModeChoice, TableOfDesktopsAndModeLists) {
    for (const ModeCase &c : modeCases()) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, which empties the shared list, so lines of an earlier row can't
        // satisfy this one.
        LogCapture log;
        VideoModeChoice r =
            chooseVideoMode(c.reqW, c.reqH, c.fullScreen, c.force, c.deskW, c.deskH, c.kind,
                            c.modes.empty() ? nullptr : c.modes.data(), (int)c.modes.size());
        EXPECT_EQ(c.expectFatal, r.fatal);
        // After a fatal result there is no mode to use, so its size and window state are not
        // looked at.
        if (!c.expectFatal) {
            EXPECT_EQ(c.expectW, r.wide);
            EXPECT_EQ(c.expectH, r.high);
            EXPECT_EQ(c.expectFullScreen, r.fullScreen);
        }
        // Searching from just behind the last hit enforces the order and lets a repeated line
        // count once per occurrence. The first row needs this, as it expects the ratio match line
        // twice.
        size_t from = 0;
        for (const std::string &line : c.expectLines) {
            int at = log.find(line, from);
            EXPECT_GE(at, 0) << "missing or out of order: [" << line << "]";
            // After a miss the position stays put, so the remaining lines are still looked up and
            // reported on their own.
            if (at >= 0) from = (size_t)at + 1;
        }
        for (const std::string &line : c.forbiddenLines) {
            // The search covers the whole log, because a forbidden line is wrong at any position.
            EXPECT_LT(log.find(line), 0) << "unexpected: [" << line << "]";
        }
    }
}

TEST(VideoModeChoice, LogLevels) {
    LogCapture log;
    // Same setup as the first table row, which passes through listing, mismatch and warning in one
    // call.
    VideoModeSize modes[] = {{1920, 1080}, {1280, 720}, {640, 480}};
    chooseVideoMode(640, 480, true, false, 1920, 1080, VIDEO_MODES_LIST, modes, 3);
    EXPECT_EQ(PLATFORM_LOG_INFO, log.levelOf("Available video modes:"));
    EXPECT_EQ(PLATFORM_LOG_DETAIL, log.levelOf("   640 x 480\n"));
    EXPECT_EQ(PLATFORM_LOG_WARNING, log.levelOf(kNoMatch));

    // This capture clears the list that the first one also reads, so the checks on the first have
    // to come before it.
    LogCapture fatal;
    chooseVideoMode(640, 480, true, false, 1024, 768, VIDEO_MODES_NONE, nullptr, 0);
    EXPECT_EQ(PLATFORM_LOG_CRITICAL, fatal.levelOf("ERROR:  No video modes available"));
}

TEST(KeyTranslation, SpecialCodes) {
    // The codes form three groups: 1 to 12 for the function keys, 100 to 108 for arrows and
    // navigation, and 112 to 119 for the modifiers, right before left in each pair.
    struct {
        int sym;
        int code;
    } cases[] = {
        {SDLK_F1, 1},         {SDLK_F5, 5},       {SDLK_F12, 12},    {SDLK_LEFT, 100},
        {SDLK_UP, 101},       {SDLK_RIGHT, 102},  {SDLK_DOWN, 103},  {SDLK_PAGEUP, 104},
        {SDLK_PAGEDOWN, 105}, {SDLK_HOME, 106},   {SDLK_END, 107},   {SDLK_INSERT, 108},
        {SDLK_RSHIFT, 112},   {SDLK_LSHIFT, 113}, {SDLK_RCTRL, 114}, {SDLK_LCTRL, 115},
        {SDLK_RALT, 116},     {SDLK_LALT, 117},   {SDLK_RMETA, 118}, {SDLK_LMETA, 119},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.sym);
        // Press and release must give the same code, or a handler could not match a release to its
        // press.
        for (bool pressed : {true, false}) {
            KeyTranslation t = translateKeyEvent(pressed, c.sym, 0, KMOD_NONE);
            EXPECT_EQ(KEY_TRANSLATION_SPECIAL, t.kind);
            EXPECT_EQ(c.code, t.code);
        }
    }
    // Zero stands for "not a special key". It applies to letters and also to F13, as the function
    // keys end at 12.
    EXPECT_EQ(0, getSpecialKeyCode(SDLK_a));
    EXPECT_EQ(0, getSpecialKeyCode(SDLK_F13));
}

TEST(KeyTranslation, Characters) {
    // The middle fields are the arguments of translateKeyEvent in order. A row states what the key
    // event carries and which character, if any, the handlers should get.
    struct {
        const char *name;
        bool pressed;
        int sym;
        // SDL 1.2 fills this in for presses only, and zero means no translation. The character
        // must then come from the key code, which is why the release rows pass 0.
        unsigned int unicode;
        // Matters when there is no translated character: Shift or Caps Lock alone turns the key
        // code 'a' into 'A'. A translated character already reflects Shift, so 'A' with Shift
        // stays 'A'.
        unsigned int mod;
        // Keypad keys and codes that are no characters give KEY_TRANSLATION_NONE without a
        // translation. So does 0x263A, which does not fit into the 8 bits a character has here.
        KeyTranslationKind kind;
        // A press of q with Ctrl, Alt or Meta becomes 27, the escape character, as does the
        // control code 17 from any key. The release still reports 'q', so a handler sees 27 go
        // down and 'q' come up.
        int code;
    } cases[] = {
        {"plain letter", true, SDLK_a, 'a', KMOD_NONE, KEY_TRANSLATION_CHARACTER, 'a'},
        {"shifted letter", true, SDLK_a, 'A', KMOD_LSHIFT, KEY_TRANSLATION_CHARACTER, 'A'},
        {"release has no unicode: shift still upper", false, SDLK_a, 0, KMOD_RSHIFT,
         KEY_TRANSLATION_CHARACTER, 'A'},
        {"caps lock alone", true, SDLK_b, 0, KMOD_CAPS, KEY_TRANSLATION_CHARACTER, 'B'},
        {"shift and caps cancel", true, SDLK_c, 'c', KMOD_LSHIFT | KMOD_CAPS,
         KEY_TRANSLATION_CHARACTER, 'c'},
        {"shift leaves symbols", true, SDLK_1, '!', KMOD_LSHIFT, KEY_TRANSLATION_CHARACTER, '!'},
        {"translated character wins over key code", true, SDLK_5, '%', KMOD_LSHIFT,
         KEY_TRANSLATION_CHARACTER, '%'},
        {"escape", true, SDLK_ESCAPE, 27, KMOD_NONE, KEY_TRANSLATION_CHARACTER, 27},
        {"return", true, SDLK_RETURN, 13, KMOD_NONE, KEY_TRANSLATION_CHARACTER, 13},
        {"backspace release", false, SDLK_BACKSPACE, 0, KMOD_NONE, KEY_TRANSLATION_CHARACTER, 8},
        {"delete", true, SDLK_DELETE, 0, KMOD_NONE, KEY_TRANSLATION_CHARACTER, 127},
        {"pause key code", true, SDLK_PAUSE, 0, KMOD_NONE, KEY_TRANSLATION_CHARACTER, 19},
        {"international key code", false, SDLK_WORLD_0, 0, KMOD_NONE, KEY_TRANSLATION_CHARACTER,
         160},
        {"8-bit translated character", true, SDLK_WORLD_68, 0xE4, KMOD_NONE,
         KEY_TRANSLATION_CHARACTER, 0xE4},
        {"keypad without translation", false, SDLK_KP5, 0, KMOD_NONE, KEY_TRANSLATION_NONE, 0},
        {"keypad with translation", true, SDLK_KP5, '5', KMOD_NONE, KEY_TRANSLATION_CHARACTER, '5'},
        {"wide character and unmapped key", true, SDLK_UNKNOWN, 0x263A, KMOD_NONE,
         KEY_TRANSLATION_NONE, 0},
        {"code 37 is not a character key", false, 37, 0, KMOD_NONE, KEY_TRANSLATION_NONE, 0},
        {"ctrl-q press becomes escape", true, SDLK_q, 17, KMOD_LCTRL, KEY_TRANSLATION_CHARACTER,
         27},
        {"alt-q press becomes escape", true, SDLK_q, 'q', KMOD_RALT, KEY_TRANSLATION_CHARACTER, 27},
        {"meta-q press becomes escape", true, SDLK_q, 0, KMOD_LMETA, KEY_TRANSLATION_CHARACTER, 27},
        {"translated ctrl-q from another key", true, SDLK_UNKNOWN, 17, KMOD_NONE,
         KEY_TRANSLATION_CHARACTER, 27},
        {"ctrl-q release stays q", false, SDLK_q, 0, KMOD_LCTRL, KEY_TRANSLATION_CHARACTER, 'q'},
        {"plain q", true, SDLK_q, 'q', KMOD_NONE, KEY_TRANSLATION_CHARACTER, 'q'},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeyTranslation t = translateKeyEvent(c.pressed, c.sym, c.unicode, c.mod);
        EXPECT_EQ(c.kind, t.kind);
        // Without a translation the code has no meaning, so it is not compared.
        if (c.kind != KEY_TRANSLATION_NONE) {
            EXPECT_EQ(c.code, t.code);
        }
    }
}

TEST(Viewport, SquareOfLargerImageSideCentred) {
    // The side is the larger image side, and each offset is half of window minus side: (640 - 640)
    // / 2 is 0 and (480 - 640) / 2 is -80. A square viewport keeps one scale for both axes, and a
    // negative offset lets it reach past the window.
    ViewportRect r = computeViewport(640, 480, 640, 480);
    EXPECT_EQ(640, r.side);
    EXPECT_EQ(0, r.x);
    EXPECT_EQ(-80, r.y);

    // A wide window whose image is narrower than the window.
    r = computeViewport(1366, 768, 1360, 720);
    // The image size sets the side, not the window: 1360, with (1366 - 1360) / 2 = 3 and (768 -
    // 1360) / 2 = -296.
    EXPECT_EQ(1360, r.side);
    EXPECT_EQ(3, r.x);
    EXPECT_EQ(-296, r.y);

    // A tall image.
    r = computeViewport(300, 500, 200, 400);
    // Here the height is the larger side, so x is the negative offset: (300 - 400) / 2 is -50,
    // while (500 - 400) / 2 is 50.
    EXPECT_EQ(400, r.side);
    EXPECT_EQ(-50, r.x);
    EXPECT_EQ(50, r.y);
}

TEST(FramePacing, SleepIsBudgetLessWorkAndCarriedOversleep) {
    // The budget is 1000 / 60 cut to 16 ms, and 16 - 5 leaves 11. The next call also takes off 3
    // ms of earlier oversleep, which leaves 8.
    EXPECT_EQ(11u, computeFrameSleep(5, 0, 60));  // budget 16
    EXPECT_EQ(8u, computeFrameSleep(5, 3, 60));
    EXPECT_EQ(0u, computeFrameSleep(16, 0, 60));
    // Work beyond the budget must stop at 0. The result is unsigned, so 16 - 40 would otherwise
    // turn into an enormous sleep.
    EXPECT_EQ(0u, computeFrameSleep(40, 0, 60));
    EXPECT_EQ(33u, computeFrameSleep(0, 0, 30));
    EXPECT_EQ(66u, computeFrameSleep(0, 0, 15));
    EXPECT_EQ(16u, computeFrameSleep(-7, 0, 60));  // a clock step back counts as 0
    EXPECT_EQ(2u, computeFrameSleep(0, 0, 480));
    EXPECT_EQ(1000u, computeFrameSleep(0, 0, 0));  // no division by zero
    // At 2 frames per second the budget is 500 ms, less 2 ms of work.
    EXPECT_EQ(498u, computeFrameSleep(2, 0, 2));
}

TEST(FramePacing, PacerCarriesOversleepOnlyAfterASleep) {
    FramePacer p;
    EXPECT_EQ(11u, p.startSleep(5, 60));
    // Takes the time asked for and the time really slept; the difference, 13 - 11 = 2, is carried
    // over. The next sleep is then 16 - 5 - 2 = 9.
    p.finishSleep(11, 13);
    EXPECT_EQ(2, p.getOversleep());
    EXPECT_EQ(9u, p.startSleep(5, 60));
    // A sleep of exactly the requested length brings the carry back to zero; it replaces the old
    // value and does not add to it.
    p.finishSleep(9, 9);
    EXPECT_EQ(0, p.getOversleep());
    // Leaves a carry of 5 for the frame below to clear.
    p.finishSleep(9, 14);
    // A frame over budget clears the carry instead of piling it up.
    EXPECT_EQ(0u, p.startSleep(30, 60));
    EXPECT_EQ(0, p.getOversleep());
}

// A coarse timer that always sleeps 3 ms too long: with the carry-over the
// mean frame period is still the budget, without it it would be 3 ms more.
TEST(FramePacing, CoarseSleepStillAveragesTheBudget) {
    for (unsigned rate : {60u, 30u}) {
        FramePacer p;
        // Integer division as in the tested code, giving 16 and 33 ms, so the mean is compared
        // with the budget that is really used.
        long budget = 1000 / rate;
        long total = 0;
        const int frames = 600;
        for (int i = 0; i < frames; i++) {
            // Work runs through 4, 5 and 6 ms, which keeps each frame within budget even with 3 ms
            // carried, so every frame sleeps.
            long work = 4 + (i % 3);
            unsigned long sleep = p.startSleep(work, rate);
            // At 60 frames the first one works 4, asks for 12 and sleeps 15, 19 ms in all. The
            // second works 5, asks for 16 - 5 - 3 = 8 and sleeps 11, which is 16 again.
            unsigned long actual = sleep > 0 ? sleep + 3 : 0;
            // A frame that did not sleep has no oversleep to report, so the pacer is told only
            // about real sleeps.
            if (sleep > 0) p.finishSleep(sleep, actual);
            total += work + (long)actual;
        }
        double mean = (double)total / frames;
        // Only the first frame runs 3 ms over, which spreads to 3 / 600 = 0.005 ms. The tolerance
        // of 0.15 ms is far below the 3 ms that a missing carry would show.
        EXPECT_NEAR((double)budget, mean, 0.05 * 3) << "rate " << rate;
    }
}

namespace {

// A key handler that logs what it receives and can be switched to eat events, add another handler
// or remove itself from inside the call, the cases in which a dispatch loop may go wrong.
struct RecordingKeyHandler : KeyboardHandlerGL {
    std::vector<std::string> *log;
    std::string name;
    bool focused = false;
    bool eat = false;
    RecordingKeyHandler *addOnCall = nullptr;
    // The list being dispatched. It must be set before addOnCall or removeSelf is used, as note
    // goes through it without a check. The pointers in it are not owned.
    SimpleVector<KeyboardHandlerGL *> *vector = nullptr;
    bool removeSelf = false;

    RecordingKeyHandler(std::vector<std::string> *inLog, const std::string &inName)
        : log(inLog), name(inName) {}
    char isFocused() override { return focused; }
    // Logs first and changes the list afterwards, so a handler that removes itself still shows up
    // for that event.
    void note(const std::string &what) {
        log->push_back(name + ":" + what);
        if (eat) mEatEvent = true;
        if (addOnCall != nullptr) vector->push_back(addOnCall);
        if (removeSelf) vector->deleteElementEqualTo(this);
    }
    void keyPressed(unsigned char k, int x, int y) override {
        // The unsigned char is promoted to int, so 'x' is logged as its number, 120.
        note("kd" + std::to_string(k) + "@" + std::to_string(x) + "," + std::to_string(y));
    }
    void keyReleased(unsigned char k, int, int) override { note("ku" + std::to_string(k)); }
    void specialKeyPressed(int k, int, int) override { note("sd" + std::to_string(k)); }
    void specialKeyReleased(int k, int, int) override { note("su" + std::to_string(k)); }
};

}  // namespace

TEST(KeyDispatch, OrderFocusEatingAndChangesDuringDispatch) {
    std::vector<std::string> log;
    // The handlers live on the stack and the list holds plain pointers to them. The fourth stays
    // out of the list until a handler adds it.
    RecordingKeyHandler a(&log, "a"), b(&log, "b"), c(&log, "c"), late(&log, "late");
    SimpleVector<KeyboardHandlerGL *> v;
    v.push_back(&a);
    v.push_back(&b);
    v.push_back(&c);

    dispatchKeyEvent(&v, KEY_EVENT_PRESS, 'x', 3, 4);
    EXPECT_EQ((std::vector<std::string>{"a:kd120@3,4", "b:kd120@3,4", "c:kd120@3,4"}), log);

    // Only focused handlers hear keys while one is focused.
    log.clear();
    // Focus on one handler silences the others, including the one before it in the list, so focus
    // has to be looked up before the first call.
    b.focused = true;
    dispatchKeyEvent(&v, SPECIAL_KEY_EVENT_PRESS, 101, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"b:sd101"}), log);
    b.focused = false;

    // Eating stops the handlers after; the flag is cleared for next time.
    log.clear();
    a.eat = true;
    dispatchKeyEvent(&v, KEY_EVENT_RELEASE, 'y', 0, 0);
    EXPECT_EQ((std::vector<std::string>{"a:ku121"}), log);
    // If the flag stayed set, the next event would look eaten as soon as this handler had been
    // called.
    EXPECT_FALSE(a.mEatEvent);
    a.eat = false;

    // A handler added during dispatch waits for the next event.
    log.clear();
    a.addOnCall = &late;
    a.vector = &v;
    dispatchKeyEvent(&v, SPECIAL_KEY_EVENT_RELEASE, 5, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"a:su5", "b:su5", "c:su5"}), log);
    // Switched off again, or each further event would add the same handler once more.
    a.addOnCall = nullptr;
    log.clear();
    dispatchKeyEvent(&v, KEY_EVENT_PRESS, 'z', 0, 0);
    EXPECT_EQ(
        (std::vector<std::string>{"a:kd122@0,0", "b:kd122@0,0", "c:kd122@0,0", "late:kd122@0,0"}),
        log);

    // A handler removing itself does not make the next one miss the event.
    log.clear();
    // Removing the first entry moves the others down by one. A plain loop over indices would go on
    // at index 1 and miss the second handler, which now sits at index 0.
    a.removeSelf = true;
    dispatchKeyEvent(&v, KEY_EVENT_PRESS, 'q', 0, 0);
    EXPECT_EQ(
        (std::vector<std::string>{"a:kd113@0,0", "b:kd113@0,0", "c:kd113@0,0", "late:kd113@0,0"}),
        log);
    // Four handlers less the removed one. The flags used during dispatch must be clear again on
    // those that remain, so that the next event starts fresh.
    EXPECT_EQ(3, v.size());
    for (int i = 0; i < v.size(); i++) EXPECT_FALSE((*v.getElement(i))->mHandlerFlagged);
}

namespace {
// Logs each mouse callback under its own two-letter tag with the position, so a call routed to the
// wrong callback shows in the text.
struct RecordingMouseHandler : MouseHandlerGL {
    std::vector<std::string> *log;
    std::string name;
    RecordingMouseHandler(std::vector<std::string> *inLog, const std::string &inName)
        : log(inLog), name(inName) {}
    void mouseMoved(int x, int y) override { note("mm", x, y); }
    void mouseDragged(int x, int y) override { note("md", x, y); }
    void mousePressed(int x, int y) override { note("mp", x, y); }
    void mouseReleased(int x, int y) override { note("mr", x, y); }
    void note(const char *w, int x, int y) {
        log->push_back(name + ":" + w + std::to_string(x) + "," + std::to_string(y));
    }
};
}  // namespace

TEST(MouseDispatch, EveryHandlerInOrder) {
    std::vector<std::string> log;
    RecordingMouseHandler a(&log, "a"), b(&log, "b");
    SimpleVector<MouseHandlerGL *> v;
    v.push_back(&a);
    v.push_back(&b);
    // Each event type uses its own coordinates, so the one combined comparison below catches a
    // mixed-up type, position or handler order.
    dispatchMouseEvent(&v, MOUSE_EVENT_MOVE, 1, 2);
    dispatchMouseEvent(&v, MOUSE_EVENT_DRAG, 3, 4);
    dispatchMouseEvent(&v, MOUSE_EVENT_PRESS, 5, 6);
    dispatchMouseEvent(&v, MOUSE_EVENT_RELEASE, 7, 8);
    EXPECT_EQ((std::vector<std::string>{"a:mm1,2", "b:mm1,2", "a:md3,4", "b:md3,4", "a:mp5,6",
                                        "b:mp5,6", "a:mr7,8", "b:mr7,8"}),
              log);
}
