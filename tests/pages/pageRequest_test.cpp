// The pages' request helper against the scripted loopback server: the
// exact request each kind of start puts on the wire, the ticket's place and
// sequence, the answer handed back, and a restart or cancel dropping the
// running request.
#include <unistd.h>

#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "pages/CheckoutHousePage.h"
#include "pages/PageRequest.h"
#include "pages/WaitNotice.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "shell/PageComponent.h"

namespace {

// Fixture for the tests that need the scripted server. A test starts a PageRequest itself and
// hands it to finish(), which polls it the way a page would, once per frame.
class PageRequestTest : public HousePageTest {
  protected:
    // Steps until the request ends; its result.
    int finish(PageRequest *inRequest, std::string *outBody) {
        // A result of 0 means still running, so the loop ends on the first other value. After 4000
        // polls, at least 1.2 s of sleeping, it gives up and returns 0, which fails the callers'
        // check for 1 instead of hanging the test.
        int result = 0;
        for (int frames = 0; result == 0 && frames < 4000; frames++) {
            result = inRequest->take(outBody);
            usleep(300);
        }
        return result;
    }
};

// A waiter that counts how often it is told to stop waiting.
class Waiter : public PageComponent {
  public:
    Waiter() : PageComponent(0, 0) {}
    // Only calls with inWaiting at 0 count; being told to start waiting leaves the count alone.
    void setWaiting(char inWaiting, char) override { stops += inWaiting ? 0 : 1; }
    int stops = 0;
};

}  // namespace

TEST_F(PageRequestTest, EachStartPutsItsFieldsAroundTheTicket) {
    struct Case {
        const char *method;
        const char *action;
        std::string fields;
        std::string afterTicket;
        // The query or form before and after the ticket.
        std::string before;
        std::string after;
    } cases[] = {
        {"GET", "start_edit_house", "&user_id=7", "", "action=start_edit_house&user_id=7&", ""},
        {"POST", "buy_auction", "&user_id=7", "&object_id=5", "action=buy_auction&user_id=7&",
         "&object_id=5"},
        {"POST", "list_houses", "&skip=2&limit=8", "", "action=list_houses&skip=2&limit=8&", ""},
    };
    // Read before the first start, because each signed start sends the current number and then
    // moves it on. The loop keeps its own count in step to predict the next ticket.
    int sequence = serverSequenceNumber;
    for (const Case &c : cases) {
        mServer->answer(c.action, "OK");
        PageRequest request;
        if (std::string(c.method) == "GET") {
            request.get(c.action, c.fields, c.afterTicket);
        } else {
            request.post(c.action, c.fields, c.afterTicket);
        }
        std::string body;
        ASSERT_EQ(finish(&request, &body), 1) << c.action;
        EXPECT_EQ(body, "OK");
        EXPECT_FALSE(request.isRunning());

        RecordedRequest sent = mServer->requests().back();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.action, c.action);
        std::string ticket = "sequence_number=" + std::to_string(sequence) + "&ticket_hmac=";
        // An assert, not an expect: once the prefix matches, the text is at least that long, so
        // the substr() below it cannot throw.
        ASSERT_EQ(sent.fields.substr(0, c.before.size()), c.before) << sent.fields;
        std::string rest = sent.fields.substr(c.before.size());
        ASSERT_EQ(rest.substr(0, ticket.size()), ticket) << sent.fields;
        // 40 hex digits of HMAC, then the fields after the ticket, then nothing.
        EXPECT_EQ(rest.size(), ticket.size() + 40 + c.after.size()) << sent.fields;
        // In the buy_auction case the rest is the sequence number, "&ticket_hmac=", 40 digits and
        // then "&object_id=5"; the other two cases must end right after the digits.
        EXPECT_EQ(rest.substr(ticket.size() + 40), c.after) << sent.fields;
        // Finding no character outside the hex set gives npos. An empty value would give it too,
        // so the length check above is needed as well.
        EXPECT_EQ(fieldOf(sent.fields, "ticket_hmac").find_first_not_of("0123456789ABCDEFabcdef"),
                  std::string::npos);
        // Every signed start uses up one sequence number.
        sequence++;
        EXPECT_EQ(serverSequenceNumber, sequence);
    }
}

TEST_F(PageRequestTest, AnUnsignedStartSendsTheURLAsGiven) {
    mServer->answer("check_user", "30 7 100 0 OK");
    int sequence = serverSequenceNumber;
    PageRequest request;
    // The "%40" must arrive as "%40": the URL is neither decoded nor encoded a second time. With
    // no ticket added, the sequence number stays where it was.
    request.getUnsigned(std::string(serverURL) + "?action=check_user&email=a%40b.c");
    std::string body;
    ASSERT_EQ(finish(&request, &body), 1);
    EXPECT_EQ(body, "30 7 100 0 OK");
    RecordedRequest sent = mServer->requests().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.fields, "action=check_user&email=a%40b.c");
    EXPECT_EQ(serverSequenceNumber, sequence);
}

TEST_F(PageRequestTest, ARestartOrCancelDropsTheRunningRequest) {
    // The two actions get different answers, so the body taken later shows which request it came
    // from.
    mServer->answer("ping_house", "OK");
    mServer->answer("start_edit_house", "first");
    mServer->hold("start_edit_house", true);
    PageRequest request;
    request.get("start_edit_house", "&user_id=7");
    std::string body = "unchanged";
    // While the server holds its answer, take() must keep returning 0 and leave the caller's body
    // untouched.
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(request.take(&body), 0);
        usleep(300);
    }
    EXPECT_TRUE(request.isRunning());
    EXPECT_EQ(body, "unchanged");

    // The held request is dropped: the restart's answer is the one taken.
    request.get("ping_house", "&user_id=7");
    ASSERT_EQ(finish(&request, &body), 1);
    EXPECT_EQ(body, "OK");

    // The action is still held, so this request cannot have been answered when it is cancelled.
    // After the cancel, take() reports 0, the same as for a request that was never started.
    request.get("start_edit_house", "&user_id=7");
    request.cancel();
    EXPECT_FALSE(request.isRunning());
    EXPECT_EQ(request.take(&body), 0);
    mServer->hold("start_edit_house", false);
}

TEST_F(PageRequestTest, TakeForStopsTheWaitingOnceTheRequestEnds) {
    mServer->answer("ping_house", "OK");
    Waiter waiter;
    PageRequest request;
    std::string body;
    // No request: nothing ends.
    EXPECT_EQ(request.takeFor(&waiter, &body), 0);
    EXPECT_EQ(waiter.stops, 0);

    request.get("ping_house", "&user_id=7");
    int result = 0;
    for (int frames = 0; result == 0 && frames < 4000; frames++) {
        result = request.takeFor(&waiter, &body);
        // No stop may come while the request is still running. The loop ends on the first other
        // result, so the single stop counted below belongs to the call that reported the end.
        if (result == 0) {
            EXPECT_EQ(waiter.stops, 0);
        }
        usleep(300);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(waiter.stops, 1);
}

// A page whose server does not answer: nothing for 5 s, then where it
// waits and on which try (the try counting the restarts), after 30 s the
// way back, which ends the request and is taken once.
TEST_F(PageRequestTest, ALongWaitIsToldAndOffersTheWayBack) {
    fakePlatform::translations["waitingForServer"] = "Waiting for the game server at %s (try %d)";
    mServer->hold("start_edit_house", true);
    CheckoutHousePage page;
    // Making the page active starts its request; the step after it runs before the notice is
    // fetched.
    page.base_makeActive(true);
    ASSERT_TRUE(page.isRequestOpen());
    page.base_step();
    WaitNotice *notice = page.getRequest()->getWaitNotice();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(mServer->waitForRequests(1));

    std::string where = "Waiting for the game server at " + mServer->base().substr(7);
    // Each moment sets the clock to this start plus its elapsed seconds, so the times in the table
    // are not added up.
    const time_t start = fakePlatform::clockSeconds;
    struct Moment {
        int elapsed;
        std::string words;
        bool wayBack;
    } moments[] = {
        {0, "", false},
        {5, "", false},
        {6, where + " (try 1)", false},
        // Restarted after webRetrySeconds (10).
        {12, where + " (try 2)", false},
        {30, where + " (try 3)", false},
        {31, where + " (try 3)", true},
    };
    // The limits are exclusive: nothing at 5 s but words at 6, no button at 30 s but one at 31. A
    // step restarts the request at most once: the restart at 12 s makes try 2, the step at 30 s
    // finds that one 18 s old and makes try 3, and at 31 s it is only 1 s old.
    for (const Moment &m : moments) {
        SCOPED_TRACE(m.elapsed);
        fakePlatform::clockSeconds = start + m.elapsed;
        page.base_step();
        EXPECT_EQ(notice->getWords(), m.words);
        EXPECT_EQ(notice->getBackButton()->isVisible(), m.wayBack);
    }
    EXPECT_FALSE(WaitNotice::takeReturnToLogin());

    // A press and release on the back button, which became visible at the last moment of the
    // table.
    page.base_pointerDown(-4, -4);
    page.base_pointerUp(-4, -4);
    // Taking the wish to return clears it, so the second call gets false and one press cannot send
    // the player back twice.
    EXPECT_TRUE(WaitNotice::takeReturnToLogin());
    EXPECT_FALSE(WaitNotice::takeReturnToLogin());
    EXPECT_FALSE(page.isRequestOpen());
    // -1 means that no serial web request is active, so the dropped one no longer holds up the
    // next.
    EXPECT_EQ(currentActiveSerialWebRequest, -1);
    page.base_step();
    EXPECT_EQ(notice->getWords(), "");
    EXPECT_FALSE(notice->getBackButton()->isVisible());
    mServer->hold("start_edit_house", false);
}

// Without a port the address gets 80, the scheme may be in capitals or absent, and a "?" ends the
// host even when a "/" follows later in the query.
TEST(PageRequestAddress, HostAndPortOfTheURL) {
    EXPECT_EQ(serverAddressOf("http://127.0.0.1:8137/server.php?action=x"), "127.0.0.1:8137");
    EXPECT_EQ(serverAddressOf("HTTP://games.example.org/reflector.php"), "games.example.org:80");
    EXPECT_EQ(serverAddressOf("http://host:9?x=/y"), "host:9");
    EXPECT_EQ(serverAddressOf("host.example"), "host.example:80");
}

TEST_F(PageRequestTest, RequestsBehindAWorkingPageGetNoNotice) {
    mServer->answer("ping_house", "OK");
    Waiter waiter;
    // The false turns the notice off, so getWaitNotice() stays null even after a takeFor(). The
    // answer does not matter here, and the cancel ends whatever is still running.
    PageRequest quiet("Server response: ", false);
    quiet.get("ping_house", "&user_id=7");
    std::string body;
    quiet.takeFor(&waiter, &body);
    EXPECT_EQ(quiet.getWaitNotice(), nullptr);
    quiet.cancel();
}

TEST(PageRequestFields, FieldTextFormatsLikePrintf) {
    EXPECT_EQ(fieldText("&user_id=%d&name=%s", 7, "Ann"), "&user_id=7&name=Ann");
    EXPECT_EQ(fieldText("%s", ""), "");
    // 300 characters check that a long value is not cut to a small fixed size.
    std::string longName(300, 'x');
    EXPECT_EQ(fieldText("&n=%s", longName.c_str()), "&n=" + longName);
}
