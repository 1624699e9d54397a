// The help over a page and the first-visit tips, through the whole shell
// against a loopback server: what F1 shows, that nothing under the help
// reaches the page, how it closes; a tip per page shown once, gone with
// the first action (which still acts), remembered across a restart.
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "pages/EditHousePage.h"
#include "pages/RobHousePage.h"
#include "recordingDraw.h"
#include "shell/HelpOverlay.h"
#include "shell/firstVisitTips.h"
#include "shell/gameShell.h"
#include "shell/pauseScreen.h"
#include "shell/shellState.h"
#include "shellRowsSupport.h"

namespace {

const int keyF1 = 1;
const int keyRight = 102;
const int keyLeftCtrl = 115;

class HelpAndTips : public ShellRowsTest<HousePageTest> {
  protected:
    void SetUp() override {
        ShellRowsTest::SetUp();
        linkGameData();
        answerLogin(*mServer, mServer->base(), mServer->base() + "/server.php");
        mServer->answer("start_edit_house",
                        checkoutAnswer(newHouse(), "#", "#", "#", "1:2@10:ff", 900, 0, 33));
        mServer->answer("start_self_test", "OK");
        mServer->answer("end_self_test", "OK");
    }
    void TearDown() override {
        showHelp(false);
        ShellRowsTest::TearDown();
    }
    void key(int inCode) {
        specialKeyDown(inCode);
        specialKeyUp(inCode);
        drawFrame(true);
    }
    void reachEditPage() {
        start();
        ASSERT_TRUE(runUntil([] { return currentGamePage == (GamePage *)editHousePage; }));
        drawFrame(true);
    }
    // The texts of one frame.
    std::vector<DrawnText> frameTexts() {
        clearRecordedDraws();
        drawFrame(true);
        return drawnTexts();
    }
    doublePair cell(int inIndex) { return editHousePage->getGrid()->getTilePosFull(inIndex); }
};

}  // namespace

TEST_F(HelpAndTips, TipsShowOnceAndTheFirstActionStillActs) {
    reachEditPage();
    EXPECT_STREQ("firstTipEdit", getFirstVisitTipShowing());
    std::vector<DrawnText> texts = frameTexts();
    const DrawnText *tip = findText(texts, "firstTipEdit");
    ASSERT_NE(nullptr, tip);
    EXPECT_NEAR(-7 + testFontLift, tip->y, 0.01);

    // Hovering a button gives the tip line to the button's own tip.
    pointerMove(8, -3);
    texts = frameTexts();
    EXPECT_NE(nullptr, findText(texts, "loadBackpackTip"));
    EXPECT_EQ(nullptr, findText(texts, "firstTipEdit"));
    pointerMove(0, 7);
    for (int i = 0; i < 60; i++) {
        drawFrame(true);
    }
    EXPECT_NE(nullptr, findText(frameTexts(), "firstTipEdit"));

    // The first click places the picked object and takes the tip away.
    doublePair p = cell(70);
    click(p.x, p.y);
    EXPECT_TRUE(editHousePage->houseMapChanged());
    EXPECT_EQ(nullptr, getFirstVisitTipShowing());
    EXPECT_EQ(nullptr, findText(frameTexts(), "firstTipEdit"));
    EXPECT_EQ("1", mDir->readSetting("editTipSeen"));

    // The self test has its own; a modifier alone leaves it, the first
    // step walks and takes it away.
    click(8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)selfHouseTestPage);
    ASSERT_TRUE(runUntil([this] { return mServer->count("start_self_test") == 1; }));
    EXPECT_NE(nullptr, findText(frameTexts(), "firstTipSelfTest"));
    key(keyLeftCtrl);
    EXPECT_STREQ("firstTipSelfTest", getFirstVisitTipShowing());
    key(keyRight);
    EXPECT_NE("", selfHouseTestPage->getMoveList());
    EXPECT_EQ(nullptr, getFirstVisitTipShowing());
    EXPECT_EQ("1", mDir->readSetting("selfTestTipSeen"));
    // The robbery's is still to come.
    EXPECT_EQ("", mDir->readSetting("robTipSeen"));
}

TEST_F(HelpAndTips, SeenTipsStayAwayAfterARestartAndInPlayback) {
    reachEditPage();
    doublePair p = cell(70);
    click(p.x, p.y);
    stopShell();

    dropMainFonts();
    reachEditPage();
    EXPECT_EQ(nullptr, getFirstVisitTipShowing());
    EXPECT_EQ(nullptr, findText(frameTexts(), "firstTipEdit"));
    stopShell();

    // A recorded game shows what was recorded, whatever this folder saw.
    mDir->writeSetting("editTipSeen", "0");
    dropMainFonts();
    reachEditPage();
    EXPECT_STREQ("firstTipEdit", getFirstVisitTipShowing());
    gamePlayingBack = true;
    resetFirstVisitTips();
    noteFirstVisitPage(currentGamePage);
    gamePlayingBack = false;
    EXPECT_EQ(nullptr, getFirstVisitTipShowing());
}

TEST_F(HelpAndTips, HelpShowsOverThePageAndTakesItsInput) {
    reachEditPage();
    key(keyF1);
    ASSERT_TRUE(isHelpShowing());
    std::vector<DrawnText> texts = frameTexts();
    for (const char *key :
         {"helpTitle", "helpClose", "helpPageEdit", "helpControls1", "helpRules8"}) {
        EXPECT_NE(nullptr, findText(texts, key)) << key;
    }
    // Drawn last, over the page and its tip.
    EXPECT_EQ("helpRules8", texts.back().text);

    // A click on a cell and Ctrl-Z under the help change nothing, and the
    // first-visit tip is still waiting for the first real action.
    doublePair p = cell(70);
    click(p.x, p.y);
    keyDown(26);
    keyUp(26);
    drawFrame(true);
    EXPECT_FALSE(editHousePage->houseMapChanged());
    EXPECT_STREQ("firstTipEdit", getFirstVisitTipShowing());

    // F1 closes it; then the same click acts.
    key(keyF1);
    EXPECT_FALSE(isHelpShowing());
    EXPECT_EQ(nullptr, findText(frameTexts(), "helpTitle"));
    click(p.x, p.y);
    EXPECT_TRUE(editHousePage->houseMapChanged());
}

TEST_F(HelpAndTips, EscapeClosesTheHelpAndUndoesItsPauseToggle) {
    reachEditPage();
    struct Case {
        bool pausedBefore;
    } cases[] = {{false}, {true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pausedBefore);
        fakePlatform::paused = c.pausedBefore;
        key(keyF1);
        ASSERT_TRUE(isHelpShowing());
        // The platform toggles the pause on Escape before the game hears it.
        fakePlatform::paused = !fakePlatform::paused;
        keyDown(27);
        EXPECT_FALSE(isHelpShowing());
        EXPECT_EQ(c.pausedBefore, fakePlatform::paused);
        fakePlatform::paused = false;
        drawFrame(true);
    }
    // While paused, the help takes the keys the notes would have taken.
    fakePlatform::paused = true;
    drawFrame(false);
    specialKeyDown(keyF1);
    ASSERT_TRUE(isHelpShowing());
    keyDown('x');
    EXPECT_EQ(nullptr, getUserTypedMessage());
    fakePlatform::paused = false;
    keyDown(27);
    EXPECT_FALSE(isHelpShowing());
    EXPECT_TRUE(fakePlatform::paused);
    keyDown('y');
    ASSERT_NE(nullptr, getUserTypedMessage());
    EXPECT_STREQ("y", getUserTypedMessage());
}

// A translation too long for the window still stays inside it: lines wrap
// to the panel, and a body too tall for the main font goes small.
TEST_F(HelpAndTips, LongTextsWrapAndShrinkInsideTheWindow) {
    reachEditPage();
    struct Case {
        int words;
        double spacing;
    } cases[] = {{3, 0.6}, {40, 0.4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        std::string text;
        for (int i = 0; i < c.words; i++) {
            text += (i > 0 ? " " : "") + std::string("Wordy") + std::to_string(i);
        }
        for (int i = 1; i <= 8; i++) {
            fakePlatform::translations["helpRules" + std::to_string(i)] = text;
        }
        key(keyF1);
        std::vector<DrawnText> texts = frameTexts();
        const DrawnText *first = nullptr;
        const DrawnText *second = nullptr;
        for (const DrawnText &t : texts) {
            EXPECT_GT(t.firstX, -viewWidth / 2) << t.text;
            EXPECT_LT(t.lastX, viewWidth / 2) << t.text;
            EXPECT_GT(t.y, -7.5) << t.text;
            EXPECT_LT(t.y, 7.5) << t.text;
            if (t.text.find("Wordy0") == 0 && first == nullptr) {
                first = &t;
            } else if (first != nullptr && second == nullptr) {
                second = &t;
            }
        }
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_NEAR(c.spacing, first->y - second->y, 0.01);
        key(keyF1);
    }

    // A first-visit tip half as wide again as the window is drawn in the
    // small font (the test fonts share their glyph widths, so the glyphs'
    // height tells the fonts apart).
    std::string tip;
    while (mainFont->measureString(tip.c_str()) < 1.5 * viewWidth) {
        tip += "Tipword ";
    }
    fakePlatform::translations["firstTipEdit"] = tip;
    frameTexts();
    int tipGlyphs = 0;
    for (const RecordedDraw &d : recordedSpriteDraws) {
        if (d.spriteInfo != nullptr && d.spriteInfo->glyph == 'T' && d.center.y < -6.5) {
            tipGlyphs++;
            EXPECT_EQ(8, d.spriteInfo->height);
        }
    }
    EXPECT_GT(tipGlyphs, 1);
    fakePlatform::translations.clear();
}

// Every text the help and the edit page's tip show is in the shipped
// language file: none of them is drawn as its bare key.
TEST_F(HelpAndTips, TheShippedLanguageHasEveryHelpText) {
    std::ifstream in("languages/English.txt");
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    const std::regex entry(R"re((\S+)\s*"([^"]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it) {
        fakePlatform::translations.emplace((*it)[1].str(), (*it)[2].str());
    }
    ASSERT_GT(fakePlatform::translations.size(), 100u);

    reachEditPage();
    std::vector<DrawnText> texts = frameTexts();
    key(keyF1);
    std::vector<DrawnText> help = frameTexts();
    texts.insert(texts.end(), help.begin(), help.end());
    const std::regex bareKey("(help|firstTip)[A-Za-z0-9]+");
    int helpLines = 0;
    for (const DrawnText &t : texts) {
        EXPECT_FALSE(std::regex_match(t.text, bareKey)) << t.text;
        helpLines += t.y > -7.5 && t.y < 7.5;
    }
    EXPECT_GT(helpLines, 15);
    fakePlatform::translations.clear();
}

// On the robbery page (here the self test's) every button shows its tip
// while the pointer rests on it, however it got there.
TEST_F(HelpAndTips, RobberyButtonsShowTheirTips) {
    reachEditPage();
    doublePair p = cell(70);
    click(p.x, p.y);
    click(8, -5);
    ASSERT_EQ(currentGamePage, (GamePage *)selfHouseTestPage);
    struct Case {
        double x, y;
        const char *tip;
    } cases[] = {
        {-8, -6.25, "musicOff"},
        {8, -2.5, "safeMoveOn"},
        {8, -5, "unconfirmedSuicideTip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tip);
        // Straight from the last button onto this one, as a quick hand does.
        pointerMove((float)c.x, (float)c.y);
        drawFrame(true);
        const char *tip = currentGamePage->getToolTip();
        EXPECT_STREQ(c.tip, tip);
    }
}
