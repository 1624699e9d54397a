// The house check-out page and the live-house keep-alive against a
// scripted loopback server: the exact requests, every answer shape, the
// ping timing and the self-test notice queue.
#include <string.h>

#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "pages/CheckoutHousePage.h"
#include "pages/LiveHousePage.h"
#include "protocol/loginState.h"
#include "shell/GamePage.h"

namespace {

// Runs the check-out and keep-alive pages frame by frame with a fake clock that moves only when a
// test sets it. A test scripts the answer, activates a page or puts the ping time back, steps
// until nothing is pending, then reads the page's flags and the server's log. The ping time and
// the pending-request state are static on LiveHousePage, so they are shared between pages and
// outlast any one of them. Activation clears a page's stale and failure flags, which lets one page
// serve a whole table of cases.
class TestLivePage : public LiveHousePage {
  public:
    int stepsSeen = 0;
};

class CheckoutTest : public HousePageTest {
  protected:
    // Builds a new page on every call, so no value can carry over from an earlier answer. The
    // fixture keeps ownership: the returned pointer dies with the next call or with TearDown().
    CheckoutHousePage *checkOut() {
        mPage.reset(new CheckoutHousePage());
        mPage->base_makeActive(true);
        stepUntil(mPage.get(), [this] { return !mPage->isRequestOpen(); });
        return mPage.get();
    }
    void TearDown() override {
        mPage.reset();
        HousePageTest::TearDown();
    }
    std::unique_ptr<CheckoutHousePage> mPage;
};

class LiveHouseTest : public HousePageTest {
  protected:
    void SetUp() override {
        HousePageTest::SetUp();
        // Set before the page is built and activated, because the ping time is expected to start
        // at this same 50000.
        fakePlatform::clockSeconds = 50000;
        mPage.reset(new TestLivePage());
        mPage->base_makeActive(true);
    }
    void TearDown() override {
        mPage.reset();
        HousePageTest::TearDown();
    }
    // Waits for queued notices as well as the request in flight, since areRequestsPending() covers
    // both.
    void settle() {
        stepUntil(mPage.get(), [] { return !LiveHousePage::areRequestsPending(); });
    }
    std::unique_ptr<TestLivePage> mPage;
};

}  // namespace

TEST_F(CheckoutTest, RequestAndEveryValueOfTheAnswer) {
    mServer->answer("start_edit_house",
                    checkoutAnswer("1#0#2", "3:4#5:6", "7:1", "12#13", "a:2@10:b", 1234, 1, 99,
                                   "Anne_Marie", "Bob", "Cleo", 3, 300, 150, 2));
    // A clock value found nowhere else in the test, so finding it in the ping time later proves
    // that the checkout set it.
    fakePlatform::clockSeconds = 777777;
    checkOut();

    std::vector<RecordedRequest> requests = mServer->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The first 38 characters end inside "sequence_number", which fixes the order of the leading
    // fields without depending on the values after them.
    EXPECT_EQ(requests[0].fields.substr(0, 38), "action=start_edit_house&user_id=7&sequ");
    EXPECT_EQ(fieldOf(requests[0].fields, "sequence_number"), "100");
    // Only the length of the hash is checked, not its content.
    EXPECT_EQ(fieldOf(requests[0].fields, "ticket_hmac").size(), 40u);

    EXPECT_EQ(mPage->getHouseMap(), "1#0#2");
    EXPECT_EQ(mPage->getVaultContents(), "3:4#5:6");
    EXPECT_EQ(mPage->getBackpackContents(), "7:1");
    EXPECT_EQ(mPage->getGalleryContents(), "12#13");
    EXPECT_EQ(mPage->getPriceList(), "a:2@10:b");
    EXPECT_EQ(mPage->getLootValue(), 1234);
    EXPECT_TRUE(mPage->getMustSelfTest());
    EXPECT_EQ(mPage->getMusicSeed(), 99);
    EXPECT_EQ(mPage->getWifeName(), "Anne_Marie");
    EXPECT_EQ(mPage->getSonName(), "Bob");
    EXPECT_EQ(mPage->getDaughterName(), "Cleo");
    EXPECT_EQ(mPage->getPaymentCount(), 3);
    EXPECT_EQ(mPage->getYouPaidTotal(), 300);
    EXPECT_EQ(mPage->getWifePaidTotal(), 150);
    EXPECT_EQ(mPage->getNumberOfTapes(), 2);
    EXPECT_FALSE(mPage->getMenuButton()->isVisible());
    EXPECT_FALSE(mPage->isStatusShowing());
    EXPECT_FALSE(mPage->getReturnToMenu());
    // The fresh checkout counts as a ping.
    EXPECT_EQ(LiveHousePage::getLastPingTime(), 777777);

    // A fresh activation starts over: nothing until the new answer.
    mServer->hold("start_edit_house", true);
    mPage->base_makeActive(true);
    EXPECT_FALSE(mPage->isCheckedOut());
    EXPECT_EQ(mPage->getHouseMap(), "");
    EXPECT_EQ(mPage->getWifeName(), "");
    EXPECT_EQ(mPage->getLootValue(), 0);
    mServer->hold("start_edit_house", false);
    stepUntil(mPage.get(), [this] { return !mPage->isRequestOpen(); });
    EXPECT_EQ(mPage->getHouseMap(), "1#0#2");
    EXPECT_EQ(mServer->count("start_edit_house"), 2);
}

TEST_F(CheckoutTest, UnreadableNumbersStayZeroAndOnlyOneMeansMustSelfTest) {
    // Sixteen tokens ending in OK, so the shape is valid and only the numbers are bad. The sixth,
    // "x", is the loot value and reads as 0; the seventh, "2", is the self-test flag, which only
    // "1" turns on.
    std::string answer = "m # # # p x 2 y W S D z q r s OK";
    mServer->answer("start_edit_house", answer);
    checkOut();
    EXPECT_EQ(mPage->getHouseMap(), "m");
    EXPECT_EQ(mPage->getLootValue(), 0);
    EXPECT_FALSE(mPage->getMustSelfTest());
    EXPECT_EQ(mPage->getMusicSeed(), 0);
    EXPECT_EQ(mPage->getPaymentCount(), 0);
    EXPECT_EQ(mPage->getNumberOfTapes(), 0);
    EXPECT_FALSE(mPage->isStatusShowing());
}

TEST_F(CheckoutTest, RefusalsAndBadAnswersOfferOnlyTheMenu) {
    // A valid answer ends in " OK": cutting three characters removes the space too, and cutting
    // two leaves it for a replacement last word. Each bad body below differs from this one in a
    // single respect or is a bare word or empty.
    std::string good = checkoutAnswer();
    struct Case {
        std::string body;
        const char *status;
    } cases[] = {
        {"DENIED", "houseBeingRobbed"},
        {good.substr(0, good.size() - 3) + " DENIED OK", "houseBeingRobbed"},
        // 15 and 17 tokens, and one ending in something else.
        {good.substr(good.find(' ') + 1), "err_badServerResponse"},
        {"extra " + good, "err_badServerResponse"},
        {good.substr(0, good.size() - 2) + "NOT_OK", "err_badServerResponse"},
        {good.substr(0, good.size() - 2) + "OK_", "err_badServerResponse"},
        {"", "err_badServerResponse"},
    };
    // The second row has 17 tokens and ends in OK, yet must report "houseBeingRobbed", so a
    // refusal outranks the check on the answer's shape.
    for (const Case &c : cases) {
        mServer->answer("start_edit_house", c.body);
        checkOut();
        EXPECT_STREQ(mPage->getStatusKey(), c.status) << c.body;
        EXPECT_TRUE(mPage->isStatusError()) << c.body;
        EXPECT_TRUE(mPage->getMenuButton()->isVisible()) << c.body;
        EXPECT_FALSE(mPage->isCheckedOut()) << c.body;
        // A rejected answer must leave no values behind, even where 15 of its tokens were good.
        EXPECT_EQ(mPage->getHouseMap(), "") << c.body;
        EXPECT_EQ(mPage->getPriceList(), "") << c.body;
        EXPECT_EQ(mPage->getWifeName(), "") << c.body;
        EXPECT_FALSE(mPage->getReturnToMenu());
    }
    mPage->base_pointerDown(4, -4);
    mPage->base_pointerUp(4, -4);
    EXPECT_TRUE(mPage->getReturnToMenu());
}

TEST_F(LiveHouseTest, PingDueAfter240SecondsOnlyWhileThePlayerActs) {
    mServer->answer("ping_house", "OK");
    int start = LiveHousePage::getLastPingTime();
    EXPECT_EQ(start, 50000);

    fakePlatform::clockSeconds = start + 240;
    // Exactly 240 seconds is not yet due; the ping goes out one second later.
    settle();
    mPage->base_step();
    EXPECT_EQ(mServer->count("ping_house"), 0);

    fakePlatform::clockSeconds = start + 241;
    mPage->base_step();
    EXPECT_TRUE(LiveHousePage::areRequestsPending());
    settle();
    ASSERT_EQ(mServer->count("ping_house"), 1);
    RecordedRequest ping = mServer->requests()[0];
    EXPECT_EQ(ping.method, "GET");
    EXPECT_EQ(ping.fields.substr(0, 32), "action=ping_house&user_id=7&sequ");
    EXPECT_EQ(LiveHousePage::getLastPingTime(), start + 241);
    EXPECT_FALSE(mPage->isStale());

    // Idle for 300 seconds: the checkout is left to expire.
    fakePlatform::clockSeconds = start + 300 + 241;
    stepFrames(mPage.get(), 5);
    EXPECT_EQ(mServer->count("ping_house"), 1);
    // The last action 299 seconds ago still counts.
    mPage->actionHappened();
    // The action was at 50541 and the clock moves to 50840: 299 seconds idle is still active, and
    // the last ping is 599 seconds old, so one step sends the second ping.
    fakePlatform::clockSeconds += 299;
    mPage->base_step();
    settle();
    EXPECT_EQ(mServer->count("ping_house"), 2);
}

TEST_F(LiveHouseTest, PingAnswers) {
    struct Case {
        const char *body;
        bool stale, outOfTime, warning;
    } cases[] = {
        {"OK", false, false, false},
        {"OUT_OF_TIME", true, true, false},
        {"DENIED", true, false, false},
        // "OK" only as a whole word.
        {"NOT_OK", true, false, false},
        {"BROKEN", true, false, false},
        {"", true, false, false},
        {"OK\nSERVER_GOING_DOWN", false, false, true},
    };
    for (const Case &c : cases) {
        // The shutdown warning belongs to GamePage as a whole, not to this page, so it would carry
        // over into a later case.
        GamePage::resetSharedState();
        // Clears the stale flag of the previous row; a page that stayed stale would send no ping
        // and the row would test nothing.
        mPage->base_makeActive(true);
        mServer->answer("ping_house", c.body);
        LiveHousePage::setLastPingTime((int)fakePlatform::clockSeconds - 241);
        // A ping needs a recent action as well as an old ping time, so both are arranged before
        // the step.
        mPage->actionHappened();
        mPage->base_step();
        settle();
        EXPECT_EQ((bool)mPage->isStale(), c.stale) << c.body;
        EXPECT_EQ((bool)mPage->isOutOfTime(), c.outOfTime) << c.body;
        // A refused ping makes the page stale but must not count as a refused self-test.
        EXPECT_FALSE(mPage->didStartTestFail()) << c.body;
        EXPECT_EQ(GamePage::isShutdownPendingWarningShowing(), c.warning) << c.body;
        // A stale page pings no more.
        if (c.stale) {
            int before = mServer->count("ping_house");
            // 500 seconds is well past due, so only the stale flag can be what holds the ping
            // back.
            LiveHousePage::setLastPingTime((int)fakePlatform::clockSeconds - 500);
            stepFrames(mPage.get(), 3);
            EXPECT_EQ(mServer->count("ping_house"), before);
        }
    }
}

TEST_F(LiveHouseTest, SelfTestNoticesWaitForThePingInFlightAndGoInOrder) {
    mServer->answer("ping_house", "OK");
    mServer->answer("start_self_test", "OK");
    mServer->answer("end_self_test", "OK");
    mServer->hold("ping_house", true);
    LiveHousePage::setLastPingTime((int)fakePlatform::clockSeconds - 241);
    stepUntil(mPage.get(), [this] { return mServer->count("ping_house") == 1; });
    ASSERT_EQ(mServer->count("ping_house"), 1);

    // Both notices are made while the ping is unanswered, so they have to queue and keep their
    // order.
    mPage->startSelfTest();
    mPage->endSelfTest();
    stepFrames(mPage.get(), 50);
    // One request in flight at a time.
    EXPECT_EQ(mServer->actions(), (std::vector<std::string>{"ping_house"}));
    EXPECT_TRUE(LiveHousePage::areRequestsPending());

    mServer->hold("ping_house", false);
    // The ping is due again, but the queue goes first.
    LiveHousePage::setLastPingTime((int)fakePlatform::clockSeconds - 1000);
    settle();
    EXPECT_FALSE(mPage->isStale());
    std::vector<std::string> sent = mServer->actions();
    // Guards the begin() + 3 below. More than three is allowed because a further ping may follow
    // the notices.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
              (std::vector<std::string>{"ping_house", "start_self_test", "end_self_test"}));
    RecordedRequest start = mServer->requests()[1];
    EXPECT_EQ(start.fields.substr(0, 37), "action=start_self_test&user_id=7&sequ");
    // Notices reset the ping clock too.
    EXPECT_GT(LiveHousePage::getLastPingTime(), (int)fakePlatform::clockSeconds - 1000);
}

// Any answer here other than "OK" makes the page stale, but only a refused start sets
// didStartTestFail(): "DENIED" to end_self_test leaves it false.
TEST_F(LiveHouseTest, RefusedStartOfASelfTest) {
    struct Case {
        const char *action;
        const char *body;
        bool failed;
    } cases[] = {
        {"start_self_test", "DENIED", true},
        {"start_self_test", "OUT_OF_TIME", true},
        {"end_self_test", "DENIED", false},
        {"start_self_test", "OK", false},
    };
    for (const Case &c : cases) {
        // Needed between rows: without it the failure flag from the second row would still be set
        // when the third expects false.
        mPage->base_makeActive(true);
        mServer->answer(c.action, c.body);
        if (strcmp(c.action, "start_self_test") == 0) {
            mPage->startSelfTest();
        } else {
            mPage->endSelfTest();
        }
        settle();
        EXPECT_EQ((bool)mPage->didStartTestFail(), c.failed) << c.action << c.body;
        EXPECT_EQ((bool)mPage->isStale(), strcmp(c.body, "OK") != 0) << c.action << c.body;
    }
    // A fresh activation clears the flags.
    mPage->base_makeActive(true);
    EXPECT_FALSE(mPage->isStale());
    EXPECT_FALSE(mPage->isOutOfTime());
    EXPECT_FALSE(mPage->didStartTestFail());
}
