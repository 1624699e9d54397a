// The login page against a scripted server on loopback: every refusal and
// bad answer of each phase, the one-second hold, retries, the out-of-date
// lock, saved settings (the code owner-only), playback, paste and "@", key
// handling, and that the download code appears in no log line.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "loopbackServer.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/LoginPage.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "protocol/ticketHash.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"

namespace {

// Used twice: given to the client for signing and put into the expected hash. Both must use the
// same value.
const char *testSecret = "test-shared-secret";

// Answers by action; records the request lines.
class FakeGameServer {
  public:
    // Requests are answered outside the test's own calls, so mLock guards the recorded lines and
    // the answers against both sides.
    FakeGameServer() {
        mServer.setResponder([this](int, const std::string &inRequest) {
            // Keeps the first line of the request; with no line end in it, find returns npos and
            // the whole text is kept.
            std::string line = inRequest.substr(0, inRequest.find("\r\n"));
            std::lock_guard<std::mutex> hold(mLock);
            mLines.push_back(line);
            for (const auto &answer : mAnswers) {
                // The closing "&" makes the whole action name match, not just its start. It also
                // means that an action needs a parameter after it to be answered.
                if (line.find("action=" + answer.first + "&") != std::string::npos) {
                    return "HTTP/1.0 200 OK\r\n\r\n" + answer.second;
                }
            }
            // An action with no scripted answer is refused. The explicit std::string gives both
            // returns of the lambda the same type.
            return std::string("HTTP/1.0 200 OK\r\n\r\nDENIED");
        });
    }
    // Replaces an earlier answer to the same action, so a test can fail one try and let the next
    // succeed.
    void answer(const std::string &inAction, const std::string &inBody) {
        std::lock_guard<std::mutex> hold(mLock);
        mAnswers[inAction] = inBody;
    }
    std::string base() { return "http://127.0.0.1:" + std::to_string(mServer.port()); }
    // Hands out a copy made under the lock, so the caller can walk through it while requests keep
    // arriving.
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> hold(mLock);
        return mLines;
    }
    // Cuts the action out of the recorded lines, in order of arrival. 7 is the length of
    // "action=": "GET /server.php?action=check_user&email=..." gives "check_user".
    std::vector<std::string> actions() {
        std::vector<std::string> result;
        for (const std::string &line : lines()) {
            size_t at = line.find("action=");
            size_t end = line.find('&', at);
            result.push_back(line.substr(at + 7, end - at - 7));
        }
        return result;
    }

  private:
    LoopbackServer mServer;
    std::mutex mLock;
    std::map<std::string, std::string> mAnswers;
    std::vector<std::string> mLines;
};

std::string text(TextField *inField) { return inField->getText(); }

// Works out the expected ticket hash independently of the client's code, as HMAC-SHA1 in capital
// hex digits. The arguments stand in single quotes in a shell command, so they must not contain
// one. Without a working python3 the result is empty.
std::string pythonHmac(const std::string &inKey, const std::string &inData) {
    std::string command =
        "python3 -c \"import hmac,hashlib,sys; print(hmac.new(sys.argv[1].encode(), "
        "sys.argv[2].encode(), hashlib.sha1).hexdigest().upper())\" '" +
        inKey + "' '" + inData + "'";
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[128] = "";
    if (pipe != nullptr) {
        // fgets returns null if the command printed nothing; the buffer is then emptied, so the
        // caller sees an empty string.
        if (fgets(buffer, sizeof(buffer), pipe) == nullptr) buffer[0] = '\0';
        pclose(pipe);
    }
    // print ends its line with a newline, which would spoil the comparison with the request.
    std::string result = buffer;
    while (!result.empty() && (result.back() == '\n')) result.pop_back();
    return result;
}

// Puts the globals back to "nobody logged in". The strings are owned arrays, and setting them to
// null after freeing makes a second call harmless. An id or sequence number of -1 stands for none.
void freeLoginState() {
    delete[] serverURL;
    serverURL = nullptr;
    delete[] userEmail;
    userEmail = nullptr;
    delete[] downloadCode;
    downloadCode = nullptr;
    userID = -1;
    serverSequenceNumber = -1;
    playerIsAdmin = 0;
}

// Runs one login page against a server of its own. The login state lives in globals, so it is
// cleared before and after a test; otherwise an account left by one test would log in by itself in
// the next.
class LoginTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        freeLoginState();
        setSharedServerSecret(testSecret);
        gamePlayingBack = false;
        mServer.reset(new FakeGameServer());
        // Padded with blanks and line ends on purpose: the page has to trim the answer before it
        // can serve as the address.
        mServer->answer("reflect", "\n  " + mServer->base() + "/server.php \r\n\n");
        // In order: the version the server asks for, the user id, the sequence number, the admin
        // flag and the closing OK.
        mServer->answer("check_user", "30 5 10 1 OK");
        mServer->answer("check_hmac", "OK");
        delete[] reflectorURL;
        // Must come from stringDuplicate, as the string is released with delete[] here and in
        // TearDown.
        reflectorURL = stringDuplicate((mServer->base() + "/reflector.php").c_str());
    }
    // The page goes first, as it may still have a request open to the server.
    void TearDown() override {
        mPage.reset();
        mServer.reset();
        freeLoginState();
        delete[] reflectorURL;
        reflectorURL = nullptr;
        setSharedServerSecret(nullptr);
        ShellTest::TearDown();
    }

    // Replaces any earlier page. If userEmail and downloadCode are set, the activation starts a
    // login, so tests that type the account clear them beforehand.
    LoginPage *makePage() {
        mPage.reset(new LoginPage());
        mPage->base_makeActive(true);
        return mPage.get();
    }
    void type(const std::string &inText) {
        // The cast keeps bytes above 127 from turning into negative key codes.
        for (char c : inText) mPage->base_keyDown((unsigned char)c);
    }
    void clickLogin() {
        mPage->base_pointerDown(4, -4);
        mPage->base_pointerUp(4, -4);
    }
    // Sets the fields directly, without the key handling that typing would go through.
    void enterAccount(const std::string &inEmail, const std::string &inCode) {
        mPage->getEmailField()->setText(inEmail.c_str());
        mPage->getTicketField()->setText(inCode.c_str());
    }
    // Steps until no request is open (or the frame limit); returns frames.
    int settle(int inMaxFrames = 3000) {
        int frames = 0;
        // A request stays open from one phase to the next, so one call covers the whole login. The
        // sleep gives the server real time to answer; 3000 frames amount to at least 1.5 seconds.
        while (mPage->isRequestOpen() && frames < inMaxFrames) {
            mPage->base_step();
            usleep(500);
            frames++;
        }
        mPage->base_step();
        return frames;
    }
    // What a page ready for the player looks like, fresh or after a failed try: the fields take
    // input, the e-mail field has the focus and the button is back.
    void expectInputAccepted() {
        EXPECT_TRUE(mPage->getEmailField()->isActive());
        EXPECT_TRUE(mPage->getTicketField()->isActive());
        EXPECT_TRUE(mPage->getEmailField()->isFocused());
        EXPECT_TRUE(mPage->getLoginButton()->isVisible());
    }

    std::unique_ptr<FakeGameServer> mServer;
    std::unique_ptr<LoginPage> mPage;
};

}  // namespace

TEST(ServerURLCheck, OnlyPlainHttpScriptAddresses) {
    struct Case {
        const char *url;
        bool usable;
    } cases[] = {
        {"http://127.0.0.1:8137/server.php", true},
        {"http://example.com/game/server.php?x=1", true},
        {"http://example.com/server", false},
        {"https://example.com/server.php", false},
        {"ftp://example.com/server.php", false},
        {"see http://example.com/server.php", false},
        {"http://example.com/ser ver.php", false},
        {"http://example.com/server.php\x01", false},
        {"http://example.com/\tserver.php", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case &c : cases) {
        // A null char pointer must not be streamed, so the message prints the word instead.
        EXPECT_EQ(isUsableServerURL(c.url), c.usable) << (c.url ? c.url : "null");
    }
}

TEST_F(LoginTest, SuccessfulLoginSignsTheTicketAndSavesTheAccount) {
    makePage();
    expectInputAccepted();
    // Typed key by key, unlike in most tests here, so that Tab and the change to capitals are
    // covered too.
    type("me@example.com");
    type("\t");
    EXPECT_TRUE(mPage->getTicketField()->isFocused());
    type("abcd-efgh");
    clickLogin();
    // While the login runs, the button is hidden and the fields are locked, so a second login
    // can't be started on top of it.
    EXPECT_FALSE(mPage->getLoginButton()->isVisible());
    EXPECT_STREQ(mPage->getStatusKey(), "loginMessage");
    EXPECT_FALSE(mPage->getEmailField()->isActive());
    settle();

    ASSERT_TRUE(mPage->getLoginDone());
    // The three phases in their fixed order: find the server, look up the user, prove the code.
    EXPECT_EQ(mServer->actions(),
              (std::vector<std::string>{"reflect", "check_user", "check_hmac"}));
    std::vector<std::string> lines = mServer->lines();
    // The "@" travels as %40. The blank at the end of the expected text is the one before the HTTP
    // version, so nothing may follow the address.
    EXPECT_NE(lines[0].find("/reflector.php?action=reflect&email=me%40example.com "),
              std::string::npos);
    // The trimmed reflector answer is the server.
    EXPECT_NE(lines[1].find("GET /server.php?action=check_user&email=me%40example.com "),
              std::string::npos);
    // The key is the code in capitals without its hyphen. The signed text is the sequence number,
    // a 3 and the secret run together: "103test-shared-secret".
    std::string hmac = pythonHmac("ABCDEFGH", std::string("10") + "3" + testSecret);
    // 40 hex digits are a full SHA-1 value; this tells a failed python call apart from a wrong
    // hash.
    ASSERT_EQ(hmac.size(), 40u);
    EXPECT_NE(
        lines[2].find("action=check_hmac&user_id=5&sequence_number=10&ticket_hmac=" + hmac + " "),
        std::string::npos)
        << lines[2];

    EXPECT_EQ(userID, 5);
    // The server named 10 and the ticket used it up, so the next request has to carry 11.
    EXPECT_EQ(serverSequenceNumber, 11);
    EXPECT_EQ(playerIsAdmin, 1);
    EXPECT_STREQ(userEmail, "me@example.com");
    EXPECT_STREQ(downloadCode, "ABCD-EFGH");
    EXPECT_EQ(mDir->readSetting("email"), "me@example.com");
    // Mode 0600 lets only the owner read and write the file; the e-mail is kept as closely as the
    // code.
    EXPECT_EQ(mDir->settingMode("email"), 0600);
    EXPECT_EQ(mDir->readSetting("downloadCode"), "ABCD-EFGH");
    EXPECT_EQ(mDir->settingMode("downloadCode"), 0600);

    // Logged in: keys do nothing any more.
    type("\t");
    EXPECT_FALSE(mPage->getTicketField()->isFocused() && mPage->getEmailField()->isFocused());
}

TEST_F(LoginTest, EveryRefusalAndBadAnswer) {
    // A null answer means the good one. The number of requests shows where the login stopped: 1 at
    // the reflector, 2 at the user, 3 at the ticket. A malformed user answer keeps the server's
    // address for the next try, while a refusal drops it.
    struct Case {
        const char *name;
        const char *reflect;  // null: the good answer
        const char *checkUser;
        const char *checkHmac;
        const char *status;
        bool keepsServerURL;
        int requests;
    } cases[] = {
        {"reflector denies", "DENIED", nullptr, nullptr, "loginFailed", false, 1},
        {"reflector without .php", "http://127.0.0.1:1/server", nullptr, nullptr, "reflectorFailed",
         false, 1},
        {"reflector not http", "gopher://x/server.php", nullptr, nullptr, "reflectorFailed", false,
         1},
        {"user denied", nullptr, "DENIED", nullptr, "loginFailed", false, 2},
        {"five tokens without OK", nullptr, "30 5 10 0 NOPE", nullptr, "err_badServerResponse",
         true, 2},
        {"too few tokens", nullptr, "30 5 10", nullptr, "err_badServerResponse", true, 2},
        {"not numbers", nullptr, "OK OK OK OK OK", nullptr, "err_badServerResponse", true, 2},
        // The next ticket could not count up from these (signed overflow).
        {"sequence at the int limit", nullptr, "30 5 2147483647 0 OK", nullptr,
         "err_badServerResponse", true, 2},
        {"sequence beyond an int", nullptr, "30 5 99999999999 0 OK", nullptr,
         "err_badServerResponse", true, 2},
        {"negative sequence", nullptr, "30 5 -3 0 OK", nullptr, "err_badServerResponse", true, 2},
        {"ticket denied", nullptr, nullptr, "DENIED", "loginFailed", false, 3},
        {"denied before OK", nullptr, nullptr, "OK DENIED", "loginFailed", false, 3},
        {"OK only as part of a word", nullptr, nullptr, "NOT_OK", "loginFailed", false, 3},
        {"empty ticket answer", nullptr, nullptr, "", "loginFailed", false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server starts with no recorded lines, so the count belongs to this case alone. It
        // may listen on another port, which is why the reflector's address is built again below.
        mServer.reset(new FakeGameServer());
        mServer->answer("reflect", c.reflect ? c.reflect : mServer->base() + "/server.php");
        mServer->answer("check_user", c.checkUser ? c.checkUser : "30 5 10 0 OK");
        mServer->answer("check_hmac", c.checkHmac ? c.checkHmac : "OK");
        delete[] reflectorURL;
        reflectorURL = stringDuplicate((mServer->base() + "/reflector.php").c_str());
        // Has to come before makePage: a server address left over would skip the reflector, and a
        // left-over account would log in by itself.
        freeLoginState();
        makePage();
        enterAccount("me@example.com", "ABCD");
        clickLogin();
        settle();

        EXPECT_FALSE(mPage->getLoginDone());
        EXPECT_STREQ(mPage->getStatusKey(), c.status);
        EXPECT_TRUE(mPage->isStatusError());
        EXPECT_EQ((int)mServer->lines().size(), c.requests);
        EXPECT_EQ(serverURL != nullptr, c.keepsServerURL);
        // No user id is left behind, so a retry asks for it again.
        EXPECT_EQ(userID, -1);
        expectInputAccepted();
        // A code that was not accepted must not be saved; a setting that was never written reads
        // as empty.
        EXPECT_EQ(mDir->readSetting("downloadCode"), "");
    }
}

TEST_F(LoginTest, RetriesRepeatThePhaseThatFailed) {
    makePage();
    enterAccount("me@example.com", "ABCD");
    // All the numbers are there and only the last word is wrong. This counts as a bad answer, not
    // a refusal, so the server's address stays known.
    mServer->answer("check_user", "30 5 10 0 NOPE");
    clickLogin();
    settle();
    EXPECT_STREQ(mPage->getStatusKey(), "err_badServerResponse");

    // Same server, user phase again; then on to the ticket.
    mServer->answer("check_user", "30 5 10 0 OK");
    clickLogin();
    settle();
    EXPECT_TRUE(mPage->getLoginDone());
    // The reflector was asked once; the second try went straight back to the user phase.
    EXPECT_EQ(mServer->actions(),
              (std::vector<std::string>{"reflect", "check_user", "check_user", "check_hmac"}));

    // A denial in the user phase sends the next try back to the reflector.
    freeLoginState();
    makePage();
    mServer->answer("check_user", "DENIED");
    enterAccount("me@example.com", "ABCD");
    clickLogin();
    settle();
    mServer->answer("check_user", "30 6 10 0 OK");
    clickLogin();
    settle();
    std::vector<std::string> actions = mServer->actions();
    ASSERT_GE(actions.size(), 3u);
    // The first half of the test left its requests on the same server, so the end of the list is
    // compared: the refused user check and the three phases of the next try.
    EXPECT_EQ(std::vector<std::string>(actions.end() - 4, actions.end()),
              (std::vector<std::string>{"check_user", "reflect", "check_user", "check_hmac"}));
    EXPECT_TRUE(mPage->getLoginDone());
}

TEST_F(LoginTest, OutOfDateClientLocksThePage) {
    // 36 instead of the usual 30 is more than this client has to offer. The rest of the answer is
    // good, so the version alone must stop the login.
    mServer->answer("check_user", "36 5 10 0 OK");
    makePage();
    enterAccount("me@example.com", "ABCD");
    clickLogin();
    settle();
    EXPECT_STREQ(mPage->getStatusKey(), "outOfDateClient");
    EXPECT_TRUE(mPage->isStatusError());
    EXPECT_TRUE(mPage->isLoginBlocked());
    EXPECT_FALSE(mPage->getLoginButton()->isVisible());
    EXPECT_FALSE(mPage->getEmailField()->isActive());

    // Nothing brings it back: keys, activation, Enter.
    mPage->base_keyDown(13);
    // 13 is Enter, which would otherwise log in or move on, and 9 is Tab, which would switch
    // fields.
    mPage->base_keyDown(9);
    mPage->base_makeNotActive();
    mPage->base_makeActive(false);
    mPage->base_makeActive(true);
    for (int i = 0; i < 5; i++) mPage->base_step();
    EXPECT_FALSE(mPage->getEmailField()->isActive());
    EXPECT_FALSE(mPage->isRequestOpen());
    // The reflector and the user check, and nothing after them: no ticket was sent and no later
    // key started a try.
    EXPECT_EQ(mServer->lines().size(), 2u);
}

TEST_F(LoginTest, AnswersAreHeldForOneSecondOfFrames) {
    // The hold is counted in steps scaled by the frame rate factor: 60 at factor 1, 60 / 2 = 30 at
    // factor 2.
    struct Case {
        double factor;
        int holdFrames;
    } cases[] = {{1.0, 60}, {2.0, 30}};
    for (const Case &c : cases) {
        frameRateFactor = c.factor;
        mServer->answer("reflect", "DENIED");
        makePage();
        enterAccount("me@example.com", "ABCD");
        clickLogin();
        for (int frame = 1; frame <= c.holdFrames; frame++) {
            mPage->base_step();
            // 30 steps of 2 ms make at least 60 ms of real time, ample for an answer on loopback
            // to arrive while it is still being held.
            usleep(2000);
        }
        // The answer is in, but not acted on yet.
        ASSERT_EQ(mServer->lines().size(), 1u);
        EXPECT_STREQ(mPage->getStatusKey(), "loginMessage") << c.factor;
        EXPECT_TRUE(mPage->isRequestOpen());
        // One step past the hold, the 61st or the 31st, and the refusal takes effect.
        mPage->base_step();
        EXPECT_STREQ(mPage->getStatusKey(), "loginFailed") << c.factor;
        // The next round expects exactly one recorded line, so it needs a server that has seen no
        // requests.
        mServer.reset(new FakeGameServer());
        mServer->answer("reflect", "DENIED");
        delete[] reflectorURL;
        reflectorURL = stringDuplicate((mServer->base() + "/reflector.php").c_str());
    }
    // The factor is a global and must not carry over into other tests.
    frameRateFactor = 1.0;
}

TEST_F(LoginTest, RequestThatVanishesReportsAWebError) {
    makePage();
    enterAccount("me@example.com", "ABCD");
    clickLogin();
    // The queue loses the request: the handle answers -1.
    resetWebRequestSerial();
    settle();
    // A lost request gets a message of its own, as it says nothing about the account; the player
    // can simply try again.
    EXPECT_STREQ(mPage->getStatusKey(), "err_webRequest");
    EXPECT_TRUE(mPage->isStatusError());
    expectInputAccepted();
}

TEST_F(LoginTest, SavedAccountLogsInWithoutAKey) {
    // Set before the page is made, because the activation looks for a saved account. They are
    // duplicated since the clean-up releases them with delete[].
    userEmail = stringDuplicate("saved@example.com");
    downloadCode = stringDuplicate("WXYZ-2345");
    makePage();
    // The request is open right after the activation, before any step or key.
    EXPECT_TRUE(mPage->isRequestOpen());
    EXPECT_FALSE(mPage->getLoginButton()->isVisible());
    EXPECT_EQ(text(mPage->getEmailField()), "saved@example.com");
    EXPECT_EQ(text(mPage->getTicketField()), "WXYZ-2345");
    settle();
    EXPECT_TRUE(mPage->getLoginDone());
}

TEST_F(LoginTest, PlaybackLoginLeavesSettingsAlone) {
    gamePlayingBack = true;
    // An older value gives the test something that could be overwritten; an empty setting would
    // show less.
    mDir->writeSetting("email", "old@example.com");
    makePage();
    enterAccount("me@example.com", "ABCD");
    clickLogin();
    settle();
    EXPECT_TRUE(mPage->getLoginDone());
    EXPECT_EQ(mDir->readSetting("email"), "old@example.com");
    // A mode of -1 means that there is no such file: the code was not written at all.
    EXPECT_EQ(mDir->settingMode("downloadCode"), -1);
    gamePlayingBack = false;
}

TEST_F(LoginTest, PasteAtSignAndFieldSwitching) {
    makePage();
    // Which of the two helper buttons shows is decided in the page's step, so a step has to follow
    // a change of focus before they are checked.
    mPage->base_step();
    // "@" only with the e-mail field focused, paste only with the code's.
    EXPECT_TRUE(mPage->getAtSignButton()->isVisible());
    EXPECT_FALSE(mPage->getPasteButton()->isVisible());

    type("me");
    mPage->base_pointerDown(6, 1);
    mPage->base_pointerUp(6, 1);
    type("x.org");
    EXPECT_EQ(text(mPage->getEmailField()), "me@x.org");
    EXPECT_TRUE(mPage->getEmailField()->isFocused());

    // Enter in the e-mail field goes to the code; up and down switch back
    // and forth.
    // A recording gets placeholders only while the code is being typed.
    EXPECT_FALSE(fakePlatform::recordedKeysMasked);
    type("\r");
    EXPECT_TRUE(mPage->getTicketField()->isFocused());
    EXPECT_TRUE(fakePlatform::recordedKeysMasked);
    // Special key 101 is up and leads to the e-mail field, 103 is down and leads to the code.
    mPage->base_specialKeyDown(101);
    EXPECT_TRUE(mPage->getEmailField()->isFocused());
    EXPECT_FALSE(fakePlatform::recordedKeysMasked);
    mPage->base_specialKeyDown(103);
    EXPECT_TRUE(mPage->getTicketField()->isFocused());
    EXPECT_TRUE(fakePlatform::recordedKeysMasked);
    mPage->base_step();
    EXPECT_TRUE(mPage->getPasteButton()->isVisible());
    EXPECT_FALSE(mPage->getAtSignButton()->isVisible());

    // Pasting keeps only what a code may hold, in capitals.
    fakePlatform::clipboardText = " ab-cd 01io-xyz\n";
    mPage->base_pointerDown(6, -1);
    mPage->base_pointerUp(6, -1);
    EXPECT_EQ(text(mPage->getTicketField()), "AB-CD-XYZ");
    // Ctrl-V through the text path, and the command key with v.
    fakePlatform::clipboardText = "2222";
    // Ctrl-V arrives as character 22. A paste replaces the field's text: the result is "2222", not
    // an addition to the code before it.
    mPage->base_keyDown(22);
    EXPECT_EQ(text(mPage->getTicketField()), "2222");
    // With the command key down, v must paste and not be typed into the code.
    fakePlatform::commandKeyDown = true;
    fakePlatform::clipboardText = "3333";
    mPage->base_keyDown('v');
    fakePlatform::commandKeyDown = false;
    EXPECT_EQ(text(mPage->getTicketField()), "3333");

    // The page shows the code as stars only.
    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    bool starsDrawn = false;
    // No drawn text may contain the code, and the stars must be there as well; a page that drew
    // nothing would pass the first check alone.
    for (const DrawnText &t : drawnTexts()) {
        EXPECT_EQ(t.text.find("3333"), std::string::npos) << t.text;
        if (t.text.find("****") != std::string::npos) starsDrawn = true;
    }
    EXPECT_TRUE(starsDrawn);

    // No clipboard, no paste button.
    fakePlatform::clipboardSupported = false;
    mPage->base_step();
    EXPECT_FALSE(mPage->getPasteButton()->isVisible());

    // Enter in the code field logs in; while the request is open, keys do
    // nothing.
    type("\n");
    // A line feed counts as Enter, just as the carriage return did in the e-mail field.
    EXPECT_TRUE(mPage->isRequestOpen());
    type("\t");
    mPage->base_specialKeyDown(101);
    // A running login takes the focus from both fields, and neither Tab nor the up key gives it
    // back.
    EXPECT_FALSE(mPage->getEmailField()->isFocused());
    EXPECT_FALSE(mPage->getTicketField()->isFocused());
    settle();
    EXPECT_TRUE(mPage->getLoginDone());

    // Deactivation unfocuses.
    freeLoginState();
    // The login above left its account in the globals. Without clearing them first, the new page
    // would log in at once and its e-mail field would not have the focus.
    makePage();
    EXPECT_TRUE(mPage->getEmailField()->isFocused());
    mPage->base_makeNotActive();
    EXPECT_FALSE(mPage->getEmailField()->isFocused());
}

TEST_F(LoginTest, DownloadCodeIsNeverLogged) {
    makePage();
    enterAccount("me@example.com", "QRST-UVWX-YZ23");
    testing::internal::CaptureStdout();
    // The first try fails in the user phase and the second goes through to the ticket, so the
    // captured output covers both ways.
    mServer->answer("check_user", "30 5 10 0 NOPE");
    clickLogin();
    settle();
    mServer->answer("check_user", "30 5 10 0 OK");
    clickLogin();
    settle();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(mPage->getLoginDone());
    // Proves that the answers were logged at all; without it, the two checks below could pass on
    // empty output.
    EXPECT_NE(output.find("Server response"), std::string::npos);
    // Finds the code with or without its hyphens, as both forms begin with QRST.
    EXPECT_EQ(output.find("QRST"), std::string::npos);
    // The tail as it reads once the hyphens are gone, in case just a part of the code was printed.
    EXPECT_EQ(output.find("UVWXYZ23"), std::string::npos);
}
