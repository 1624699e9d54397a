// The component tree: routing of steps, draws and input, the mouse hog,
// ignored events, tool tips, the waiting icon, the shutdown freeze, the
// status line and the message and name helpers.
#include <math.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "elements/formatText.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "shell/FinalMessagePage.h"
#include "shell/GamePage.h"
#include "shell/message.h"
#include "shell/shellState.h"
#include "shellTestSupport.h"

namespace {

// Shared by all probes and pages, so one vector shows the order of calls across the whole tree,
// not just within one component.
std::vector<std::string> eventLog;

// %g drops trailing zeros, so a position of 7.0 and 6.0 logs as "a1.down(7,6)". The expected
// strings in the tests rely on that form.
std::string fmt(const char *inName, const char *inEvent, double inX, double inY) {
    char buffer[128];
    snprintf(buffer, sizeof(buffer), "%s.%s(%g,%g)", inName, inEvent, inX, inY);
    return buffer;
}

// Logs every hook it receives, with local coordinates.
class Probe : public PageComponent {
  public:
    // inActive is the fixed answer of isActive(), which decides whether the routing offers this
    // probe steps and input.
    Probe(const char *inName, double inX, double inY, bool inActive = true)
        : PageComponent(inX, inY), mName(inName), mActive(inActive) {}
    char isActive() override { return mActive; }
    void step() override { eventLog.push_back(mName + ".step"); }
    // draw() gets no coordinates, so the probe logs the view centre at that moment. The view moves
    // opposite to the component: an offset of (1,1) shows as (-1,-1).
    void draw() override {
        doublePair c = getViewCenterPosition();
        eventLog.push_back(fmt(mName.c_str(), "draw", c.x, c.y));
    }
    void pointerMove(float x, float y) override {
        eventLog.push_back(fmt(mName.c_str(), "move", x, y));
    }
    void pointerDown(float x, float y) override {
        eventLog.push_back(fmt(mName.c_str(), "down", x, y));
    }
    void pointerDrag(float x, float y) override {
        eventLog.push_back(fmt(mName.c_str(), "drag", x, y));
    }
    void pointerUp(float x, float y) override {
        eventLog.push_back(fmt(mName.c_str(), "up", x, y));
    }
    // The character itself is appended, so 'k' logs as "a.keyk". Special keys below are logged as
    // decimal numbers instead.
    void keyDown(unsigned char k) override { eventLog.push_back(mName + ".key" + (char)k); }
    void keyUp(unsigned char k) override { eventLog.push_back(mName + ".keyUp" + (char)k); }
    void specialKeyDown(int k) override {
        eventLog.push_back(mName + ".special" + std::to_string(k));
    }
    void specialKeyUp(int k) override {
        eventLog.push_back(mName + ".specialUp" + std::to_string(k));
    }
    void clearState() override { eventLog.push_back(mName + ".clear"); }

    std::string mName;
    bool mActive;
};

// Logs the page-level hooks next to those of its child probes. The two flags are the page's
// answers about the waiting icon, and tests flip them between frames.
class TestPage : public GamePage {
  public:
    void draw(doublePair, double) override { eventLog.push_back("page.draw"); }
    void makeActive(char inFresh) override {
        // Fresh and resumed activation get different entries, because a fresh one also clears the
        // children.
        eventLog.push_back(inFresh ? "page.fresh" : "page.resume");
    }
    void makeNotActive() override { eventLog.push_back("page.inactive"); }
    void step() override { eventLog.push_back("page.step"); }
    char canShowWaitingIcon() override { return mCanShowIcon; }
    char makeWaitingIconSmall() override { return mSmallIcon; }
    bool mCanShowIcon = true;
    bool mSmallIcon = false;
};

// Matches whole entries, for checks where the rest of the log does not matter.
bool contains(const std::vector<std::string> &inLog, const std::string &inEntry) {
    for (const std::string &e : inLog) {
        if (e == inEntry) return true;
    }
    return false;
}

class FrameworkTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The log outlives a single test, so entries left by an earlier one, or made during the
        // base set-up, must go.
        eventLog.clear();
    }
};

}  // namespace

// Offsets add up along the tree: a sits at (1,1) + (2,0) = (3,1), and a1 at (3,1) + (0,3) = (3,4).
// The expected coordinates below follow from these sums.
TEST_F(FrameworkTest, RoutingVisitsVisibleActiveChildrenFirstInLocalCoordinates) {
    Probe root("root", 1, 1);
    Probe a("a", 2, 0);
    Probe a1("a1", 0, 3);
    Probe hidden("hidden", 0, 0);
    Probe inactive("inactive", 5, 5, false);
    root.addComponent(&a);
    a.addComponent(&a1);
    root.addComponent(&hidden);
    root.addComponent(&inactive);
    hidden.setVisible(false);

    // Neither the hidden nor the inactive child steps, and the deepest component goes first.
    root.base_step();
    EXPECT_EQ(eventLog, (std::vector<std::string>{"a1.step", "a.step", "root.step"}));

    eventLog.clear();
    // Starting from a view at the origin lets the logged centres be read directly as negated
    // offsets.
    setViewCenterPosition(0, 0);
    root.base_draw({0, 0}, 20);
    // Each node draws with the view moved by its own offset; inactive
    // children are drawn, hidden ones are not; a parent draws last.
    EXPECT_EQ(eventLog, (std::vector<std::string>{"a1.draw(-3,-4)", "a.draw(-3,-1)",
                                                  "inactive.draw(-6,-6)", "root.draw(-1,-1)"}));
    // The view must be back where it started, or the next thing drawn would inherit the offset of
    // a component.
    EXPECT_EQ(getViewCenterPosition().x, 0);
    EXPECT_EQ(getViewCenterPosition().y, 0);

    eventLog.clear();
    // A press at (10,10) reaches a1 as (10-3, 10-4) = (7,6), a as (7,9) and root as (9,9).
    root.base_pointerDown(10, 10);
    root.base_pointerMove(4, 4);
    EXPECT_EQ(eventLog,
              (std::vector<std::string>{"a1.down(7,6)", "a.down(7,9)", "root.down(9,9)",
                                        "a1.move(1,0)", "a.move(1,3)", "root.move(3,3)"}));

    eventLog.clear();
    // Keys carry no position, so nothing is translated, but the order is the same as for the
    // pointer.
    root.base_keyDown('k');
    root.base_specialKeyUp(101);
    EXPECT_EQ(eventLog,
              (std::vector<std::string>{"a1.keyk", "a.keyk", "root.keyk", "a1.specialUp101",
                                        "a.specialUp101", "root.specialUp101"}));
}

// b takes the hog, so its sibling a gets no pointer events while it lasts. The parent is still
// called after the hog, as it is after ordinary children.
TEST_F(FrameworkTest, HogTakesPointerEventsButParentStillSeesThem) {
    Probe root("root", 0, 0);
    Probe a("a", 0, 0);
    Probe b("b", 0, 0);
    root.addComponent(&a);
    root.addComponent(&b);
    b.setHogMouseEvents(true);

    root.base_pointerDown(1, 1);
    root.base_pointerUp(1, 1);
    // The hog concerns the pointer alone: a key press still visits a as well as b.
    root.base_keyDown('x');
    EXPECT_EQ(eventLog,
              (std::vector<std::string>{"b.down(1,1)", "root.down(1,1)", "b.up(1,1)",
                                        "root.up(1,1)", "a.keyx", "b.keyx", "root.keyx"}));

    // A hidden hog gets nothing, and nobody else does either.
    eventLog.clear();
    b.setVisible(false);
    root.base_pointerMove(2, 2);
    EXPECT_EQ(eventLog, (std::vector<std::string>{"root.move(2,2)"}));

    // Clearing the state releases the hog.
    b.setVisible(true);
    root.base_clearState();
    // Clearing the state logs entries of its own, which would otherwise mix with the move checked
    // next.
    eventLog.clear();
    root.base_pointerMove(2, 2);
    EXPECT_EQ(eventLog, (std::vector<std::string>{"a.move(2,2)", "b.move(2,2)", "root.move(2,2)"}));

    // Giving the hog up must fully undo taking it, so the move reaches a again.
    b.setHogMouseEvents(true);
    b.setHogMouseEvents(false);
    eventLog.clear();
    root.base_pointerMove(2, 2);
    EXPECT_TRUE(contains(eventLog, "a.move(2,2)"));
}

// Presses, moves, drags and key downs skip an ignoring component, but releases get through. That
// way a press begun before it started ignoring can still end.
TEST_F(FrameworkTest, IgnoringComponentsStillReceiveReleases) {
    Probe root("root", 0, 0);
    Probe child("child", 0, 0);
    root.addComponent(&child);
    child.setIgnoreEvents(true);

    root.base_pointerMove(1, 0);
    root.base_pointerDown(1, 0);
    root.base_pointerDrag(1, 0);
    root.base_keyDown('q');
    root.base_specialKeyDown(100);
    // The parent is not affected by its child ignoring events and sees all five.
    EXPECT_EQ(eventLog,
              (std::vector<std::string>{"root.move(1,0)", "root.down(1,0)", "root.drag(1,0)",
                                        "root.keyq", "root.special100"}));
    eventLog.clear();
    root.base_pointerUp(1, 0);
    root.base_keyUp('q');
    root.base_specialKeyUp(100);
    EXPECT_EQ(eventLog,
              (std::vector<std::string>{"child.up(1,0)", "root.up(1,0)", "child.keyUpq",
                                        "root.keyUpq", "child.specialUp100", "root.specialUp100"}));
}

// A tip set on the widget passes through the panel to the page, which owns the text and the fade.
// Replacing a tip and clearing it behave differently: just the cleared one is kept as the last tip
// and faded.
TEST_F(FrameworkTest, ToolTipsTravelUpAndFade) {
    TestPage page;
    Probe panel("panel", 3, 3);
    Probe widget("widget", 1, 1);
    page.addComponent(&panel);
    panel.addComponent(&widget);

    widget.setToolTip("first");
    ASSERT_NE(page.getToolTip(), nullptr);
    EXPECT_STREQ(page.getToolTip(), "first");

    // A tip replaced by another disappears at once.
    widget.setToolTip("second");
    EXPECT_STREQ(page.getToolTip(), "second");
    // No last tip means there is nothing to fade, so the old and the new text are never drawn over
    // each other.
    EXPECT_EQ(page.getLastToolTip(), nullptr);

    // Clearing someone else's text leaves the tip.
    widget.clearToolTip("first");
    EXPECT_STREQ(page.getToolTip(), "second");

    clearRecordedDraws();
    page.base_draw({0, 0}, 20);
    const DrawnText *tip = findText(drawnTexts(), "second");
    ASSERT_NE(tip, nullptr);
    // Tips are drawn at y = -7 by default. testFontLift is added wherever these tests compare the
    // height of drawn text.
    EXPECT_DOUBLE_EQ(tip->y, -7 + testFontLift);
    EXPECT_FLOAT_EQ(tip->color[3], 1);

    // A cleared tip fades out over 40 frames at 60 frames per second.
    widget.clearToolTip("second");
    // The current tip is gone at once; what is still drawn during the fade is the last tip.
    EXPECT_EQ(page.getToolTip(), nullptr);
    stepFrames(&page, 20);
    clearRecordedDraws();
    page.base_draw({0, 0}, 20);
    tip = findText(drawnTexts(), "second");
    ASSERT_NE(tip, nullptr);
    // Each frame takes 1/40 off the fade, so 20 frames leave 1 - 20 x 0.025 = 0.5. The tolerance
    // covers the rounding of repeated subtraction.
    EXPECT_NEAR(tip->color[3], 0.5, 1e-6);
    stepFrames(&page, 20);
    EXPECT_NEAR(page.getLastTipFade(), 0, 1e-9);
    clearRecordedDraws();
    page.base_draw({0, 0}, 20);
    EXPECT_EQ(findText(drawnTexts(), "second"), nullptr);

    // At the top of the screen when asked; at 30 frames per second the fade
    // takes 20 frames.
    page.setTipPosition(true);
    widget.setToolTip("third");
    clearRecordedDraws();
    page.base_draw({0, 0}, 20);
    tip = findText(drawnTexts(), "third");
    ASSERT_NE(tip, nullptr);
    EXPECT_DOUBLE_EQ(tip->y, 7 + testFontLift);
    // Null clears the tip whatever its text is, and starts the same fade.
    widget.setToolTip(nullptr);
    // A factor of 2 makes each frame count double: the step is 0.05, so 19 frames leave about 0.05
    // and the 20th reaches zero.
    frameRateFactor = 2.0;
    stepFrames(&page, 19);
    EXPECT_GT(page.getLastTipFade(), 0);
    stepFrames(&page, 1);
    EXPECT_NEAR(page.getLastTipFade(), 0, 1e-9);
}

// Compares resuming a page, which leaves children and tip alone, with a fresh activation, which
// clears both before the page's own hook runs.
TEST_F(FrameworkTest, FreshActivationClearsChildrenAndTip) {
    TestPage page;
    Probe child("child", 0, 0);
    Probe grandchild("grandchild", 0, 0);
    Probe hog("hog", 0, 0);
    page.addComponent(&child);
    child.addComponent(&grandchild);
    child.addComponent(&hog);
    // The hog is set up so that clearing has something to release; the move at the end shows
    // whether it did.
    hog.setHogMouseEvents(true);
    // Hiding the child proves that clearing ignores visibility, unlike the routing of steps and
    // input.
    child.setVisible(false);
    child.setToolTip("tip");

    page.base_makeActive(false);
    EXPECT_EQ(eventLog, (std::vector<std::string>{"page.resume"}));
    EXPECT_STREQ(page.getToolTip(), "tip");

    eventLog.clear();
    page.base_makeActive(true);
    // Hidden children are cleared too, depth first.
    EXPECT_EQ(eventLog, (std::vector<std::string>{"grandchild.clear", "hog.clear", "child.clear",
                                                  "page.fresh"}));
    EXPECT_EQ(page.getToolTip(), nullptr);

    child.setVisible(true);
    eventLog.clear();
    page.base_pointerMove(0, 0);
    // If the hog had survived, grandchild would get no move, being its sibling.
    EXPECT_TRUE(contains(eventLog, "grandchild.move(0,0)"));

    eventLog.clear();
    page.base_makeNotActive();
    EXPECT_EQ(eventLog.back(), "page.inactive");
}

// The fade and the sprite indices are read through static functions, so they belong to GamePage
// and not to one page. Each section therefore brings the icon back to rest before the next one
// starts.
TEST_F(FrameworkTest, WaitingIconSwingsThroughThreeSprites) {
    writeTestPicture("loading.tga", 32, 32);
    writeTestPicture("loading2.tga", 32, 32);
    writeTestPicture("loading3.tga", 32, 32);
    TestPage page;
    page.setWaiting(true);

    // Fades in at 0.05 per frame.
    stepFrames(&page, 10);
    EXPECT_NEAR(GamePage::getWaitingFade(), 0.5, 1e-9);

    std::vector<int> sequence = {GamePage::getCurrentWaitingSprite()};
    std::vector<int> switchFrames;
    // Runs for 41 x 6 = 246 frames, up to frame 256. That is room for six cross-fades of 40 frames
    // with one spare frame each, and so for six changes of sprite.
    for (int frame = 11; frame <= 10 + 41 * 6; frame++) {
        page.base_step();
        if (GamePage::getCurrentWaitingSprite() != sequence.back()) {
            sequence.push_back(GamePage::getCurrentWaitingSprite());
            switchFrames.push_back(frame);
        }
    }
    // The swing turns round at both ends instead of wrapping, so 2 is followed by 1 and not by 0.
    EXPECT_EQ(sequence, (std::vector<int>{0, 1, 2, 1, 0, 1, 2}));
    // 0.025 per frame: a cross-fade of 40 frames at 60 frames per second.
    ASSERT_GE(switchFrames.size(), 2u);
    EXPECT_EQ(switchFrames[1] - switchFrames[0], 40);
    // The last change was from 1 to 2, which makes 1 the sprite still fading out.
    EXPECT_EQ(GamePage::getLastWaitingSprite(), 1);

    // Drawn top right at 1/16, the current sprite at fade x icon fade and
    // the previous one at icon fade x (1 - fade).
    clearRecordedDraws();
    page.base_draw({0, 0}, 20);
    std::vector<RecordedDraw> icons;
    for (const RecordedDraw &d : recordedDraws) {
        // Letters are sprites too, but have a glyph index; a negative one marks a picture, which
        // here leaves the two icon sprites.
        if (d.kind == RecordedDraw::sprite && d.spriteInfo->glyph < 0) icons.push_back(d);
    }
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_DOUBLE_EQ(icons[0].center.x, 9.25);
    EXPECT_DOUBLE_EQ(icons[0].center.y, 7.0);
    EXPECT_DOUBLE_EQ(icons[0].zoom, 1.0 / 16);
    // With the icon fully faded in, the two strengths are fade and 1 - fade, so they add up to 1
    // at any point of the cross-fade.
    EXPECT_NEAR(icons[0].color[3] + icons[1].color[3], 1.0, 1e-5);
    EXPECT_FLOAT_EQ(icons[0].color[1], 1);  // white without a request

    // Waiting off: fades out, then the swing starts over.
    page.setWaiting(false);
    // Fading out takes the same 20 frames as fading in, 20 x 0.05 = 1, and has to end at exactly 0
    // and not below it.
    stepFrames(&page, 20);
    EXPECT_EQ(GamePage::getWaitingFade(), 0);
    EXPECT_EQ(GamePage::getCurrentWaitingSprite(), 0);
    // -1 stands for no previous sprite, so the next wait starts without a cross-fade partner.
    EXPECT_EQ(GamePage::getLastWaitingSprite(), -1);

    // At 30 frames per second the cross-fade takes 20 frames.
    frameRateFactor = 2.0;
    page.setWaiting(true);
    std::vector<int> halfRateSwitches;
    int last = GamePage::getCurrentWaitingSprite();
    for (int frame = 0; frame < 100; frame++) {
        page.base_step();
        if (GamePage::getCurrentWaitingSprite() != last) {
            last = GamePage::getCurrentWaitingSprite();
            halfRateSwitches.push_back(frame);
        }
    }
    ASSERT_GE(halfRateSwitches.size(), 3u);
    // The gap is taken from the second change on, so it spans one full cross-fade and does not
    // depend on how the first sprite started. The step is 0.025 x 2 = 0.05 per frame, hence 20
    // frames.
    EXPECT_EQ(halfRateSwitches[2] - halfRateSwitches[1], 20);
    page.setWaiting(false);
    stepFrames(&page, 20);
    frameRateFactor = 1.0;

    // A page that shows no icon keeps it off.
    page.mCanShowIcon = false;
    // The page is waiting here, but its canShowWaitingIcon() answer outranks that.
    page.setWaiting(true);
    stepFrames(&page, 5);
    EXPECT_EQ(GamePage::getWaitingFade(), 0);

    // Warning-only waiting shows nothing while no request is slow.
    page.mCanShowIcon = true;
    // The second argument asks for the icon just when there is something to warn about.
    page.setWaiting(true, true);
    stepFrames(&page, 5);
    EXPECT_EQ(GamePage::getWaitingFade(), 0);
}

namespace {

// A loopback port that accepts connections into its backlog and never
// answers, so a request on it hangs until restarted.
class SilentPort {
  public:
    SilentPort() {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so parallel test runs do not collide.
        // getsockname() below reads back which one it was.
        address.sin_port = 0;
        bind(mSocket, (sockaddr *)&address, sizeof(address));
        // There is no accept() call: the system completes the connection from the backlog, so the
        // client can connect and send but gets no reply.
        listen(mSocket, 16);
        socklen_t length = sizeof(address);
        getsockname(mSocket, (sockaddr *)&address, &length);
        mPort = ntohs(address.sin_port);
    }
    ~SilentPort() { close(mSocket); }
    std::string url() { return "http://127.0.0.1:" + std::to_string(mPort) + "/server.php"; }

  private:
    int mSocket;
    int mPort;
};

}  // namespace

// Walks one hanging request through its stages by moving the fake clock against a retry time of 10
// seconds: normal at 0, slow at 5, restarted at 11. The port must outlive the request, since the
// restart connects to it again.
TEST_F(FrameworkTest, SlowAndRestartedRequestsColourTheIconAndExplainThemselves) {
    writeTestPicture("loading.tga", 32, 32);
    writeTestPicture("responseWarning.tga", 16, 16);
    // Holds a stray percent sign and a %s on purpose, to show that the text is not handed to a
    // printf-style call.
    fakePlatform::translations["responseWarning"] = "Retried %d times, 100% %s";
    webRetrySeconds = 10;
    SilentPort port;
    TestPage page;
    Probe button("button", 0, 0);
    page.addComponent(&button);

    int handle = startWebRequestSerial("GET", port.url().c_str(), nullptr);
    EXPECT_EQ(stepWebRequestSerial(handle), 0);
    // The colour and the warning depend on the request that is currently active, so the test first
    // makes sure it is this one.
    ASSERT_EQ(currentActiveSerialWebRequest, handle);
    page.setWaiting(true, true);
    stepFrames(&page, 3);
    EXPECT_EQ(GamePage::getWaitingFade(), 0);  // not slow yet

    // Draws one frame and copies the colour of the icon, found as an unnamed picture at y = 7. The
    // warning normally sits at 6.5 and is thus passed over. Returns false when no icon was drawn;
    // outColor needs room for four floats.
    auto iconColor = [&](float *outColor) {
        clearRecordedDraws();
        page.base_draw({0, 0}, 20);
        for (const RecordedDraw &d : recordedDraws) {
            if (d.kind == RecordedDraw::sprite && d.spriteInfo->name.empty() &&
                d.spriteInfo->glyph < 0 && d.center.y == 7.0) {
                memcpy(outColor, d.color, sizeof(d.color));
                return true;
            }
        }
        return false;
    };

    // Half the retry time: slow, orange.
    fakePlatform::clockSeconds += 5;
    EXPECT_EQ(stepWebRequestSerial(handle), 0);
    // The icon was off until now, so 20 steps of 0.05 bring it to full strength.
    stepFrames(&page, 20);
    EXPECT_NEAR(GamePage::getWaitingFade(), 1, 1e-9);
    float color[4];
    ASSERT_TRUE(iconColor(color));
    EXPECT_FLOAT_EQ(color[0], 1);
    EXPECT_NEAR(color[1], 0.4666, 1e-4);
    EXPECT_FLOAT_EQ(color[2], 0);
    // A slow request changes the colour alone; the warning sprite waits for a restart.
    EXPECT_FALSE(GamePage::isResponseWarningShowing());

    // Restarted: red, and the warning sprite below the icon.
    fakePlatform::clockSeconds += 6;
    EXPECT_EQ(stepWebRequestSerial(handle), 0);
    ASSERT_EQ(getWebRequestRetryStatus(handle), 2);
    // No page step is needed in between: the colour follows the state of the request at the time
    // of drawing.
    ASSERT_TRUE(iconColor(color));
    EXPECT_FLOAT_EQ(color[0], 1);
    EXPECT_FLOAT_EQ(color[1], 0);
    ASSERT_TRUE(GamePage::isResponseWarningShowing());
    EXPECT_DOUBLE_EQ(GamePage::getResponseWarningPosition().x, 9.25);
    EXPECT_DOUBLE_EQ(GamePage::getResponseWarningPosition().y, 6.5);

    // Hovering the warning explains it; the language text is not a format:
    // only the count is filled in.
    page.base_pointerMove(9.3f, 6.6f);
    ASSERT_NE(page.getToolTip(), nullptr);
    // One restart gives a count of 1. The later "100% %s" comes out unchanged; as a format it
    // would read arguments that do not exist.
    EXPECT_STREQ(page.getToolTip(), "Retried 1 times, 100% %s");

    // Moving away takes the explanation away, but a widget's own tip that
    // appears later stays.
    page.base_pointerMove(0, 0);
    EXPECT_EQ(page.getToolTip(), nullptr);
    button.setToolTip("button tip");
    // This move is also outside the warning. It must withdraw the explanation alone and never a
    // tip that another component has set.
    page.base_pointerMove(1, 1);
    EXPECT_STREQ(page.getToolTip(), "button tip");

    // Ending the wait clears a showing explanation.
    page.base_pointerMove(9.3f, 6.6f);
    // The pointer is still over the warning, so no move would come to remove the tip; ending the
    // wait has to do it.
    page.setWaiting(false);
    EXPECT_EQ(page.getToolTip(), nullptr);

    // A small icon keeps the warning at the icon itself.
    page.setWaiting(true);
    page.mSmallIcon = true;
    ASSERT_TRUE(iconColor(color));
    EXPECT_DOUBLE_EQ(GamePage::getResponseWarningPosition().y, 7.0);

    // The server never answers, so the request cannot finish by itself and has to be cleared
    // explicitly.
    clearWebRequestSerial(handle);
}

// While the warning shows, steps, keys, presses and the page's own drawing are held back. Space
// dismisses it, after which everything runs as before.
TEST_F(FrameworkTest, ShutdownPendingWarningFreezesUntilSpace) {
    fakePlatform::translations["shutdownPendingWarning"] = "GoingDown";
    TestPage page;
    Probe child("child", 0, 0);
    page.addComponent(&child);
    // The status gives the page something else to draw, so a single text on screen proves that the
    // warning replaces the normal content.
    page.setStatus("statusKey", false);

    page.showShutdownPendingWarning();
    eventLog.clear();
    page.base_step();
    page.base_keyDown('x');
    page.base_pointerDown(0, 0);
    page.base_pointerUp(0, 0);
    // The release gets through, as it does for ignoring components, so a button held when the
    // warning appeared is not left pressed.
    EXPECT_EQ(eventLog, (std::vector<std::string>{"child.up(0,0)"}));

    clearRecordedDraws();
    page.base_draw({0, 0}, 20);
    std::vector<DrawnText> texts = drawnTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "GoingDown");
    EXPECT_EQ(texts[0].y, testFontLift);
    EXPECT_FALSE(contains(eventLog, "page.draw"));

    // The warning is shared by every page.
    TestPage other;
    eventLog.clear();
    other.base_step();
    EXPECT_TRUE(eventLog.empty());

    page.base_keyDown(' ');
    EXPECT_FALSE(GamePage::isShutdownPendingWarningShowing());
    // Drops whatever the dismissing key press may have logged, so that the check covers normal
    // routing alone.
    eventLog.clear();
    page.base_step();
    page.base_keyDown('y');
    EXPECT_EQ(eventLog, (std::vector<std::string>{"child.step", "page.step", "child.keyy"}));
}

// The status can come from a translation key or from a literal text, and the two are stored
// separately. The flag beside each chooses red for an error.
TEST_F(FrameworkTest, StatusLineKeyAndLiteral) {
    fakePlatform::translations["badThing"] = "Bad";
    TestPage page;
    EXPECT_FALSE(page.isStatusShowing());

    page.setStatus("badThing", true);
    EXPECT_TRUE(page.isStatusShowing());
    clearRecordedDraws();
    page.base_draw({0, 0}, 20);
    const DrawnText *status = findText(drawnTexts(), "Bad");
    ASSERT_NE(status, nullptr);
    EXPECT_DOUBLE_EQ(status->y, -5 + testFontLift);
    EXPECT_FLOAT_EQ(status->color[0], 1);
    // Red shows as a green component of 0 next to a red one of 1.
    EXPECT_FLOAT_EQ(status->color[1], 0);

    // A literal takes precedence; clearing the literal keeps an older key.
    page.setStatusDirect("Literal", false);
    clearRecordedDraws();
    page.base_draw({0, 0}, 20);
    ASSERT_NE(findText(drawnTexts(), "Literal"), nullptr);
    EXPECT_EQ(findText(drawnTexts(), "Bad"), nullptr);

    page.setStatus("badThing", false);
    page.setStatusDirect(nullptr, false);
    // The literal is gone but the key set just before remains, so a status still shows until that
    // is cleared as well.
    EXPECT_TRUE(page.isStatusShowing());
    page.setStatus(nullptr, false);
    EXPECT_FALSE(page.isStatusShowing());
}

// The message is translated first and then split at "##". Lines step down by 0.75 from the given
// position: 2, 1.25 and 0.5.
TEST_F(FrameworkTest, DrawMessageSplitsLinesAndColours) {
    fakePlatform::translations["threeParts"] = "One##Two##Three";
    drawMessage("threeParts", {1, 2}, true, 0.5);
    std::vector<DrawnText> texts = drawnTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "One");
    EXPECT_EQ(texts[1].text, "Two");
    EXPECT_EQ(texts[2].text, "Three");
    EXPECT_DOUBLE_EQ(texts[0].y, 2 + testFontLift);
    EXPECT_DOUBLE_EQ(texts[1].y, 2 - 0.75 + testFontLift);
    EXPECT_DOUBLE_EQ(texts[2].y, 2 - 1.5 + testFontLift);
    for (const DrawnText &t : texts) {
        EXPECT_FLOAT_EQ(t.color[0], 1);
        EXPECT_FLOAT_EQ(t.color[1], 0);
        EXPECT_FLOAT_EQ(t.color[3], 0.5);
        // Centred on x = 1.
        EXPECT_NEAR((t.firstX + t.lastX) / 2, 1, 0.2);
    }

    // A text that is no key is drawn as it is, with its percent signs.
    clearRecordedDraws();
    drawMessage("50%d%s", {0, 0}, false, 1);
    ASSERT_EQ(drawnTexts().size(), 1u);
    EXPECT_EQ(drawnTexts()[0].text, "50%d%s");
    // Without the third argument the text is white, so green is 1 where the red case has 0.
    EXPECT_FLOAT_EQ(drawnTexts()[0].color[1], 1);
}

// The message is a key and gets translated, while the reason is literal text, drawn with its %s
// intact.
TEST_F(FrameworkTest, FinalMessagePageShowsKeyAndReason) {
    fakePlatform::translations["serverShutdownMessage"] = "ServerDown";
    FinalMessagePage page;
    page.setMessageKey("serverShutdownMessage");
    page.setSubMessage("maintenance%s");
    // Set before activation, so the check at the end can show that a fresh activation cancels it.
    page.setWaiting(true);
    page.base_makeActive(true);
    page.base_draw({0, 0}, 20);
    std::vector<DrawnText> texts = drawnTexts();
    const DrawnText *key = findText(texts, "ServerDown");
    const DrawnText *reason = findText(texts, "maintenance%s");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(reason, nullptr);
    EXPECT_DOUBLE_EQ(key->y, 1 + testFontLift);
    EXPECT_DOUBLE_EQ(reason->y, -3 + testFontLift);
    // Fresh activation turned the waiting icon off.
    stepFrames(&page, 1);
    EXPECT_EQ(GamePage::getWaitingFade(), 0);
}

// A final lower-case s takes a bare apostrophe; anything else, a capital S or an empty name
// included, takes 's. Parsing turns underscores into spaces, and a name that is exactly "You"
// becomes the translation of "nameYou". "_You" is not an exact match, so it just loses its
// underscore.
TEST_F(FrameworkTest, NameHelpers) {
    fakePlatform::translations["nameYou"] = "yourself";
    struct Case {
        const char *in;
        const char *possessive;
        const char *parsed;
    } cases[] = {
        {"James", "James'", "James"},
        {"JAMES", "JAMES's", "JAMES"},
        {"Mary_Ann", "Mary_Ann's", "Mary Ann"},
        {"", "'s", ""},
        {"You", "You's", "yourself"},
        {"_You", "_You's", " You"},
        {"s", "s'", "s"},
    };
    for (const Case &c : cases) {
        // Each helper gets a duplicate of its own, and the test frees what comes back with
        // delete[].
        char *possessive = makePossessive(stringDuplicate(c.in));
        EXPECT_STREQ(possessive, c.possessive) << c.in;
        delete[] possessive;
        char *parsed = nameParse(stringDuplicate(c.in));
        EXPECT_STREQ(parsed, c.parsed) << c.in;
        delete[] parsed;
    }
    // Null is treated like an empty name, and the result is still a string the caller must free.
    char *fromNull = makePossessive(nullptr);
    EXPECT_STREQ(fromNull, "'s");
    delete[] fromNull;
}

// Two stages: a font object whose picture cannot be loaded, then no font object at all. Icon,
// status, tip and message are all requested, so each drawing path meets the gap.
TEST_F(FrameworkTest, MissingPicturesAndFontsDoNotCrash) {
    // No loading pictures and a font whose file is missing.
    delete mainFont;
    mainFont = new Font("noSuchFont.tga", 1, 4, false, 1.0, 0);
    TestPage page;
    page.setWaiting(true);
    page.setStatus("anything", true);
    page.setToolTip("tip");
    // Three times the 20 frames the icon takes to fade in, so drawing is tried with everything due
    // to be visible.
    stepFrames(&page, 60);
    page.base_draw({0, 0}, 20);
    drawMessage("a##b", {0, 0}, false, 1);
    EXPECT_TRUE(drawnTexts().empty());

    delete mainFont;
    // The global outlives this test, so it must not keep pointing at the deleted font.
    mainFont = nullptr;
    page.base_draw({0, 0}, 20);
    drawMessage("x", {0, 0}, false, 1);
}
