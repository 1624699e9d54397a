/*
 * Drives the queue of web requests against a loopback HTTP server and compares its tickets with
 * HMACs worked out in Python. A started request connects to nothing until some handle is stepped;
 * a step answers 0 while waiting, 1 once the answer is there and -1 for a handle not in the queue.
 * Retries go by testClockSeconds, which stands still until a test moves it, while real time just
 * bounds the waiting loops. The queue, the secret, the sequence number and the setting strings are
 * process-wide, so the fixtures set them up before each test and release what they own afterwards.
 */
#include <gtest/gtest.h>

#include <limits.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include <vector>

#include "loopbackServer.h"
#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "protocol/ticketHash.h"
#include "testSupport.h"

namespace {

// Put in place by both fixtures. Tests also search requests and log output for this very text, to
// show that it does not leave the program.
const char *const testSecret =
    "Q7rTz0pLmW3xKc9vB2nHd5sGf8aJ1eYuI4oP6iR0tE3wQ9zX7cV2bN5mA8sD1fG4hJ6kL0pO3iU9yT2rE5wQ8"
    "zX1cV4bN7mA0sD3fG6hJ9kL2pO5iU8yT1rE4wQ7zX0cV3bN6mA9sD2fG5hJ8kL1pO4iU7yT0rE3wQ6zX9cV2bN"
    "5mA8sD1fG4hJ7kL0pO3iU6yT9rE2wQ5zX8cV1bN4mA7sD0fG3hJ6k";

// The targets are global strings owned as new[] arrays. The old one is freed before the copy is
// made, so inValue must not point into it; a null inValue leaves the target null.
void replaceString(char **inTarget, const char *inValue) {
    delete[] * inTarget;
    *inTarget = inValue != nullptr ? stringDuplicate(inValue) : nullptr;
}

struct Ticket {
    int sequence;
    std::string hmac;
};

// The first ticket in a raw request; sequence -1 when there is none.
Ticket ticketIn(const std::string &inRequest) {
    std::smatch match;
    // The number may be negative. The hash is matched in upper case, so a lower-case letter would
    // end the match early and show up as a wrong hash.
    std::regex pattern("sequence_number=(-?[0-9]+)&ticket_hmac=([0-9A-F]*)");
    if (!std::regex_search(inRequest, match, pattern)) {
        return {-1, ""};
    }
    return {std::stoi(match[1]), match[2]};
}

// Holds while downloadCode is "ab12-cd34-ef56" or another spelling of it, since dashes do not
// enter the key. The message is the number, the version and the secret run together: for 100 it
// starts with "100".
std::string expectedHmac(int inSequence) {
    return pythonHmacSha1("ab12cd34ef56", std::to_string(inSequence) +
                                              std::to_string(ticketHashVersionNumber) + testSecret);
}

// Each test gets an empty queue, its own server and known globals. The first ticket is number 100,
// and with webRetrySeconds at 10 a request is warned about after 5 seconds and restarted after 11.
class SerialQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        resetWebRequestSerial();
        setSharedServerSecret(testSecret);
        base = "http://127.0.0.1:" + std::to_string(server.port()) + "/server.php";
        replaceString(&serverURL, base.c_str());
        replaceString(&downloadCode, "ab12-cd34-ef56");
        replaceString(&shutdownMessage, nullptr);
        serverSequenceNumber = 100;
        webRetrySeconds = 10;
        testClockSeconds = 1000000;
    }

    // Runs while the server member still exists, so the queue has let go of its connections before
    // the server is destroyed.
    void TearDown() override {
        resetWebRequestSerial();
        replaceString(&serverURL, nullptr);
        replaceString(&downloadCode, nullptr);
        replaceString(&shutdownMessage, nullptr);
        setSharedServerSecret(nullptr);
    }

    // Each call uses up a sequence number, so the order in which a test builds its requests
    // decides which ticket each one carries.
    std::string ticket() { return takeString(getTicketHash()); }

    // Steps the handle once per (1 ms) frame until it answers non-zero;
    // 0 when the deadline passes first.  The game clock stands still.
    int pump(int inHandle, int inDeadlineMs = 5000) {
        // The deadline is measured in real time. As the game clock does not move here, no restart
        // comes due during the wait unless the test moved the clock beforehand.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(inDeadlineMs);
        while (std::chrono::steady_clock::now() < end) {
            int result = stepWebRequestSerial(inHandle);
            if (result != 0) {
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }

    // Steps the handle until the server has read inCount requests; every
    // step on the way must answer 0.
    void stepUntilServerHas(int inHandle, int inCount) {
        // A failed ASSERT in here ends this helper alone, not the test that called it.
        for (int i = 0; i < 5000 && (int)server.requests().size() < inCount; i++) {
            ASSERT_EQ(0, stepWebRequestSerial(inHandle));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(inCount, (int)server.requests().size());
    }

    LoopbackServer server;
    std::string base;
};

TEST_F(SerialQueue, RequestsGoOutOneAtATimeInCreationOrder) {
    server.setResponder([](int, const std::string &inRequest) {
        // Slow enough that a second connection would overlap if allowed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::smatch match;
        std::regex_search(inRequest, match, std::regex("action=([a-z_]+)"));
        // The reply names the action it was asked for, so an answer handed to the wrong handle
        // would be noticed.
        return "HTTP/1.0 200 OK\r\n\r\nreply to " + match[1].str() + " OK";
    });
    // Which of the three handles the pages step in each frame, in order.
    struct Pattern {
        const char *name;
        // Indexes into handles, in the order in which they are stepped within one frame.
        std::vector<int> stepped;
    } patterns[] = {
        {"only the third page steps", {2}},
        {"only the second page steps", {1}},
        {"all pages, last first", {2, 1, 0}},
        {"all pages, first first", {0, 1, 2}},
    };
    const char *actions[] = {"first", "second", "third"};
    int expectedConnections = 0;
    for (const Pattern &pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        // Starts every pattern at ticket 100, so request i must carry number 100 + i.
        serverSequenceNumber = 100;
        size_t seenBefore = server.requests().size();
        int handles[3];
        // The three requests are built in separate statements, which fixes the order of the
        // ticket() calls: first 100, then 101, then 102.
        handles[0] = startWebRequestSerial(
            "GET", (base + "?action=first&user_id=5&" + ticket()).c_str(), nullptr);
        handles[1] = startWebRequestSerial(
            "POST", base.c_str(), ("action=second&user_id=5&" + ticket() + "&x=1").c_str());
        handles[2] = startWebRequestSerial(
            "GET", (base + "?action=third&user_id=5&" + ticket()).c_str(), nullptr);
        // Nothing has been stepped yet, so the last request is merely queued: no retry status and
        // no result.
        EXPECT_EQ(0, getWebRequestRetryStatus(handles[2]));
        EXPECT_EQ(nullptr, getWebResultSerial(handles[2]));

        // Frames until every stepping page has its answer.
        std::vector<bool> answered(3, false);
        for (int frame = 0; frame < 5000; frame++) {
            bool all = true;
            for (int which : pattern.stepped) {
                // A page stops stepping once it has its answer, while the others go on.
                if (!answered[(size_t)which]) {
                    int result = stepWebRequestSerial(handles[which]);
                    ASSERT_NE(-1, result);
                    answered[(size_t)which] = (result == 1);
                }
                all = all && answered[(size_t)which];
            }
            if (all) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int lastStepped = *std::max_element(pattern.stepped.begin(), pattern.stepped.end());
        // Stepping a handle also carries the requests queued ahead of it, but none behind it.
        // Stepping just the second page gives 2 connections; the four patterns together give 3 + 2
        // + 3 + 3 = 11.
        expectedConnections += lastStepped + 1;
        std::vector<std::string> seen = server.requests();
        ASSERT_EQ(seenBefore + (size_t)lastStepped + 1, seen.size());
        for (int i = 0; i <= lastStepped; i++) {
            const std::string &request = seen[seenBefore + (size_t)i];
            EXPECT_NE(std::string::npos, request.find(std::string("action=") + actions[i] + "&"));
            EXPECT_EQ(100 + i, ticketIn(request).sequence);
            EXPECT_EQ(std::string::npos, request.find(testSecret));
            // Every request up to the last stepped one has been answered;
            // its own page reads the answer whenever it likes.
            EXPECT_EQ(1, stepWebRequestSerial(handles[i]));
            EXPECT_EQ(std::string("reply to ") + actions[i] + " OK",
                      takeString(getWebResultSerial(handles[i])));
        }
        // Also clears handles that were never sent, such as the third one when just the second
        // page steps. Afterwards each is unknown and the next pattern finds an empty queue.
        for (int handle : handles) {
            clearWebRequestSerial(handle);
            EXPECT_EQ(-1, stepWebRequestSerial(handle));
            EXPECT_EQ(nullptr, getWebResultSerial(handle));
            clearWebRequestSerial(handle);  // ignored
        }
        EXPECT_EQ(-1, currentActiveSerialWebRequest);
    }
    EXPECT_EQ(expectedConnections, server.connectionCount());
    // Shows that no two connections were open at once, over all the patterns.
    EXPECT_EQ(1, server.maxConcurrent());
}

TEST_F(SerialQueue, FinishedButUnclearedRequestDoesNotBlockTheQueue) {
    int first = startWebRequestSerial("GET", (base + "?action=a").c_str(), nullptr);
    ASSERT_EQ(1, pump(first));
    // The first answer is still unread at this point. If a finished request held its place, pump
    // would reach its deadline and return 0.
    int second = startWebRequestSerial("GET", (base + "?action=b").c_str(), nullptr);
    EXPECT_EQ(1, pump(second));
    EXPECT_EQ(2, server.connectionCount());
    EXPECT_EQ("OK", takeString(getWebResultSerial(first)));
}

// takeWebAnswerSerial steps, fetches the result and clears the request in one call. While it
// returns 0, the handle stays as it was and body is null; on 1 the body is handed over and the
// handle becomes -1.
TEST_F(SerialQueue, TakingAnAnswerEndsTheRequest) {
    server.setResponder([](int, const std::string &inRequest) {
        if (inRequest.find("action=empty") != std::string::npos) {
            return std::string("HTTP/1.0 200 OK\r\n\r\n");
        }
        // The delay leaves time for calls that return 0, so the checks on the unfinished state get
        // to run.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::string("HTTP/1.0 200 OK\r\n\r\n17 OK");
    });
    int first = startWebRequestSerial("GET", (base + "?action=a").c_str(), nullptr);
    int second = startWebRequestSerial("GET", (base + "?action=empty").c_str(), nullptr);
    int handle = first;
    char *body = nullptr;
    int result = 0;
    for (int i = 0; i < 5000 && result == 0; i++) {
        result = takeWebAnswerSerial(&handle, &body);
        if (result == 0) {
            EXPECT_EQ(first, handle);
            EXPECT_EQ(nullptr, body);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_EQ(1, result);
    EXPECT_EQ(-1, handle);
    EXPECT_EQ("17 OK", takeString(body));
    // The queue no longer knows the old number, although the test kept a copy of it.
    EXPECT_EQ(-1, stepWebRequestSerial(first));
    EXPECT_EQ(-1, currentActiveSerialWebRequest);

    // The queue moves on; an empty answer is an empty string, not null.
    handle = second;
    result = 0;
    for (int i = 0; i < 5000 && result == 0; i++) {
        result = takeWebAnswerSerial(&handle, &body);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(1, result);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ("", takeString(body));

    // No request: nothing to step.  A handle no longer queued has failed.
    handle = -1;
    EXPECT_EQ(0, takeWebAnswerSerial(&handle, &body));
    EXPECT_EQ(nullptr, body);
    // A stale number gives -1 and is reset to -1, so the next call with the same variable counts
    // as no request.
    handle = first;
    EXPECT_EQ(-1, takeWebAnswerSerial(&handle, &body));
    EXPECT_EQ(-1, handle);
    EXPECT_EQ(nullptr, body);
    EXPECT_EQ(2, server.connectionCount());
}

TEST_F(SerialQueue, UnknownHandleDrivesNothing) {
    int waiting = startWebRequestSerial("GET", (base + "?action=a").c_str(), nullptr);
    int gone = startWebRequestSerial("GET", (base + "?action=b").c_str(), nullptr);
    clearWebRequestSerial(gone);
    // The first request is waiting, but stepping a cleared handle or -1 must not set it going.
    // Hence no connection is made until its own handle is pumped.
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(-1, stepWebRequestSerial(gone));
        EXPECT_EQ(-1, stepWebRequestSerial(-1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(0, server.connectionCount());
    EXPECT_EQ(-1, currentActiveSerialWebRequest);
    EXPECT_EQ(1, pump(waiting));
}

TEST_F(SerialQueue, HangingRequestIsRestartedAndLaterRequestsResigned) {
    server.setResponder([](int inIndex, const std::string &) -> std::string {
        // inIndex counts the server's requests from 0, so just the first attempt hangs.
        if (inIndex == 0) {
            return LoopbackServer::hangResponse;
        }
        return "HTTP/1.0 200 OK\r\n\r\nanswer " + std::to_string(inIndex) + " OK";
    });
    // This ticket is 100 and the one in the later body is 101, which leaves 102 as the next
    // number.
    std::string firstURL = base + "?action=get_robbery_log&user_id=5&log_id=9&" + ticket();
    int first = startWebRequestSerial("GET", firstURL.c_str(), nullptr);
    std::string laterBody = "action=buy_auction&user_id=5&" + ticket() + "&object_id=4";
    int later = startWebRequestSerial("POST", base.c_str(), laterBody.c_str());
    ASSERT_EQ(102, serverSequenceNumber);

    const time_t start = testClockSeconds;
    // The request must be on the wire before the clock moves, or the wait would not be for an
    // answer.
    stepUntilServerHas(first, 1);
    EXPECT_EQ(first, currentActiveSerialWebRequest);
    // With a limit of 10 the status turns 1 at 5 seconds, half the limit. At exactly 10 nothing is
    // restarted yet, because the limit has to be passed.
    for (int elapsed = 0; elapsed <= 10; elapsed++) {
        testClockSeconds = start + elapsed;
        for (int frame = 0; frame < 3; frame++) {
            EXPECT_EQ(0, stepWebRequestSerial(first));
            // The later request is stepped as well, yet it is neither sent nor warned about: its
            // waiting time does not count while another one is active.
            EXPECT_EQ(0, stepWebRequestSerial(later));
        }
        EXPECT_EQ(elapsed >= 5 ? 1 : 0, getWebRequestRetryStatus(first)) << "elapsed " << elapsed;
        EXPECT_EQ(0, getWebRequestRetryStatus(later));
    }
    EXPECT_EQ(1, server.connectionCount());

    // The first second beyond the limit. One step restarts the request, which keeps its handle and
    // its place as the active one.
    testClockSeconds = start + 11;
    EXPECT_EQ(0, stepWebRequestSerial(first));
    EXPECT_EQ(2, getWebRequestRetryStatus(first));
    EXPECT_EQ(first, currentActiveSerialWebRequest);
    EXPECT_EQ(1, pump(first));
    EXPECT_EQ("answer 1 OK", takeString(getWebResultSerial(first)));
    EXPECT_EQ(1, pump(later));
    EXPECT_EQ("answer 2 OK", takeString(getWebResultSerial(later)));

    std::vector<std::string> seen = server.requests();
    ASSERT_EQ(3u, seen.size());
    Ticket original = ticketIn(seen[0]);
    Ticket restarted = ticketIn(seen[1]);
    Ticket resigned = ticketIn(seen[2]);
    // Number 101 was already given to the later request, so the restart draws 102. That leaves 101
    // behind the number in use, so the later request is signed anew with 103 before it is sent,
    // and 104 comes next.
    EXPECT_EQ(100, original.sequence);
    EXPECT_EQ(102, restarted.sequence);
    EXPECT_EQ(103, resigned.sequence);
    EXPECT_EQ(104, serverSequenceNumber);
    EXPECT_EQ(expectedHmac(100), original.hmac);
    EXPECT_EQ(expectedHmac(102), restarted.hmac);
    EXPECT_EQ(expectedHmac(103), resigned.hmac);

    // Apart from the ticket the restarted request is the same request.
    std::string restartedExpected =
        "GET /server.php?action=get_robbery_log&user_id=5&log_id=9&sequence_number=102"
        "&ticket_hmac=" +
        restarted.hmac + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
        "\r\n\r\n";
    // The whole request is compared: the new ticket stands where the old one was, and log_id
    // before it is untouched.
    EXPECT_EQ(restartedExpected, seen[1]);
    std::string resignedBody =
        "action=buy_auction&user_id=5&sequence_number=103&ticket_hmac=" + resigned.hmac +
        "&object_id=4";
    // The length must be that of the body with its new ticket, not of the body first passed in.
    EXPECT_NE(std::string::npos,
              seen[2].find("Content-Length: " + std::to_string(resignedBody.size()) + "\r\n"));
    // object_id follows the ticket, so this also shows that text behind the ticket survives the
    // signing.
    EXPECT_EQ(resignedBody, seen[2].substr(seen[2].size() - resignedBody.size()));
}

TEST_F(SerialQueue, RequestWithoutTicketIsRestartedUnchanged) {
    server.setResponder([](int inIndex, const std::string &) -> std::string {
        return inIndex == 0 ? LoopbackServer::hangResponse : "HTTP/1.0 200 OK\r\n\r\nhttp://x/";
    });
    int handle = startWebRequestSerial("GET", (base + "?action=reflect&email=a").c_str(), nullptr);
    stepUntilServerHas(handle, 1);
    // 11 seconds is one past the limit of 10, so the next step restarts the request.
    testClockSeconds += 11;
    EXPECT_EQ(1, pump(handle));
    std::vector<std::string> seen = server.requests();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(seen[0], seen[1]);
    // With no ticket to replace, the restart draws no number.
    EXPECT_EQ(100, serverSequenceNumber);
}

TEST_F(SerialQueue, NetworkFailuresNeverReachTheCaller) {
    std::string refused =
        "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/s.php?action=x";
    int handle = startWebRequestSerial("GET", refused.c_str(), nullptr);
    // The connection is refused, yet the caller sees 0 and no second attempt starts until the
    // clock moves.
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(0, stepWebRequestSerial(handle));
    }
    EXPECT_EQ(0, getWebRequestRetryStatus(handle));
    testClockSeconds += 11;
    EXPECT_EQ(0, stepWebRequestSerial(handle));
    // After a restart the status is the number of the attempt: 2 here and 3 after the next 11
    // seconds.
    EXPECT_EQ(2, getWebRequestRetryStatus(handle));
    testClockSeconds += 11;
    EXPECT_EQ(0, stepWebRequestSerial(handle));
    EXPECT_EQ(3, getWebRequestRetryStatus(handle));
    // Clearing is what ends a request that cannot succeed; it also frees the active place for
    // another one.
    clearWebRequestSerial(handle);
    EXPECT_EQ(-1, currentActiveSerialWebRequest);
    EXPECT_EQ(-1, stepWebRequestSerial(handle));
    EXPECT_EQ(-1, stepWebRequestSerial(987654));
    EXPECT_EQ(0, getWebRequestRetryStatus(987654));
}

// What each kind of trouble looks like to the caller: nothing until the
// game's answer comes, the trouble named meanwhile, and the answer that is
// not the game's never handed over.
TEST_F(SerialQueue, TroubleIsNamedAndOnlyTheGamesAnswerIsTaken) {
    // A second server that answers each request with 404, apart from the fixture's own, which is
    // used further down.
    LoopbackServer missing;
    missing.setResponse("HTTP/1.0 404 Not Found\r\n\r\nNo such page");
    // Names under .invalid are reserved and do not resolve, so the unknown host needs no real one
    // to be absent.
    struct Case {
        const char *name;
        std::string url;
        RequestTrouble trouble;
    } cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/s.php",
         RequestTrouble::kUnreachable},
        {"unknown host", "http://no-such-host.invalid/s.php", RequestTrouble::kUnreachable},
        {"not found", "http://127.0.0.1:" + std::to_string(missing.port()) + "/s.php",
         RequestTrouble::kNotGameServer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int handle = startWebRequestSerial("GET", (c.url + "?action=x").c_str(), nullptr);
        EXPECT_EQ(RequestTrouble::kNone, getWebRequestTrouble(handle));
        // Stops as soon as a trouble is named. Each step on the way must still answer 0, since
        // trouble is reported beside the result and not as one.
        for (int i = 0; i < 5000 && getWebRequestTrouble(handle) == RequestTrouble::kNone; i++) {
            ASSERT_EQ(0, stepWebRequestSerial(handle));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(c.trouble, getWebRequestTrouble(handle));
        // Still the first attempt, as the clock has not moved: a trouble is named at once, but the
        // restart waits for its time.
        EXPECT_EQ(1, getWebRequestAttempt(handle));
        clearWebRequestSerial(handle);
        EXPECT_EQ(RequestTrouble::kNone, getWebRequestTrouble(handle));
    }

    // A web page (a proxy's error page) is restarted like a failure; the
    // game's answer on the next attempt is the one taken.
    server.setResponder([](int inIndex, const std::string &) -> std::string {
        return inIndex == 0 ? "HTTP/1.0 503 Service Unavailable\r\n\r\n\n <html><body>"
                              "<h1>503 Service Unavailable</h1></body></html>"
                            : "HTTP/1.0 200 OK\r\n\r\n7 OK";
    });
    int handle = startWebRequestSerial("GET", (base + "?action=x").c_str(), nullptr);
    // The page has arrived well within 300 ms, yet it is not handed over, and with the clock still
    // it is not asked for again.
    EXPECT_EQ(0, pump(handle, 300));
    EXPECT_EQ(1u, server.requests().size());
    EXPECT_EQ(RequestTrouble::kNotGameServer, getWebRequestTrouble(handle));
    testClockSeconds += 11;
    EXPECT_EQ(1, pump(handle));
    EXPECT_EQ(2, getWebRequestAttempt(handle));
    // The good answer of the second attempt wipes the trouble left by the first.
    EXPECT_EQ(RequestTrouble::kNone, getWebRequestTrouble(handle));
    EXPECT_EQ("7 OK", takeString(getWebResultSerial(handle)));
    clearWebRequestSerial(handle);
}

TEST(AnswerTrouble, OnlyWebPagesAreNotTheGamesAnswer) {
    struct Case {
        const char *body;
        RequestTrouble trouble;
    } cases[] = {
        {"<!DOCTYPE HTML>\n<html><title>Error response</title>", RequestTrouble::kNotGameServer},
        {" \r\n\t<html>", RequestTrouble::kNotGameServer},
        {"DENIED", RequestTrouble::kNone},
        {"", RequestTrouble::kNone},
        {nullptr, RequestTrouble::kNone},
        {"30 5 10 0 OK", RequestTrouble::kNone},
        {"http://127.0.0.1:8137/server.php", RequestTrouble::kNone},
        // A game answer may hold "<" later on; only a page starts with it.
        {"Ann 3<4 OK", RequestTrouble::kNone},
    };
    // A body is taken for a page when "<" is its first character after any blanks, so "
    // \r\n\t<html>" is one and "Ann 3<4 OK" is not. Null and empty bodies name no trouble.
    for (const Case &c : cases) {
        EXPECT_EQ(c.trouble, troubleOfAnswer(c.body)) << (c.body ? c.body : "null");
    }
    // Without a body the kind of failure decides: no answer at all means unreachable, while a
    // malformed answer means that something other than the game replied.
    EXPECT_EQ(RequestTrouble::kUnreachable, troubleOfFailedRequest(WEB_FAILURE_NO_ANSWER));
    EXPECT_EQ(RequestTrouble::kNotGameServer, troubleOfFailedRequest(WEB_FAILURE_BAD_ANSWER));
}

TEST_F(SerialQueue, RetrySecondsHalfAndFloor) {
    server.setResponse("", LoopbackServer::Mode::Hang);
    // Settings below 2 count as 2. The warning comes at half the limit, rounded down, and the
    // restart one second past it: 7 gives 3 and 8, while 0 is raised to 2 and gives 1 and 3.
    struct Case {
        int setting;
        int firstWarningAt;  // elapsed seconds at which the status turns 1
        int restartAt;       // elapsed seconds at which it is restarted
    } cases[] = {{10, 5, 11}, {7, 3, 8}, {2, 1, 3}, {1, 1, 3}, {0, 1, 3}, {-5, 1, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE("webRetrySeconds " + std::to_string(c.setting));
        webRetrySeconds = c.setting;
        int handle = startWebRequestSerial("GET", (base + "?action=wait").c_str(), nullptr);
        // The clock is not set back between cases, so times are measured from where the last case
        // left it.
        const time_t start = testClockSeconds;
        // Just the first step is captured, so the line about a low setting has to be written by
        // then.
        testing::internal::CaptureStdout();
        ASSERT_EQ(0, stepWebRequestSerial(handle));
        std::string output = testing::internal::GetCapturedStdout();
        // A raised setting is logged, once per value.
        bool logged = output.find("webRetrySeconds " + std::to_string(c.setting) + " is too low") !=
                      std::string::npos;
        EXPECT_EQ(c.setting < 2, logged);
        for (int elapsed = 0; elapsed < c.restartAt; elapsed++) {
            testClockSeconds = start + elapsed;
            EXPECT_EQ(0, stepWebRequestSerial(handle));
            EXPECT_EQ(elapsed >= c.firstWarningAt ? 1 : 0, getWebRequestRetryStatus(handle))
                << "elapsed " << elapsed;
        }
        testClockSeconds = start + c.restartAt;
        EXPECT_EQ(0, stepWebRequestSerial(handle));
        EXPECT_EQ(2, getWebRequestRetryStatus(handle));
        // The server never answers, so without this the request would stay active and hold up the
        // next case.
        clearWebRequestSerial(handle);
    }
}

TEST_F(SerialQueue, ShutdownAndPermadeadSwallowTheAnswer) {
    // The words count anywhere in the body. The message is replaced just when SHUTDOWN is the
    // whole first line and one line follows it; with two lines after it, or other words around it,
    // the earlier reason stays.
    struct Case {
        const char *body;
        bool shutdown;
        bool permadead;
        const char *message;  // shutdownMessage afterwards
    } cases[] = {
        {"SHUTDOWN\nBack after the upgrade", true, false, "Back after the upgrade"},
        {"Server SHUTDOWN now", true, false, "earlier reason"},
        {"SHUTDOWN\nline two\nline three", true, false, "earlier reason"},
        {"PERMADEAD", false, true, "earlier reason"},
        {"you are PERMADEAD\nfor good", false, true, "earlier reason"},
        {"7 3 OK", false, false, "earlier reason"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // Also takes back the shutdown and permadead states, which would otherwise swallow the
        // answers of the following cases.
        resetWebRequestSerial();
        replaceString(&shutdownMessage, "earlier reason");
        server.setResponse(std::string("HTTP/1.0 200 OK\r\n\r\n") + c.body);
        int handle = startWebRequestSerial("GET", (base + "?action=ping_house").c_str(), nullptr);
        // Read after the request was created but before it is stepped, so its own connection is
        // not counted yet.
        int before = server.connectionCount();
        if (!c.shutdown && !c.permadead) {
            EXPECT_EQ(1, pump(handle));
        } else {
            // Step until the server has answered and the client has seen it.
            for (int i = 0; i < 3000 && !getServerShutdown() && !getPermadead(); i++) {
                EXPECT_EQ(0, stepWebRequestSerial(handle));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // A few more steps, to show that the answer is not handed over late either.
            for (int i = 0; i < 10; i++) {
                EXPECT_EQ(0, stepWebRequestSerial(handle));
            }
        }
        // A swallowed answer counts as received, so the request is not sent a second time.
        EXPECT_EQ(before + 1, server.connectionCount());
        EXPECT_EQ(c.shutdown, getServerShutdown());
        EXPECT_EQ(c.permadead, getPermadead());
        EXPECT_STREQ(c.message, shutdownMessage);
        if (c.shutdown || c.permadead) {
            // Every later answer is swallowed too.
            server.setResponse("HTTP/1.0 200 OK\r\n\r\n1 2 OK");
            int next = startWebRequestSerial("GET", (base + "?action=other").c_str(), nullptr);
            // This answer is a good one, so a result of 0 comes from the state left by the case
            // before.
            EXPECT_EQ(0, pump(next, 300));
        }
    }
}

TEST_F(SerialQueue, LogLinesNeverShowTicketsOrMapKeys) {
    // The first attempt hangs, so that the log holds both a starting and a restarting line.
    server.setResponder([](int inIndex, const std::string &) -> std::string {
        return inIndex == 0 ? LoopbackServer::hangResponse : "HTTP/1.0 200 OK\r\n\r\nOK";
    });
    std::string url = base + "?action=start_rob_house&user_id=5&" + ticket() +
                      "&map_encryption_key=0123456789abcdef";
    testing::internal::CaptureStdout();
    int handle = startWebRequestSerial("GET", url.c_str(), nullptr);
    stepUntilServerHas(handle, 1);
    testClockSeconds += 11;
    // Kept and checked after the capture ends, because a failure message printed during it would
    // land in the captured text.
    int result = pump(handle);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, result);
    EXPECT_NE(std::string::npos, output.find("Starting web request"));
    EXPECT_NE(std::string::npos, output.find("[start_rob_house]"));
    EXPECT_NE(std::string::npos, output.find("Restarting web request"));
    // The names of the hidden fields stay readable in the log; just their values become dots.
    EXPECT_NE(std::string::npos, output.find("ticket_hmac=...&map_encryption_key=..."));
    EXPECT_EQ(std::string::npos, output.find("0123456789abcdef"));
    // Request 1 is the restarted one, so this looks for the new hash and not for the one in the
    // first URL.
    EXPECT_EQ(std::string::npos, output.find(ticketIn(server.requests()[1]).hmac));
    EXPECT_EQ(std::string::npos, output.find(testSecret));
}

// Tests the tickets alone, without queue or server. Each test sets its own downloadCode, and
// TearDown frees it.
class Tickets : public ::testing::Test {
  protected:
    void SetUp() override {
        setSharedServerSecret(testSecret);
        serverSequenceNumber = 41;
    }
    void TearDown() override {
        replaceString(&downloadCode, nullptr);
        setSharedServerSecret(nullptr);
    }
};

TEST_F(Tickets, MatchPythonHmacWithDashesRemovedFromTheKey) {
    // Three spellings of one code. Leading, doubled and trailing dashes all drop out, so each
    // gives the key "ab12cd34ef56" and the same ticket.
    const char *codes[] = {"ab12-cd34-ef56", "ab12cd34ef56", "-ab12--cd34ef56-"};
    for (const char *code : codes) {
        SCOPED_TRACE(code);
        replaceString(&downloadCode, code);
        // Each ticket moves the number on by one, so it is set back for every spelling.
        serverSequenceNumber = 41;
        std::string ticket = takeString(getTicketHash());
        EXPECT_EQ("sequence_number=41&ticket_hmac=" + expectedHmac(41), ticket);
        EXPECT_EQ(42, serverSequenceNumber);
    }
    // No download code at all: the key is empty.
    replaceString(&downloadCode, nullptr);
    // A negative number is written with its sign, both in the ticket and in the hashed text, and
    // still counts up by one, to 0.
    serverSequenceNumber = -1;
    std::string expected =
        pythonHmacSha1("", "-1" + std::to_string(ticketHashVersionNumber) + testSecret);
    EXPECT_EQ("sequence_number=-1&ticket_hmac=" + expected, takeString(getTicketHash()));
    EXPECT_EQ(0, serverSequenceNumber);
}

TEST_F(Tickets, SequenceStopsAtTheLastInt) {
    replaceString(&downloadCode, "ab12-cd34-ef56");
    serverSequenceNumber = INT_MAX;
    EXPECT_EQ("sequence_number=2147483647&ticket_hmac=" + expectedHmac(INT_MAX),
              takeString(getTicketHash()));
    // One more would overflow an int, so the number stays put and a further ticket would carry the
    // same one.
    EXPECT_EQ(INT_MAX, serverSequenceNumber);
}

TEST_F(Tickets, SecretComesFromTheSettingsFolder) {
    std::string fileSecret(225, 'k');
    for (size_t i = 0; i < fileSecret.size(); i++) {
        // Steps of 7 through the alphabet give A, H, O, V, C and so on. As 7 and 26 share no
        // factor, all 26 letters come up before the pattern repeats, so lost or shifted text
        // changes the hash.
        fileSecret[i] = (char)('A' + (i * 7) % 26);
    }
    std::string ticket;
    {
        // The ticket is made inside this block, while the folder still exists, because that is
        // when the secret is read.
        TempSettingsFolder folder;
        folder.write("sharedServerSecret", fileSecret);
        setSharedServerSecret(nullptr);  // read again, from this folder
        // The dash is dropped here too, so the key expected below is "zz99".
        replaceString(&downloadCode, "zz-99");
        serverSequenceNumber = 7;
        ticket = takeString(getTicketHash());
    }
    std::string expected =
        pythonHmacSha1("zz99", "7" + std::to_string(ticketHashVersionNumber) + fileSecret);
    EXPECT_EQ("sequence_number=7&ticket_hmac=" + expected, ticket);
}

TEST_F(Tickets, ReplacementSwapsOnlyTheFirstTicket) {
    replaceString(&downloadCode, "ab12-cd34-ef56");
    // A ticket is replaced when the sequence number comes directly before its hash. The reverse
    // order, or a number without a hash, leaves the text as it was.
    struct Case {
        const char *in;
        const char *prefix;  // before the new ticket; null: unchanged copy
        const char *suffix;
    } cases[] = {
        {"http://h/s.php?action=a&user_id=1&sequence_number=3&ticket_hmac=0A1B2C&log_id=4",
         "http://h/s.php?action=a&user_id=1&", "&log_id=4"},
        {"action=b&user_id=1&sequence_number=3&ticket_hmac=FFFF", "action=b&user_id=1&", ""},
        // The hex run ends at the first character outside 0-9 and A-F.
        {"sequence_number=3&ticket_hmac=ABCxyz&sequence_number=9&ticket_hmac=00", "",
         "xyz&sequence_number=9&ticket_hmac=00"},
        {"http://h/reflect.php?action=reflect", nullptr, nullptr},
        {"ticket_hmac=AB&sequence_number=3", nullptr, nullptr},
        {"sequence_number=3 only", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        // The number the new ticket will bear. A replacement draws one number; an unchanged text
        // draws none.
        int before = serverSequenceNumber;
        // The function takes over the string passed in, which is why it gets a duplicate that is
        // not freed here.
        std::string result = takeString(replaceTicketHash(stringDuplicate(c.in)));
        if (c.prefix == nullptr) {
            EXPECT_EQ(c.in, result);
            EXPECT_EQ(before, serverSequenceNumber);
        } else {
            EXPECT_EQ(std::string(c.prefix) + "sequence_number=" + std::to_string(before) +
                          "&ticket_hmac=" + expectedHmac(before) + c.suffix,
                      result);
            EXPECT_EQ(before + 1, serverSequenceNumber);
        }
    }
    // Null passes through as null, so a request without a body needs no check of its own.
    EXPECT_EQ(nullptr, replaceTicketHash(nullptr));
}

}  // namespace
