// The pause panel: notes kept across pauses as paragraphs, deletion of the
// paragraph separator, wrapping and cutting to the panel, the nine-line
// window, fades and the held-delete repeat at 60 and 30 frames per second.
#include <string>
#include <vector>

#include "ostrakit/game/Font.h"
#include "shell/pauseScreen.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"

namespace {

// The pause screen keeps its notes and fade in global state, so it is reset both before and after
// each test. The translations are short words without spaces, which makes them easy to find among
// the drawn texts.
class PauseTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        resetPauseScreen();
        viewWidth = 20;
        // Gives a view 20 wide and 20 x 0.75 = 15 high, the numbers behind the positions expected
        // below.
        viewHeightFraction = 0.75;
        lastScreenViewCenter = {0, 0};
        fakePlatform::translations["pauseMessage1"] = "Paused";
        fakePlatform::translations["pauseMessage2"] = "TypeNotes";
        fakePlatform::translations["pauseMessage3"] = "PercentQuits";
        fakePlatform::translations["pauseMessage3b"] = "CannotQuit";
    }
    void TearDown() override {
        resetPauseScreen();
        ShellTest::TearDown();
    }

    // Sends key downs without releases, as plain typing needs no more than that here.
    void type(const std::string &inText) {
        for (char c : inText) pauseScreenKeyDown((unsigned char)c);
    }
    // 40 steps outlast the 30-frame fade at 60 frames per second, so the panel ends fully shown.
    void pauseFully() {
        for (int i = 0; i < 40; i++) stepPauseScreenPaused();
    }
    void resumeFully() {
        for (int i = 0; i < 40; i++) stepPauseScreenRunning();
    }
    // The yellow note lines drawn at full strength, top to bottom.
    std::vector<std::string> noteLines(float inAlpha = 1) {
        clearRecordedDraws();
        drawPauseScreen();
        std::vector<std::string> lines;
        for (const DrawnText &t : drawnTexts()) {
            if (t.color[2] == 0.5f && t.color[3] == inAlpha) lines.push_back(t.text);
        }
        return lines;
    }
};

}  // namespace

TEST_F(PauseTest, NotesBecomeParagraphsAcrossPauses) {
    // A pause without typing adds nothing.
    pauseFully();
    resumeFully();
    // Null, not an empty string: no notes exist until something is typed.
    EXPECT_EQ(getUserTypedMessage(), nullptr);

    pauseFully();
    type("ab");
    resumeFully();
    pauseFully();
    type("c");
    // Resuming closed the first paragraph with a separator, which is drawn as a line of its own,
    // "---".
    EXPECT_EQ(noteLines(), (std::vector<std::string>{"ab", "---", "c"}));

    // Resuming twice closes the paragraph once.
    resumeFully();
    pauseFully();
    // This pause had no typing, so the notes already end in a separator and must not get a second
    // one.
    resumeFully();
    pauseFully();
    type("d");
    EXPECT_EQ(noteLines(), (std::vector<std::string>{"ab", "---", "c", "---", "d"}));

    // Control characters are not noted; the separator cannot be typed.
    type(std::string(1, (char)28) + "\t");
    EXPECT_EQ(noteLines().back(), "d");
}

TEST_F(PauseTest, BackspaceRemovesTheWholeSeparator) {
    pauseFully();
    type("ab");
    resumeFully();
    pauseFully();
    pauseScreenKeyDown(8);
    pauseScreenKeyUp(8);
    // The notes ended in the separator, and a single deletion took all of it but no letter of
    // "ab".
    EXPECT_STREQ(getUserTypedMessage(), "ab");
    // With the separator gone the new letter joins the old paragraph.
    type("c");
    EXPECT_EQ(noteLines(), (std::vector<std::string>{"abc"}));
    pauseScreenKeyDown(127);
    // The release ends the hold, so each press counts as one deletion and does not start a repeat.
    pauseScreenKeyUp(127);
    pauseScreenKeyDown(127);
    pauseScreenKeyUp(127);
    pauseScreenKeyDown(127);
    pauseScreenKeyUp(127);
    // The fourth deletion finds the text already empty after "abc" and must leave it so.
    pauseScreenKeyDown(127);
    EXPECT_STREQ(getUserTypedMessage(), "");
}

TEST_F(PauseTest, WrapsToThePanelAndShowsTheLastNineLines) {
    pauseFully();
    // The view height of 15 gives a panel 15 / 1.5 = 10 wide, of which 95 percent, 9.5, is used
    // for text.
    double width = 15 / 1.5 * 0.95;
    // A word wider than the panel is cut to it.
    std::string longWord(60, 'm');
    type(longWord);
    std::vector<std::string> lines = noteLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].size(), longWord.size());
    EXPECT_EQ(lines[0], longWord.substr(0, lines[0].size()));
    EXPECT_LT(mainFont->measureString(lines[0].c_str()), width);
    // One more letter would reach the limit, so the cut keeps as many letters as fit.
    EXPECT_GE(mainFont->measureString((lines[0] + "m").c_str()), width);

    // Twelve short paragraphs give 23 lines; the last nine are drawn and
    // the one above them faintly.
    resetPauseScreen();
    for (int i = 0; i < 12; i++) {
        pauseFully();
        type("n" + std::to_string(i));
        resumeFully();
    }
    pauseFully();
    lines = noteLines();
    // The closing "---" comes from the last resume, which ended the paragraph n11.
    EXPECT_EQ(lines, (std::vector<std::string>{"---", "n8", "---", "n9", "---", "n10", "---", "n11",
                                               "---"}));
    EXPECT_EQ(noteLines(0.125f), (std::vector<std::string>{"n7"}));

    // Lines go down 0.625 apart from 1.25 below the second instruction.
    clearRecordedDraws();
    drawPauseScreen();
    std::vector<DrawnText> texts = drawnTexts();
    const DrawnText *second = findText(texts, "TypeNotes");
    const DrawnText *first = findText(texts, "---");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, nullptr);
    // The first instruction is at 4.5, the second at 3.25 and the first full-strength note at 2.
    // The faint line lies one step above that, at 2.625.
    EXPECT_DOUBLE_EQ(second->y, 4.5 - 1.25 + testFontLift);
    EXPECT_DOUBLE_EQ(first->y, 4.5 - 2.5 + testFontLift);
    const DrawnText *faint = findText(texts, "n7");
    ASSERT_NE(faint, nullptr);
    EXPECT_DOUBLE_EQ(faint->y, first->y + 0.625);
}

TEST_F(PauseTest, QuitLineDependsOnBlocking) {
    pauseFully();
    clearRecordedDraws();
    drawPauseScreen();
    const DrawnText *quit = findText(drawnTexts(), "PercentQuits");
    ASSERT_NE(quit, nullptr);
    EXPECT_DOUBLE_EQ(quit->y, -3.75 - 0.625 + testFontLift);
    fakePlatform::quittingBlocked = true;
    clearRecordedDraws();
    drawPauseScreen();
    EXPECT_NE(findText(drawnTexts(), "CannotQuit"), nullptr);
    EXPECT_EQ(findText(drawnTexts(), "PercentQuits"), nullptr);
}

// Each case lists the expected fade length, the frame of the first repeated deletion and the gap
// between repeats. Doubling the factor halves 30 frames to 15; a gap of 3 would become 1.5, and as
// frames are whole it is 2.
TEST_F(PauseTest, FadesAndHeldDeleteAtBothFrameRates) {
    struct Case {
        double factor;
        int fadeFrames;
        int firstRepeat;
        int interval;
    } cases[] = {{1.0, 30, 31, 3}, {2.0, 15, 16, 2}};
    for (const Case &c : cases) {
        resetPauseScreen();
        frameRateFactor = c.factor;
        int frames = 0;
        // The limit of 100 frames turns a fade that never ends into a failed check instead of a
        // hang.
        while (getPauseScreenFade() < 1 && frames < 100) {
            stepPauseScreenPaused();
            frames++;
        }
        EXPECT_EQ(frames, c.fadeFrames) << c.factor;

        type(std::string(100, 'x'));
        int wakeUps = fakePlatform::wakeUpCalls;
        pauseScreenKeyDown(8);
        std::vector<int> deletions;
        // The press itself deletes one of the 100 letters at once, so the count starts at 99 and
        // just the repeats are recorded.
        size_t length = 99;
        // Stops on the frame of the third repeat: 31 + 6 = 37 in the first case and 16 + 4 = 20 in
        // the second.
        for (int frame = 1; frame <= c.firstRepeat + 2 * c.interval; frame++) {
            stepPauseScreenPaused();
            size_t now = std::string(getUserTypedMessage()).size();
            if (now != length) {
                deletions.push_back(frame);
                length = now;
            }
        }
        EXPECT_EQ(deletions, (std::vector<int>{c.firstRepeat, c.firstRepeat + c.interval,
                                               c.firstRepeat + 2 * c.interval}))
            << c.factor;
        // Each repeat wakes a sleeping paused frame rate.
        EXPECT_EQ(fakePlatform::wakeUpCalls - wakeUps, 3);
        pauseScreenKeyUp(8);
        // 20 frames would hold several repeats at either rate, so an unchanged length shows that
        // the release stopped them.
        for (int i = 0; i < 20; i++) stepPauseScreenPaused();
        EXPECT_EQ(std::string(getUserTypedMessage()).size(), length);

        frames = 0;
        while (getPauseScreenFade() > 0 && frames < 100) {
            stepPauseScreenRunning();
            frames++;
        }
        EXPECT_EQ(frames, c.fadeFrames) << c.factor;
    }
    // The factor is global, so it goes back to 60 frames per second for whatever runs next.
    frameRateFactor = 1.0;
}
