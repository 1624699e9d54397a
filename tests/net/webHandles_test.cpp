/*
 * Tests web requests and sockets that are addressed by integer handles. Live tests talk to a
 * LoopbackServer while a recorder collects the events, and playback tests answer the same calls
 * from a scripted queue. The fixture attaches the recorder before each test and detaches recorder,
 * playback and proxy afterwards, because these are set through free functions and would otherwise
 * carry over. Handle numbers are compared relative to the first one a test receives, so the tests
 * don't depend on their order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "loopbackServer.h"
#include "ostrakit/game/game.h"
#include "ostrakit/game/platforms/webEventRecorder.h"
#include "ostrakit/util/stringUtils.h"
#include "testSupport.h"

namespace {

// One event, either collected by the recorder or queued for playback; web is false for socket
// events. The count is kept apart from the bytes because a sent event carries a count but no
// bytes.
struct Event {
    bool web;
    int handle;
    int type;
    int count;
    std::string bytes;
};

class CollectingRecorder : public WebEventRecorder {
  public:
    void registerWebEvent(int inHandle, int inType, const char *inBody, int inLength) override {
        // Copied by length rather than up to a null byte; a null body becomes an empty string
        // while its reported length is kept.
        events.push_back({true, inHandle, inType, inLength,
                          inBody != nullptr ? std::string(inBody, (size_t)inLength) : ""});
    }
    void registerSocketEvent(int inHandle, int inType, int inNumBytes,
                             const unsigned char *inBytes) override {
        events.push_back(
            {false, inHandle, inType, inNumBytes,
             inBytes != nullptr ? std::string((const char *)inBytes, (size_t)inNumBytes) : ""});
    }
    std::vector<Event> events;
};

// Pending events in file order, as a played-back recording holds them.
class QueuedPlayback : public WebEventPlayback {
  public:
    // Looks without removing, so repeated calls see the same event; outType stays untouched when
    // the handle has none.
    bool peekWebEvent(int inHandle, int *outType) override {
        int i = find(true, inHandle);
        if (i < 0) {
            return false;
        }
        *outType = pending[(size_t)i].type;
        return true;
    }
    // Removes the handle's first event whatever its type, but only a body yields a buffer. Null
    // therefore means either no event or one without a body.
    char *takeWebEvent(int inHandle) override {
        int i = find(true, inHandle);
        if (i < 0) {
            return nullptr;
        }
        // Copied first, since erase would invalidate a reference into the vector.
        Event event = pending[(size_t)i];
        pending.erase(pending.begin() + i);
        if (event.type != WEB_EVENT_BODY) {
            return nullptr;
        }
        // The extra byte holds the terminating null, as the body is handed out without a length.
        // The receiver owns the new[] buffer.
        char *body = new char[event.bytes.size() + 1];
        memcpy(body, event.bytes.c_str(), event.bytes.size() + 1);
        return body;
    }
    bool peekSocketEvent(int inHandle, int *outType, int *outCount) override {
        int i = find(false, inHandle);
        if (i < 0) {
            return false;
        }
        *outType = pending[(size_t)i].type;
        *outCount = pending[(size_t)i].count;
        return true;
    }
    unsigned char *takeSocketEvent(int inHandle) override {
        int i = find(false, inHandle);
        if (i < 0) {
            return nullptr;
        }
        Event event = pending[(size_t)i];
        pending.erase(pending.begin() + i);
        if (event.bytes.empty()) {
            return nullptr;
        }
        // Raw bytes without a terminator: their number comes from the count that peekSocketEvent
        // gives, so that has to be asked before the event is taken.
        unsigned char *bytes = new unsigned char[event.bytes.size()];
        memcpy(bytes, event.bytes.data(), event.bytes.size());
        return bytes;
    }
    std::vector<Event> pending;

  private:
    // The first match wins, so each handle sees its own events in order even when those of other
    // handles lie between them.
    int find(bool inWeb, int inHandle) {
        for (size_t i = 0; i < pending.size(); i++) {
            if (pending[i].web == inWeb && pending[i].handle == inHandle) {
                return (int)i;
            }
        }
        return -1;
    }
};

// Steps about once a millisecond for up to 5000 rounds. A result of 0 means the request was still
// running at the end, so a stuck request fails the caller's check instead of hanging the test.
int stepUntilDone(int inHandle) {
    for (int i = 0; i < 5000; i++) {
        int result = stepWebRequest(inHandle);
        if (result != 0) {
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

class WebHandles : public ::testing::Test {
  protected:
    void SetUp() override { setWebEventRecorder(&recorder); }
    // A playback is a local of its test and the recorder a member of the fixture, so neither
    // pointer may stay set for the next test.
    void TearDown() override {
        setWebEventRecorder(nullptr);
        setWebEventPlayback(nullptr);
        setWebProxy(nullptr);
    }
    CollectingRecorder recorder;
    LoopbackServer server;
};

TEST_F(WebHandles, LiveRequestsAreNumberedSteppedAndRecorded) {
    server.setResponse("HTTP/1.0 200 OK\r\n\r\nline one\nline two");
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/s.php?action=a";
    int first = startWebRequest("GET", url.c_str(), nullptr);
    ASSERT_GE(first, 0);
    EXPECT_EQ(nullptr, getWebResult(first));  // nothing yet, and nothing recorded
    ASSERT_EQ(1, stepUntilDone(first));
    // A finished request answers 1 again and is recorded again.
    EXPECT_EQ(1, stepWebRequest(first));
    EXPECT_EQ("line one\nline two", takeString(getWebResult(first)));
    clearWebRequest(first);

    int second = startWebRequest("POST", url.c_str(), "k=v");
    // GET and POST draw from the same sequence of numbers.
    EXPECT_EQ(first + 1, second);
    ASSERT_EQ(1, stepUntilDone(second));
    clearWebRequest(second);
    // Handles are never reused, even after clearing.
    int third = startWebRequest("GET", url.c_str(), nullptr);
    EXPECT_EQ(first + 2, third);
    clearWebRequest(third);

    // The first request gives at least two finished events and a body, the second at least one
    // finished event. The third is never stepped.
    ASSERT_GE(recorder.events.size(), 4u);
    std::vector<Event> own;
    for (const Event &event : recorder.events) {
        if (event.handle == first) {
            own.push_back(event);
        }
    }
    ASSERT_GE(own.size(), 3u);
    // How many in-progress events come first depends on timing, so only their type is checked.
    // With five events, indices 0 and 1 are in progress and the last three are finished, finished,
    // body.
    for (size_t i = 0; i + 3 < own.size(); i++) {
        EXPECT_EQ(WEB_EVENT_IN_PROGRESS, own[i].type);
    }
    EXPECT_EQ(WEB_EVENT_FINISHED, own[own.size() - 3].type);
    EXPECT_EQ(WEB_EVENT_FINISHED, own[own.size() - 2].type);
    EXPECT_EQ(WEB_EVENT_BODY, own.back().type);
    EXPECT_EQ("line one\nline two", own.back().bytes);
    // 8 characters, a newline and 8 more make 17.
    EXPECT_EQ(17, own.back().count);
}

// A handle that was never given out must fail in each call that returns a result, be ignored by
// clear and close, and leave no event behind.
TEST_F(WebHandles, UnknownHandlesAnswerFailure) {
    EXPECT_EQ(-1, stepWebRequest(424242));
    EXPECT_EQ(nullptr, getWebResult(424242));
    clearWebRequest(424242);
    unsigned char buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(-1, sendToSocket(424242, buffer, 4));
    EXPECT_EQ(-1, readFromSocket(424242, buffer, 4));
    closeSocket(424242);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(WebHandles, FailedRequestStaysUntilCleared) {
    std::string url = "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/";
    int handle = startWebRequest("GET", url.c_str(), nullptr);
    EXPECT_EQ(-1, stepUntilDone(handle));
    // Stepping again repeats the failure, because the request keeps its state until it is cleared.
    EXPECT_EQ(-1, stepWebRequest(handle));
    EXPECT_EQ(WEB_EVENT_FAILED, recorder.events.back().type);
    EXPECT_EQ(nullptr, getWebResult(handle));
    clearWebRequest(handle);
}

// Why a request failed survives recording: no answer at all is the old
// failed event, an answer that is no usable HTTP answer an event of its own,
// and playback gives both back as -1 with the same kind.
TEST_F(WebHandles, TheKindOfFailureIsKeptAndRecorded) {
    server.setResponse("HTTP/1.0 404 Not Found\r\n\r\ngone");
    // A second server, so that a well-formed 404 and bytes with no status line can be tried in the
    // same loop.
    LoopbackServer garbled;
    garbled.setResponse("not HTTP at all");
    struct Case {
        std::string url;
        int failure;
        int recorded;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/",
         WEB_FAILURE_NO_ANSWER, WEB_EVENT_FAILED},
        {"http://127.0.0.1:" + std::to_string(server.port()) + "/missing.php",
         WEB_FAILURE_BAD_ANSWER, WEB_EVENT_FAILED_BAD_ANSWER},
        {"http://127.0.0.1:" + std::to_string(garbled.port()) + "/", WEB_FAILURE_BAD_ANSWER,
         WEB_EVENT_FAILED_BAD_ANSWER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        int handle = startWebRequest("GET", c.url.c_str(), nullptr);
        EXPECT_EQ(WEB_FAILURE_NONE, getWebRequestFailure(handle));
        EXPECT_EQ(-1, stepUntilDone(handle));
        EXPECT_EQ(c.failure, getWebRequestFailure(handle));
        EXPECT_EQ(c.recorded, recorder.events.back().type);
        clearWebRequest(handle);
        // Clearing forgets the kind of failure, so a caller has to ask for it first.
        EXPECT_EQ(WEB_FAILURE_NONE, getWebRequestFailure(handle));
    }

    QueuedPlayback playback;
    // Set before the requests start, so the address in them is never meant to be contacted.
    setWebEventPlayback(&playback);
    int refused = startWebRequest("GET", "http://127.0.0.1:1/", nullptr);
    int bad = startWebRequest("GET", "http://127.0.0.1:1/", nullptr);
    // Queued only now because the events must carry the handle numbers just given out.
    playback.pending = {{true, refused, WEB_EVENT_FAILED, 0, ""},
                        {true, bad, WEB_EVENT_FAILED_BAD_ANSWER, 0, ""}};
    EXPECT_EQ(-1, stepWebRequest(refused));
    EXPECT_EQ(-1, stepWebRequest(bad));
    EXPECT_EQ(WEB_FAILURE_NO_ANSWER, getWebRequestFailure(refused));
    EXPECT_EQ(WEB_FAILURE_BAD_ANSWER, getWebRequestFailure(bad));
    clearWebRequest(refused);
    clearWebRequest(bad);
    EXPECT_TRUE(playback.pending.empty());
}

TEST_F(WebHandles, ProxyFromSettingIsUsedForEveryRequest) {
    server.setResponse("HTTP/1.0 200 OK\r\n\r\nvia proxy");
    {
        TempSettingsFolder folder;
        folder.write("webProxy", "127.0.0.1:" + std::to_string(server.port()));
        // Must run while the temporary folder is the working directory. The folder is gone before
        // the request starts, so the loaded value has to outlive the file.
        loadWebProxySetting();
    }
    // Names under .invalid are reserved and never resolve, so an answer can only have come through
    // the proxy.
    int handle = startWebRequest("GET", "http://game.example.invalid/s.php?a=1", nullptr);
    ASSERT_EQ(1, stepUntilDone(handle));
    EXPECT_EQ("via proxy", takeString(getWebResult(handle)));
    clearWebRequest(handle);
    ASSERT_EQ(1u, server.requests().size());
    // A proxy needs the full URL in the request line, where a direct request would carry just the
    // path; the Host line still names the target.
    EXPECT_EQ(
        "GET http://game.example.invalid/s.php?a=1 HTTP/1.0\r\nHost: game.example.invalid\r\n\r\n",
        server.requests()[0]);
    setWebProxy("");  // empty means none: a direct request to a name that does not resolve
    handle = startWebRequest("GET", "http://game.example.invalid/s.php?a=1", nullptr);
    EXPECT_EQ(-1, stepUntilDone(handle));
    clearWebRequest(handle);
}

TEST_F(WebHandles, SocketsSendReceiveAndRecord) {
    server.setResponse("HTTP/1.0 200 OK\r\n\r\nraw reply");
    int handle = openSocketConnection("127.0.0.1", server.port());
    ASSERT_GE(handle, 0);
    std::string request = "GET / HTTP/1.0\r\n\r\n";
    int sent = 0;
    // Sending answers 0 while the connection is not ready yet, so it is tried again for about two
    // seconds; the first non-zero result ends the loop.
    for (int i = 0; i < 2000 && sent == 0; i++) {
        sent = sendToSocket(handle, (unsigned char *)request.data(), (int)request.size());
        ASSERT_GE(sent, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ((int)request.size(), sent);
    std::string received;
    // Deliberately smaller than the reply: its 28 bytes need at least four reads, which tests that
    // the pieces join up in order.
    unsigned char buffer[8];
    for (int i = 0; i < 5000; i++) {
        // A positive result is a number of bytes, 0 means nothing has arrived yet and a negative
        // one that the connection is over.
        int got = readFromSocket(handle, buffer, sizeof(buffer));
        if (got < 0) {
            break;  // the server closed after its reply
        }
        received.append((const char *)buffer, (size_t)got);
        if (got == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ("HTTP/1.0 200 OK\r\n\r\nraw reply", received);
    closeSocket(handle);

    std::string recorded;
    bool sawSend = false;
    for (const Event &event : recorder.events) {
        ASSERT_FALSE(event.web);
        EXPECT_EQ(handle, event.handle);
        if (event.type == SOCKET_EVENT_SENT && event.count > 0) {
            sawSend = true;
            EXPECT_EQ((int)request.size(), event.count);
        }
        if (event.type == SOCKET_EVENT_RECEIVED) {
            EXPECT_EQ(event.count, (int)event.bytes.size());
            // Joined across events, since the reply may be split differently on each run; only the
            // whole must equal what was received.
            recorded += event.bytes;
        }
    }
    EXPECT_TRUE(sawSend);
    EXPECT_EQ(received, recorded);
    // The end of the connection is itself recorded, and closing the handle afterwards adds no
    // event behind it.
    EXPECT_EQ(SOCKET_EVENT_RECEIVE_FAILED, recorder.events.back().type);

    int next = openSocketConnection("127.0.0.1", server.port());
    EXPECT_EQ(handle + 1, next);
    closeSocket(next);
    EXPECT_EQ(-1, openSocketConnection("127.0.0.1", 0));
    // The failed attempt used up its number.
    int after = openSocketConnection("127.0.0.1", server.port());
    // The numbers run: handle, + 1 for next, + 2 for the failed attempt, + 3 here.
    EXPECT_EQ(handle + 3, after);
    closeSocket(after);
}

TEST_F(WebHandles, PlaybackAnswersFromTheRecordingWithoutNetwork) {
    QueuedPlayback playback;
    setWebEventPlayback(&playback);
    // Points at a server that really is running, so any connection made by mistake would show in
    // its count at the end.
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    int handle = startWebRequest("GET", url.c_str(), nullptr);
    int other = startWebRequest("GET", url.c_str(), nullptr);
    EXPECT_EQ(handle + 1, other);
    std::string body = "two\nlines  and blanks \n";
    // The other handle's failure sits between the events of this one, to show that each handle
    // skips what is not its own.
    playback.pending = {{true, handle, WEB_EVENT_IN_PROGRESS, 0, ""},
                        {true, other, WEB_EVENT_FAILED, 0, ""},
                        {true, handle, WEB_EVENT_FINISHED, 0, ""},
                        {true, handle, WEB_EVENT_BODY, (int)body.size(), body}};
    EXPECT_EQ(0, stepWebRequest(handle));
    EXPECT_EQ(1, stepWebRequest(handle));
    // The body event keeps answering 1 until the body is taken.
    EXPECT_EQ(1, stepWebRequest(handle));
    EXPECT_EQ(1, stepWebRequest(handle));
    EXPECT_EQ(body, takeString(getWebResult(handle)));
    EXPECT_EQ(0, stepWebRequest(handle));  // nothing recorded for this frame
    EXPECT_EQ(nullptr, getWebResult(handle));
    // Still waiting in the queue although later events of the first handle were used up before it.
    EXPECT_EQ(-1, stepWebRequest(other));
    clearWebRequest(handle);
    clearWebRequest(other);
    EXPECT_TRUE(playback.pending.empty());

    int sock = openSocketConnection("127.0.0.1", server.port());
    playback.pending = {{false, sock, SOCKET_EVENT_SENT, 5, ""},
                        {false, sock, SOCKET_EVENT_RECEIVED, 6, "abcdef"},
                        {false, sock, SOCKET_EVENT_RECEIVED, 0, ""}};
    unsigned char data[16] = {0};
    // The result is the recorded count, not something worked out from the data passed in.
    EXPECT_EQ(5, sendToSocket(sock, data, 5));
    // A buffer too small for the recorded bytes fails and keeps the event.
    EXPECT_EQ(-1, readFromSocket(sock, data, 4));
    // The sent event is used up; both received events remain, including the one that did not fit
    // into 4 bytes.
    EXPECT_EQ(2u, playback.pending.size());
    // A send meeting received data fails and leaves it in place.
    EXPECT_EQ(-1, sendToSocket(sock, data, 5));
    // The same event succeeds once the buffer has room for its 6 bytes.
    EXPECT_EQ(6, readFromSocket(sock, data, sizeof(data)));
    EXPECT_EQ("abcdef", std::string((char *)data, 6));
    EXPECT_EQ(0, readFromSocket(sock, data, sizeof(data)));
    // With nothing left in the queue a socket read fails, unlike a web step, which answers 0 in
    // that case.
    EXPECT_EQ(-1, readFromSocket(sock, data, sizeof(data)));
    closeSocket(sock);

    // Gives the server's thread time to accept a stray connection, so that the count of 0 below
    // means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(0, server.connectionCount());
    // The recorder was attached throughout, so this shows that played-back calls are not recorded
    // again.
    EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
