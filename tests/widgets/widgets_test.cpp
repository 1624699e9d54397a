// Buttons and the text field: press, release and hover rules, tips, key
// equivalents, toggles, filtering, capitals, cursor, held-key repeat at 60
// and 30 frames per second, scrolling and the masked credential field.
#include <string.h>

#include <string>
#include <vector>

#include "ostrakit/game/Font.h"
#include "ostrakit/util/stringUtils.h"
#include "shell/GamePage.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"
#include "widgets/Button.h"
#include "widgets/TextField.h"

namespace {

class CountingListener : public ActionListener {
  public:
    void actionPerformed(GUIComponent *inTarget) override { sources.push_back(inTarget); }
    std::vector<GUIComponent *> sources;
};

class WidgetPage : public GamePage {};

class WidgetsTest : public ShellTest {};

std::string takeText(TextField &inField) { return inField.getText(); }

}  // namespace

TEST_F(WidgetsTest, ButtonFiresOnlyForReleaseInside) {
    WidgetPage page;
    Button button(2, 1, 4, 2, 0.125);
    page.addComponent(&button);
    CountingListener listener;
    button.addActionListener(&listener);

    // Press inside, drag out, release out: nothing.
    page.base_pointerDown(2, 1);
    EXPECT_TRUE(button.isPressed());
    page.base_pointerDrag(5, 1);
    EXPECT_FALSE(button.isPressed());
    page.base_pointerUp(5, 1);
    EXPECT_TRUE(listener.sources.empty());

    // Press outside, drag in, release in: fires, with the button as source.
    page.base_pointerDown(-3, 1);
    page.base_pointerDrag(3, 1.5);
    EXPECT_TRUE(button.isPressed());
    page.base_pointerUp(3, 1.5);
    ASSERT_EQ(listener.sources.size(), 1u);
    EXPECT_EQ(listener.sources[0], &button);
    EXPECT_FALSE(button.isPressed());
    EXPECT_TRUE(button.isHovering());

    // The edge is outside (local |x| = 2 exactly).
    page.base_pointerUp(4, 1);
    page.base_pointerUp(2, 2);
    EXPECT_EQ(listener.sources.size(), 1u);
    page.base_pointerUp(3.99f, 1.99f);
    EXPECT_EQ(listener.sources.size(), 2u);

    // A listener added twice hears twice; removal takes one entry.
    button.addActionListener(&listener);
    EXPECT_TRUE(button.isListening(&listener));
    page.base_pointerUp(2, 1);
    EXPECT_EQ(listener.sources.size(), 4u);
    button.removeActionListener(&listener);
    EXPECT_TRUE(button.isListening(&listener));
    button.removeActionListener(&listener);
    EXPECT_FALSE(button.isListening(&listener));
    page.base_pointerUp(2, 1);
    EXPECT_EQ(listener.sources.size(), 4u);

    // Hidden buttons forget hover and press.
    page.base_pointerMove(2, 1);
    EXPECT_TRUE(button.isHovering());
    button.setVisible(false);
    EXPECT_FALSE(button.isHovering());
}

TEST_F(WidgetsTest, ButtonTipsShowOnHoverAndVanishOnClick) {
    WidgetPage page;
    Button button(0, 0, 2, 2, 0.1);
    page.addComponent(&button);
    button.setMouseOverTip("press me");

    page.base_pointerMove(0.5, 0.5);
    ASSERT_NE(page.getToolTip(), nullptr);
    EXPECT_STREQ(page.getToolTip(), "press me");

    // Moving off fades it out.
    page.base_pointerMove(3, 3);
    EXPECT_EQ(page.getToolTip(), nullptr);
    EXPECT_STREQ(page.getLastToolTip(), "press me");

    // A click replaces any tip with the empty text at once: no fade.
    page.base_pointerMove(0, 0);
    page.base_pointerDown(0, 0);
    EXPECT_FALSE(button.isHovering());
    EXPECT_TRUE(button.isPressed());
    page.base_pointerUp(0, 0);
    ASSERT_NE(page.getToolTip(), nullptr);
    EXPECT_STREQ(page.getToolTip(), "");
    EXPECT_STREQ(page.getLastToolTip(), "press me");

    // Fresh activation resets the button to idle.
    page.base_pointerDown(0, 0);
    page.base_makeActive(true);
    EXPECT_FALSE(button.isPressed());
    EXPECT_FALSE(button.isHovering());
}

// The pointer jumping straight from one button to the next: the one left
// takes away only its own tip, so the new one's stays, whichever of the two
// the page hears first; a tip that changed under the pointer still goes.
TEST_F(WidgetsTest, LeavingAButtonClearsOnlyItsOwnTip) {
    for (bool laterFirst : {false, true}) {
        SCOPED_TRACE(laterFirst);
        WidgetPage page;
        Button left(-3, 0, 2, 2, 0.1);
        Button right(3, 0, 2, 2, 0.1);
        page.addComponent(laterFirst ? &right : &left);
        page.addComponent(laterFirst ? &left : &right);
        left.setMouseOverTip("left tip");
        right.setMouseOverTip("right tip");

        page.base_pointerMove(-3, 0);
        EXPECT_STREQ(page.getToolTip(), "left tip");
        page.base_pointerMove(3, 0);
        ASSERT_NE(page.getToolTip(), nullptr);
        EXPECT_STREQ(page.getToolTip(), "right tip");
        page.base_pointerMove(-3, 0);
        ASSERT_NE(page.getToolTip(), nullptr);
        EXPECT_STREQ(page.getToolTip(), "left tip");

        left.setMouseOverTip("left's new tip");
        page.base_pointerMove(0, 5);
        EXPECT_EQ(page.getToolTip(), nullptr);
        EXPECT_STREQ(page.getLastToolTip(), "left tip");
    }
}

TEST_F(WidgetsTest, ButtonColoursFollowItsState) {
    Button button(0, 0, 2, 1, 0.25);
    auto colorsOfDraw = [&]() {
        clearRecordedDraws();
        button.draw();
        std::vector<std::vector<float>> colors;
        for (const RecordedDraw &d : recordedDraws) {
            colors.push_back({d.color[0], d.color[1], d.color[2]});
        }
        return colors;
    };
    std::vector<std::vector<float>> idle = colorsOfDraw();
    ASSERT_EQ(idle.size(), 2u);
    EXPECT_FLOAT_EQ(idle[0][0], 0.5f);
    EXPECT_FLOAT_EQ(idle[1][0], 0.25f);
    // The fill is inset by the border thickness.
    const RecordedDraw &fill = recordedDraws[1];
    ASSERT_EQ(fill.vertices.size(), 8u);
    EXPECT_DOUBLE_EQ(fill.vertices[0], -0.75);
    EXPECT_DOUBLE_EQ(fill.vertices[1], -0.25);

    button.pointerMove(0, 0);
    EXPECT_FLOAT_EQ(colorsOfDraw()[0][0], 0.75f);
    button.pointerDown(0, 0);
    std::vector<std::vector<float>> pressed = colorsOfDraw();
    EXPECT_FLOAT_EQ(pressed[0][0], 0.25f);
    EXPECT_FLOAT_EQ(pressed[1][0], 0.1f);
}

TEST_F(WidgetsTest, TextButtonSizesToLabelAndDrawsIt) {
    TextButton button(mainFont, 0, 0, "Login");
    double height = mainFont->getFontHeight();
    EXPECT_DOUBLE_EQ(button.getWidth(), height + mainFont->measureString("Login"));
    EXPECT_DOUBLE_EQ(button.getHeight(), 2 * height);
    button.setLabelText("Go");
    EXPECT_DOUBLE_EQ(button.getWidth(), height + mainFont->measureString("Go"));
    clearRecordedDraws();
    button.draw();
    const DrawnText *label = findText(drawnTexts(), "Go");
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->color[0], 1);
}

TEST_F(WidgetsTest, KeyEquivalents) {
    KeyEquivalentTextButton paste(mainFont, 0, 0, "Paste", 'v', 'V');
    KeyEquivalentTextButton quit(mainFont, 0, 0, "Quit", 'q', 'Q');
    CountingListener listener;
    paste.addActionListener(&listener);
    quit.addActionListener(&listener);

    // Ctrl-V arrives as character 22 without a command key.
    paste.keyDown(22);
    EXPECT_EQ(listener.sources.size(), 1u);
    paste.keyDown('v');
    EXPECT_EQ(listener.sources.size(), 1u);
    fakePlatform::commandKeyDown = true;
    paste.keyDown('V');
    EXPECT_EQ(listener.sources.size(), 2u);

    // "q" has no control-character form: only command key plus q or Q.
    fakePlatform::commandKeyDown = false;
    quit.keyDown(17);
    quit.keyDown('q');
    EXPECT_EQ(listener.sources.size(), 2u);
    fakePlatform::commandKeyDown = true;
    quit.keyDown('q');
    quit.keyDown('Q');
    quit.keyDown('x');
    EXPECT_EQ(listener.sources.size(), 4u);
    EXPECT_EQ(listener.sources[3], &quit);
}

TEST_F(WidgetsTest, SpriteButtonsSizesAndMissingFiles) {
    writeTestPicture("icon.tga", 8, 6);
    writeTestPicture("checkMark.tga", 8, 8);
    writeTestPicture("checkMarkOff.tga", 8, 8);
    int spritesBefore = recordedLiveSprites;
    {
        SpriteButton fromFile("icon.tga", 0, 0, 0.0625);
        EXPECT_DOUBLE_EQ(fromFile.getWidth(), 2 * 8 * 0.0625);
        EXPECT_DOUBLE_EQ(fromFile.getHeight(), 2 * 6 * 0.0625);
        EXPECT_NE(fromFile.getSprite(), nullptr);

        // The hit area of a checkbox is its drawn size, half the plain one.
        CheckboxButton box(0, 0, 0.0625);
        EXPECT_DOUBLE_EQ(box.getWidth(), 8 * 0.0625);
        EXPECT_TRUE(box.isInside(0.24f, 0.24f));
        EXPECT_FALSE(box.isInside(0.26f, 0));

        // Missing file: logged, no image, 1 x 1, still usable.
        SpriteButton missing("nothere.tga", 0, 0, 1.0);
        EXPECT_EQ(missing.getSprite(), nullptr);
        EXPECT_DOUBLE_EQ(missing.getWidth(), 1);
        missing.draw();

        SpriteButton borrowed(fromFile.getSprite(), 8, 6, 0, 0, 1.0);
        EXPECT_DOUBLE_EQ(borrowed.getWidth(), 16);
    }
    // Owned sprites are freed, borrowed ones only once.
    EXPECT_EQ(recordedLiveSprites, spritesBefore);
}

TEST_F(WidgetsTest, ToggleButtonSwapsImagesAndTips) {
    writeTestPicture("a.tga", 4, 4);
    writeTestPicture("b.tga", 6, 6);
    WidgetPage page;
    int spritesBefore = recordedLiveSprites;
    {
        SpriteToggleButton toggle("a.tga", "b.tga", 0, 0, 1.0);
        page.addComponent(&toggle);
        toggle.setMouseOverTip("tipA");
        toggle.setMouseOverTipB("tipB");
        SpriteHandle first = toggle.getSprite();
        CountingListener listener;
        toggle.addActionListener(&listener);

        page.base_pointerUp(1, 1);
        EXPECT_TRUE(toggle.getToggled());
        EXPECT_NE(toggle.getSprite(), first);
        EXPECT_STREQ(toggle.getMouseOverTip(), "tipB");
        EXPECT_STREQ(page.getToolTip(), "tipB");

        page.base_pointerUp(1, 1);
        EXPECT_FALSE(toggle.getToggled());
        EXPECT_EQ(toggle.getSprite(), first);
        EXPECT_STREQ(page.getToolTip(), "tipA");
        EXPECT_EQ(listener.sources.size(), 2u);

        // Release outside: nothing, and the press does not stick.
        page.base_pointerDown(1, 1);
        page.base_pointerUp(10, 10);
        EXPECT_FALSE(toggle.getToggled());
        EXPECT_FALSE(toggle.isPressed());

        // The second state's tip set while toggled lands on what is shown.
        toggle.setToggled(true);
        toggle.setMouseOverTipB("newB");
        EXPECT_STREQ(toggle.getMouseOverTip(), "newB");
        // Destroyed while toggled: both sprites still freed.
    }
    EXPECT_EQ(recordedLiveSprites, spritesBefore);
}

// ---- Text field -------------------------------------------------------------

TEST_F(WidgetsTest, TextFieldFiltersAndForcesCapitals) {
    TextField field(mainFontFixed, mainFont, 0, 0, 10, true, nullptr, "ABC-", "-");
    field.focus();
    const char *typed = "aDbc-C!";
    for (const char *p = typed; *p; p++) {
        field.keyDown((unsigned char)*p);
    }
    // Forbidden wins over allowed; capitals come before the check.
    EXPECT_EQ(takeText(field), "ABCC");
    EXPECT_EQ(field.getCursorPosition(), 4);

    field.setText("xaxbx--c");
    EXPECT_EQ(takeText(field), "ABC");
    EXPECT_EQ(field.getCursorPosition(), 3);

    TextField open(mainFontFixed, mainFont, 0, 0, 10, false, nullptr, nullptr, " ");
    open.focus();
    EXPECT_FALSE(field.isFocused());
    for (const char *p = "a b@C"; *p; p++) {
        open.keyDown((unsigned char)*p);
    }
    EXPECT_EQ(takeText(open), "ab@C");
}

TEST_F(WidgetsTest, TextFieldKeysAndCursor) {
    TextField field(mainFontFixed, mainFont, 0, 0, 10, false);
    CountingListener listener;
    field.addActionListener(&listener);

    // Unfocused: nothing.
    field.keyDown('a');
    EXPECT_EQ(takeText(field), "");

    field.focus();
    for (const char *p = "abc"; *p; p++) field.keyDown((unsigned char)*p);
    field.specialKeyDown(100);
    field.specialKeyUp(100);
    field.keyDown('X');
    EXPECT_EQ(takeText(field), "abXc");
    EXPECT_EQ(field.getCursorPosition(), 3);

    field.keyDown(8);
    field.keyUp(8);
    EXPECT_EQ(takeText(field), "abc");
    field.keyDown(127);
    field.keyUp(127);
    EXPECT_EQ(takeText(field), "ac");

    // Arrows stop at the ends; Backspace at 0 does nothing.
    for (int i = 0; i < 5; i++) {
        field.specialKeyDown(100);
        field.specialKeyUp(100);
    }
    EXPECT_EQ(field.getCursorPosition(), 0);
    field.keyDown(8);
    field.keyUp(8);
    EXPECT_EQ(takeText(field), "ac");
    for (int i = 0; i < 5; i++) {
        field.specialKeyDown(102);
        field.specialKeyUp(102);
    }
    EXPECT_EQ(field.getCursorPosition(), 2);

    // Command-key letters are shortcuts; command-key digits and punctuation
    // type.
    fakePlatform::commandKeyDown = true;
    field.keyDown('a');
    field.keyDown('1');
    field.keyDown('.');
    fakePlatform::commandKeyDown = false;
    EXPECT_EQ(takeText(field), "ac1.");

    // Enter fires and changes nothing; other control characters are ignored.
    field.keyDown(13);
    field.keyDown(9);
    field.keyDown(27);
    EXPECT_EQ(takeText(field), "ac1.");
    ASSERT_EQ(listener.sources.size(), 1u);
    EXPECT_EQ(listener.sources[0], &field);

    // Clicks inside focus; clicks outside leave the focus where it was.
    TextField other(mainFontFixed, mainFont, 0, 5, 10, false);
    WidgetPage page;
    page.addComponent(&field);
    page.addComponent(&other);
    page.base_pointerUp(0, 5);
    EXPECT_TRUE(other.isFocused());
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(TextField::getFocusedField(), &other);
    page.base_pointerUp(50, 50);
    EXPECT_TRUE(other.isFocused());
    other.unfocus();
    EXPECT_EQ(TextField::getFocusedField(), nullptr);
}

TEST_F(WidgetsTest, HeldKeysRepeatByFrames) {
    struct Case {
        double factor;
        int firstRepeatFrame;  // frames after the key went down
        int interval;
    } cases[] = {{1.0, 31, 3}, {2.0, 16, 2}};
    for (const Case &c : cases) {
        frameRateFactor = c.factor;
        TextField::setDeleteRepeatDelays((int)(30 / frameRateFactor), (int)(2 / frameRateFactor));
        TextField field(mainFontFixed, mainFont, 0, 0, 10, false);
        field.focus();
        field.setText(std::string(200, 'x').c_str());

        // Delete: once at once, then at the first repeat frame, then at the
        // interval.
        field.keyDown(8);
        std::vector<int> deletions;
        int length = 199;
        for (int frame = 1; frame <= c.firstRepeatFrame + 3 * c.interval; frame++) {
            field.base_step();
            int now = (int)takeText(field).size();
            if (now != length) {
                deletions.push_back(frame);
                length = now;
            }
        }
        std::vector<int> expected;
        for (int i = 0; i <= 3; i++) expected.push_back(c.firstRepeatFrame + i * c.interval);
        EXPECT_EQ(deletions, expected) << "factor " << c.factor;

        // Releasing stops it; the next press waits the full first delay.
        field.keyUp(8);
        stepFrames(&field, 50);
        EXPECT_EQ((int)takeText(field).size(), length);
        field.keyDown(127);
        stepFrames(&field, c.firstRepeatFrame - 1);
        EXPECT_EQ((int)takeText(field).size(), length - 1);
        field.keyUp(127);

        // Arrows repeat the same way; typing stops every repeat.
        int cursor = field.getCursorPosition();
        field.specialKeyDown(100);
        stepFrames(&field, c.firstRepeatFrame);
        EXPECT_EQ(field.getCursorPosition(), cursor - 2);
        field.keyDown('y');
        int afterTyping = field.getCursorPosition();
        stepFrames(&field, 60);
        EXPECT_EQ(field.getCursorPosition(), afterTyping);

        // Unfocusing stops a held key too.
        field.keyDown(8);
        int held = (int)takeText(field).size();
        field.unfocus();
        stepFrames(&field, 60);
        EXPECT_EQ((int)takeText(field).size(), held);
    }
    frameRateFactor = 1.0;
}

TEST_F(WidgetsTest, LongTextScrollsAroundTheCursorWithFadedEdges) {
    TextField field(mainFontFixed, mainFont, 0, 0, 8, false);
    field.focus();
    char leftCut, rightCut;

    std::string shown = field.getShownText(&leftCut, &rightCut);
    EXPECT_EQ(shown, "");

    // Fits: all shown, nothing cut.
    field.setText("abc");
    shown = field.getShownText(&leftCut, &rightCut);
    EXPECT_EQ(shown, "abc");
    EXPECT_FALSE(leftCut || rightCut);

    // Cursor at the end of a long text: the left side is cut.
    std::string longText = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
    field.setText(longText.c_str());
    shown = field.getShownText(&leftCut, &rightCut);
    EXPECT_TRUE(leftCut);
    EXPECT_FALSE(rightCut);
    std::string tail = shown;
    EXPECT_LT(tail.size(), longText.size());
    EXPECT_EQ(longText.substr(longText.size() - tail.size()), tail);
    EXPECT_LE(mainFont->measureString(shown.c_str()), field.getWidth());

    clearRecordedDraws();
    field.draw();
    int fadedQuads = 0;
    for (const RecordedDraw &d : recordedDraws) {
        if (d.kind == RecordedDraw::quads && !d.vertexColors.empty()) {
            fadedQuads++;
            // Opaque at the box's left edge, clear further in.
            EXPECT_FLOAT_EQ(d.vertexColors[3], 1);
            EXPECT_FLOAT_EQ(d.vertexColors[11], 0);
        }
    }
    EXPECT_EQ(fadedQuads, 1);

    // Cursor in the middle of a text twice as wide: both sides cut, the
    // cursor at the centre of the box.
    field.setText(longText.c_str());
    for (int i = 0; i < 26; i++) {
        field.specialKeyDown(100);
        field.specialKeyUp(100);
    }
    shown = field.getShownText(&leftCut, &rightCut);
    EXPECT_TRUE(leftCut);
    EXPECT_TRUE(rightCut);
    std::string middle = shown;
    EXPECT_NE(longText.find(middle), std::string::npos);
    clearRecordedDraws();
    field.draw();
    fadedQuads = 0;
    double cursorX = 1e9;
    for (const RecordedDraw &d : recordedDraws) {
        if (d.kind == RecordedDraw::quads && !d.vertexColors.empty()) fadedQuads++;
        if (d.kind == RecordedDraw::quads && d.color[0] == 0 && d.color[3] == 0.5f) {
            cursorX = d.vertices[0];
        }
    }
    EXPECT_EQ(fadedQuads, 2);
    EXPECT_NEAR(cursorX, 0, 1e-9);

    // Cursor at the start: the right side is cut.
    for (int i = 0; i < 30; i++) {
        field.specialKeyDown(100);
        field.specialKeyUp(100);
    }
    shown = field.getShownText(&leftCut, &rightCut);
    EXPECT_FALSE(leftCut);
    EXPECT_TRUE(rightCut);
    EXPECT_EQ(longText.substr(0, shown.size()), shown);
}

TEST_F(WidgetsTest, MaskedFieldDrawsStarsButKeepsItsText) {
    TextField code(mainFontFixed, mainFont, 0, 0, 16, true, "Code",
                   "23456789ABCDEFGHJKLMNPQRSTUVWXYZ-", nullptr);
    code.setDrawMasked(true);
    code.focus();
    for (const char *p = "ab-c1"; *p; p++) code.keyDown((unsigned char)*p);
    EXPECT_EQ(takeText(code), "AB-C");

    clearRecordedDraws();
    code.draw();
    std::vector<DrawnText> texts = drawnTexts();
    // The label, then one star per character, on one line.
    ASSERT_NE(findText(texts, "Code****"), nullptr);
    for (const DrawnText &t : texts) {
        EXPECT_EQ(t.text.find('A'), std::string::npos);
        EXPECT_EQ(t.text.find('B'), std::string::npos);
    }
}
