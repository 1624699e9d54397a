// The game shell through its callbacks: start-up from settings and from a
// recording's data, the frame rate factor, the page machine and its table,
// server signals, pausing, input routing and the entropy buffer.
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "loopbackServer.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "pages/LoginPage.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "shell/FinalMessagePage.h"
#include "shell/GamePage.h"
#include "shell/PageTable.h"
#include "shell/gameShell.h"
#include "shell/pauseScreen.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"
#include "widgets/TextField.h"

namespace {

std::vector<std::string> pageLog;

class ScriptedPage : public GamePage {
  public:
    explicit ScriptedPage(const char *inName) : mName(inName) {}
    void step() override { pageLog.push_back(mName + ".step"); }
    void makeActive(char inFresh) override {
        pageLog.push_back(mName + (inFresh ? ".fresh" : ".resume"));
    }
    void makeNotActive() override { pageLog.push_back(mName + ".inactive"); }
    void keyDown(unsigned char inKey) override { pageLog.push_back(mName + ".key" + (char)inKey); }
    void pointerDown(float, float) override { pageLog.push_back(mName + ".down"); }
    std::string mName;
    bool mDone = false;
    bool mOther = false;
};

class ShellMachineTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The shell builds its own fonts.
        dropMainFonts();
        pageLog.clear();
        upKey = 'w';
        leftKey = 'a';
        downKey = 's';
        rightKey = 'd';
        userID = -1;
    }
    void TearDown() override {
        stopShell();
        ShellTest::TearDown();
    }
    void start(int inFrameRate = 60, const char *inData = "", bool inPlayback = false) {
        initDrawString(640, 480);
        initFrameDrawer(640, 480, inFrameRate, inData, inPlayback);
    }
};

std::string takeString(char *inText) {
    std::string result = inText != nullptr ? inText : "(null)";
    delete[] inText;
    return result;
}

std::string orNull(const char *inText) { return inText != nullptr ? inText : "(null)"; }

}  // namespace

TEST_F(ShellMachineTest, StartsOnTheLoginPageWithFontsAndView) {
    start();
    EXPECT_TRUE(initDone);
    EXPECT_EQ(currentGamePage, (GamePage *)loginPage);
    ASSERT_NE(mainFont, nullptr);
    EXPECT_NE(mainFontFixed, nullptr);
    EXPECT_NE(numbersFontFixed, nullptr);
    EXPECT_NE(tinyFont, nullptr);
    EXPECT_DOUBLE_EQ(viewHeightFraction, 0.75);
    EXPECT_DOUBLE_EQ(viewWidth, 20);
    EXPECT_FLOAT_EQ(fakePlatform::viewSize, 20);
    // Ready for typing.
    EXPECT_TRUE(loginPage->getEmailField()->isFocused());
    EXPECT_FALSE(loginPage->isRequestOpen());
    EXPECT_STREQ(reflectorURL, "http://127.0.0.1:8137/reflector.php");

    drawFrame(true);
    freeFrameDrawer();
    EXPECT_EQ(currentGamePage, nullptr);
    EXPECT_EQ(loginPage, nullptr);
    EXPECT_EQ(mainFontFixed, nullptr);
    EXPECT_FALSE(initDone);
}

TEST_F(ShellMachineTest, FrameRateFactorAndRepeatDelays) {
    struct Case {
        int frameRate;
        double factor;
        int firstDeleteRepeat;  // frames after the key went down
    } cases[] = {{60, 1.0, 31}, {30, 2.0, 16}, {15, 4.0, 8}, {0, 1.0, 31}, {-30, 1.0, 31}};
    for (const Case &c : cases) {
        start(c.frameRate);
        EXPECT_DOUBLE_EQ(frameRateFactor, c.factor) << c.frameRate;
        TextField field(mainFontFixed, mainFont, 0, 0, 10, false);
        field.focus();
        field.setText("abcdef");
        field.keyDown(8);
        int frames = 0;
        while (field.getText().size() == 5 && frames < 100) {
            field.base_step();
            frames++;
        }
        EXPECT_EQ(frames, c.firstDeleteRepeat) << c.frameRate;
        freeFrameDrawer();
        freeDrawString();
    }
    frameRateFactor = 1.0;
}

TEST_F(ShellMachineTest, RecordedGameDataNeverCarriesCredentials) {
    EXPECT_EQ(takeString(getCustomRecordedGameData()),
              "version35_mouseSpeed1.000000_musicOff0_diffHighlightsOff0_webRetrySeconds10_"
              "downloadCode**********_email*");

    mDir->writeSetting("email", "real@example.com");
    mDir->writeSetting("downloadCode", "ABCD-EFGH");
    mDir->writeSetting("musicOff", "1");
    mDir->writeSetting("webRetrySeconds", "7");
    mDir->writeSetting("mouseSpeed", "2.5");
    std::string data = takeString(getCustomRecordedGameData());
    EXPECT_EQ(data.find("real@example.com"), std::string::npos);
    EXPECT_EQ(data.find("ABCD"), std::string::npos);
    EXPECT_EQ(data.find("**********"), std::string::npos);
    EXPECT_NE(data.find("musicOff1_"), std::string::npos);
    EXPECT_NE(data.find("mouseSpeed2.500000_"), std::string::npos);

    // Played back: the recorded settings and the placeholders are used.
    start(60, data.c_str(), true);
    EXPECT_EQ(musicOff, 1);
    EXPECT_EQ(webRetrySeconds, 7);
    ASSERT_NE(downloadCode, nullptr);
    ASSERT_NE(userEmail, nullptr);
    EXPECT_STRNE(downloadCode, "ABCD-EFGH");
    EXPECT_STRNE(userEmail, "real@example.com");
    // The placeholder survives the code field's filter, so the played-back
    // login sends the same thing it recorded.
    EXPECT_EQ(loginPage->getTicketField()->getText(), downloadCode);
    freeFrameDrawer();
    freeDrawString();
    resetWebRequestSerial();

    // Live: the saved settings win.
    start(60, data.c_str(), false);
    EXPECT_STREQ(userEmail, "real@example.com");
    EXPECT_STREQ(downloadCode, "ABCD-EFGH");
}

TEST_F(ShellMachineTest, PlaybackDataWithoutCredentialsOrUnreadable) {
    struct Case {
        const char *data;
        const char *code;
        const char *email;
        int retry;
    } cases[] = {
        {"version35_mouseSpeed1.000000_musicOff0_diffHighlightsOff1_webRetrySeconds12_"
         "downloadCode**********_email*",
         "(null)", "(null)", 12},
        // Another version plays back with a warning only.
        {"version34_mouseSpeed1.000000_musicOff0_diffHighlightsOff0_webRetrySeconds10_"
         "downloadCodePLAYBACKXX_emailsomeone",
         "PLAYBACKXX", "someone", 10},
        {"garbage", "(null)", "(null)", 10},
        {"", "(null)", "(null)", 10},
    };
    for (const Case &c : cases) {
        start(60, c.data, true);
        EXPECT_EQ(orNull(downloadCode), c.code) << c.data;
        EXPECT_EQ(orNull(userEmail), c.email) << c.data;
        EXPECT_EQ(webRetrySeconds, c.retry) << c.data;
        freeFrameDrawer();
        freeDrawString();
        resetWebRequestSerial();
    }
}

TEST_F(ShellMachineTest, MovementKeySetting) {
    struct Case {
        const char *setting;  // null: no file
        const char *keys;     // up, left, down, right
    } cases[] = {{"IJKL", "ijkl"},  {"wasd", "wasd"}, {"ijk", "wasd"},
                 {"ijklm", "wasd"}, {"EsDf", "esdf"}, {nullptr, "wasd"}};
    for (const Case &c : cases) {
        upKey = 'w';
        leftKey = 'a';
        downKey = 's';
        rightKey = 'd';
        if (c.setting != nullptr) {
            mDir->writeSetting("upLeftDownRightKeys", c.setting);
        } else {
            unlink("settings/upLeftDownRightKeys.ini");
        }
        readMovementKeySetting();
        std::string keys = {upKey, leftKey, downKey, rightKey};
        EXPECT_EQ(keys, c.keys) << (c.setting ? c.setting : "none");
    }

    // The shell reads it on its first running frame.
    mDir->writeSetting("upLeftDownRightKeys", "IJKL");
    upKey = 'w';
    start();
    EXPECT_EQ(upKey, 'w');
    drawFrame(true);
    EXPECT_EQ(upKey, 'i');
    EXPECT_EQ(rightKey, 'l');
}

TEST_F(ShellMachineTest, PageTableRowsDecideInOrder) {
    ScriptedPage a("a"), b("b"), c("c");
    GamePage *pageA = &a, *pageB = &b, *pageC = &c;
    static ScriptedPage *sA;
    sA = &a;
    static std::vector<std::string> *sLog;
    sLog = &pageLog;

    PageTable table;
    table.addRow({&pageB, [] { return true; }, &pageC, nullptr, QUIT_UNCHANGED, nullptr, false});
    table.addRow({&pageA, [] { return sA->mDone; }, &pageB, [] { sLog->push_back("handOver"); },
                  QUIT_BLOCK, [] { sLog->push_back("after"); }, false});
    table.addRow({&pageA, [] { return true; }, &pageC, nullptr, QUIT_UNBLOCK, nullptr, false});

    // The first row of the current page that holds decides.
    EXPECT_EQ(table.apply(pageA), pageC);
    EXPECT_EQ(pageLog, (std::vector<std::string>{"c.fresh"}));
    EXPECT_FALSE(isQuittingBlocked());

    pageLog.clear();
    a.mDone = true;
    EXPECT_EQ(table.apply(pageA), pageB);
    // Hand-over, then quitting, then a fresh activation, then the after-hook.
    EXPECT_EQ(pageLog, (std::vector<std::string>{"handOver", "b.fresh", "after"}));
    EXPECT_TRUE(isQuittingBlocked());

    // Unblocked by a later switch.
    a.mDone = false;
    EXPECT_EQ(table.apply(pageA), pageC);
    EXPECT_FALSE(isQuittingBlocked());

    // A page without a matching row stays; no page, nothing.
    EXPECT_EQ(table.apply(pageC), pageC);
    EXPECT_EQ(table.apply(nullptr), nullptr);

    // A row that lets later rows override: the last match wins, and the
    // first one still decides when nothing later matches.
    static bool laterMatches;
    laterMatches = false;
    PageTable menu;
    menu.addRow({&pageA, [] { return true; }, &pageB, nullptr, QUIT_UNCHANGED, nullptr, true});
    menu.addRow(
        {&pageA, [] { return laterMatches; }, &pageC, nullptr, QUIT_UNCHANGED, nullptr, false});
    EXPECT_EQ(menu.apply(pageA), pageB);
    laterMatches = true;
    EXPECT_EQ(menu.apply(pageA), pageC);

    // A target page that was never built: no switch.
    GamePage *missing = nullptr;
    PageTable broken;
    broken.addRow({&pageA, [] { return true; }, &missing, nullptr, QUIT_UNCHANGED, nullptr, false});
    EXPECT_EQ(broken.apply(pageA), pageA);
}

TEST_F(ShellMachineTest, ServerSignalsLeadToTheFinalPageEveryFrame) {
    struct Case {
        const char *answer;
        const char *key;
        const char *sub;
    } cases[] = {
        {"SHUTDOWN\nBack at noon", "serverShutdownMessage", "Back at noon"},
        {"PERMADEAD", "permadeadMessage", "(null)"},
    };
    for (const Case &c : cases) {
        LoopbackServer server;
        server.setResponse(std::string("HTTP/1.0 200 OK\r\n\r\n") + c.answer);
        mDir->writeSetting("email", "me@example.com");
        mDir->writeSetting("downloadCode", "ABCD");
        mDir->writeSetting("reflectorURL",
                           "http://127.0.0.1:" + std::to_string(server.port()) + "/r.php");
        start();
        // The saved account logs in at once.
        EXPECT_TRUE(loginPage->isRequestOpen());
        int frames = 0;
        while (currentGamePage != (GamePage *)finalMessagePage && frames < 2000) {
            drawFrame(true);
            usleep(1000);
            frames++;
        }
        ASSERT_EQ(currentGamePage, (GamePage *)finalMessagePage) << c.answer;
        EXPECT_STREQ(finalMessagePage->getMessageKey(), c.key);
        EXPECT_EQ(orNull(finalMessagePage->getSubMessage()), c.sub);

        // No page can be reached again.
        currentGamePage = loginPage;
        drawFrame(true);
        EXPECT_EQ(currentGamePage, (GamePage *)finalMessagePage);
        freeFrameDrawer();
        freeDrawString();
        resetWebRequestSerial();
    }
}

TEST_F(ShellMachineTest, PausingRoutesInputToTheNotepad) {
    start();
    ScriptedPage page("p");
    currentGamePage = &page;

    drawFrame(true);
    EXPECT_EQ(pageLog, (std::vector<std::string>{"p.step"}));

    // Paused: the page is made inactive once, is not stepped, and gets no
    // input; typed keys go to the notes.
    pageLog.clear();
    fakePlatform::paused = true;
    drawFrame(false);
    drawFrame(false);
    keyDown('h');
    keyDown('i');
    pointerDown(0, 0);
    EXPECT_EQ(pageLog, (std::vector<std::string>{"p.inactive"}));
    EXPECT_STREQ(getUserTypedMessage(), "hi");

    // While quitting is blocked, the page keeps stepping behind the panel.
    pageLog.clear();
    blockQuitting(true);
    drawFrame(false);
    EXPECT_EQ(pageLog, (std::vector<std::string>{"p.step"}));
    blockQuitting(false);

    // Enter resumes through the platform.
    keyDown(13);
    EXPECT_FALSE(fakePlatform::paused);
    pageLog.clear();
    drawFrame(true);
    EXPECT_EQ(pageLog, (std::vector<std::string>{"p.resume", "p.step"}));
    keyDown('x');
    pointerDown(1, 1);
    EXPECT_EQ(pageLog.back(), "p.down");
    EXPECT_EQ(pageLog[pageLog.size() - 2], "p.keyx");

    // "=" always asks for a screenshot, paused or not, and goes nowhere
    // else: neither the page (its text fields) nor the notes get it.
    pageLog.clear();
    keyDown('=');
    EXPECT_EQ(pageLog, std::vector<std::string>{});
    fakePlatform::paused = true;
    drawFrame(false);
    keyDown('a');
    keyDown('=');
    keyDown('b');
    EXPECT_STREQ(getUserTypedMessage(), "hiab");
    EXPECT_EQ(fakePlatform::screenShotPrefixes, (std::vector<std::string>{"screen", "screen"}));
    fakePlatform::paused = false;
    currentGamePage = loginPage;
}

TEST_F(ShellMachineTest, PointerMovesFeedTheEntropyBuffer) {
    start();
    std::vector<float> before(mouseDataBuffer, mouseDataBuffer + mouseDataBufferSize);
    int index = nextMouseDataIndex;
    // Along a line where x + y stays the same, nothing changes.
    pointerMove(1, 2);
    int afterFirst = nextMouseDataIndex;
    pointerMove(2, 1);
    pointerMove(0, 3);
    EXPECT_EQ(nextMouseDataIndex, afterFirst);
    EXPECT_FLOAT_EQ(mouseDataBuffer[index], 3);

    // Paused moves count too, and the buffer wraps after 20.
    fakePlatform::paused = true;
    for (int i = 0; i < 25; i++) {
        pointerMove((float)i, 100);
    }
    fakePlatform::paused = false;
    EXPECT_EQ(nextMouseDataIndex, (afterFirst + 25) % mouseDataBufferSize);
    EXPECT_FLOAT_EQ(mouseDataBuffer[(afterFirst + 24) % mouseDataBufferSize], 124);
    (void)before;
}

TEST_F(ShellMachineTest, DrawStringBeforeAndAfterStartUp) {
    initDrawString(640, 480);
    clearRecordedDraws();
    drawString("Loading\nplease", false);
    std::vector<DrawnText> texts = drawnTexts();
    ASSERT_EQ(texts.size(), 2u);
    // Before the game is up: centred, opaque, 0.75 apart from the centre.
    EXPECT_DOUBLE_EQ(texts[0].y, testFontLift);
    EXPECT_DOUBLE_EQ(texts[1].y, -0.75 + testFontLift);
    EXPECT_FLOAT_EQ(texts[0].color[3], 1);
    EXPECT_NEAR((texts[0].firstX + texts[0].lastX) / 2, 0, 0.3);

    initFrameDrawer(640, 480, 60, "", false);
    clearRecordedDraws();
    drawString("Left", false);
    texts = drawnTexts();
    ASSERT_EQ(texts.size(), 1u);
    // Top-left corner of the view, three quarters opaque.
    EXPECT_DOUBLE_EQ(texts[0].y, 7.5 - 0.4375 - 0.5 + testFontLift);
    EXPECT_LT(texts[0].firstX, -9.4);
    EXPECT_GT(texts[0].firstX, -9.9);
    EXPECT_FLOAT_EQ(texts[0].color[3], 0.75f);
}

TEST_F(ShellMachineTest, HashSaltComesFromTheConfiguration) {
    EXPECT_EQ(takeString(getHashSalt()), "");
    mDir->writeSetting("hashSalt", "abcdefghijkl");
    EXPECT_EQ(takeString(getHashSalt()), "abcdefghijkl");
}
