// The help over a page and the first-visit tips, through the whole shell
// against a loopback server: what F1 shows, that nothing under the help
// reaches the page, how it closes; a tip per page shown once, gone with
// the first action (which still acts), remembered across a restart.
#include <unistd.h>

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
