/*
 * Checks web requests, the socket layer, host addresses and secret redaction against live peers on
 * the loopback interface. A typical web test gives a LoopbackServer a canned answer or a mode,
 * builds a WebRequest whose URL carries that server's port, and drives it with runToEnd() until
 * step() answers 1 for success or -1 for failure. takeResult() then copies the body out and frees
 * the original. Tests build their own servers, but the log, the memory of logged failures and the
 * host lookup lock are process-wide, so a test that changes them must put them back. The last
 * group repeats the exchange with a python3 child process.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "loopbackServer.h"
#include "ostrakit/io/InputStream.h"
#include "ostrakit/network/HostAddress.h"
#include "ostrakit/network/NetworkFunctionLocks.h"
#include "ostrakit/network/Socket.h"
#include "ostrakit/network/SocketClient.h"
#include "ostrakit/network/web/WebRequest.h"
#include "ostrakit/network/web/redactSecrets.h"
#include "ostrakit/util/StringBufferOutputStream.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/log/PrintLog.h"

namespace {

// Reads back bytes held in memory.
class ByteInputStream : public InputStream {
  public:
    // Keeps its own copy, because callers pass temporary strings that are gone before the first
    // read.
    explicit ByteInputStream(const std::string &inBytes) : mBytes(inBytes), mPosition(0) {}
    long read(unsigned char *outBuffer, long inNumBytes) override {
        // Near the end the count is cut to what is left. With 16 bytes held, reads of 4, 9 and 4
        // give 4, 9 and 3, and a further read gives 0.
        long available = (long)mBytes.size() - mPosition;
        long count = inNumBytes < available ? inNumBytes : available;
        memcpy(outBuffer, mBytes.data() + mPosition, (size_t)count);
        mPosition += count;
        return count;
    }

  private:
    std::string mBytes;
    long mPosition;
};

// Steps like a frame loop (1 ms frames) until the request is no longer in
// progress or the deadline passes (then 0).
int runToEnd(WebRequest *inRequest, int inDeadlineMs = 10000) {
    // The steady clock does not jump when the system time is set, so the deadline stays true.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(inDeadlineMs);
    while (std::chrono::steady_clock::now() < end) {
        int result = inRequest->step();
        if (result != 0) {
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Zero matches neither 1 nor -1, so a stalled request fails the caller's check and does not
    // hang the whole run.
    return 0;
}

// Takes over the array from getResult() and frees it, so it can be called again on the same
// request for a fresh copy. A missing result becomes "<null>", which keeps a failed request apart
// from one with an empty body.
std::string takeResult(WebRequest *inRequest) {
    int length = -1;
    char *result = inRequest->getResult(&length);
    if (result == nullptr) {
        return "<null>";
    }
    // The reported length sets the size, not a terminator, so bodies with zero bytes inside come
    // through whole.
    std::string copy(result, (size_t)length);
    delete[] result;
    return copy;
}

std::string portText(int inPort) { return std::to_string(inPort); }

struct WireCase {
    const char *name;
    const char *method;
    std::string url;  // "%P" stands for the server's port
    // Null means no body at all, as in the GET cases. An empty string is a body of zero bytes and
    // still gives a Content-Length: 0 header.
    const char *body;
    bool viaProxy;  // connect to the server as proxy; the URL names elsewhere
    std::string expected;
};

std::string withPort(std::string inText, int inPort) {
    size_t at;
    while ((at = inText.find("%P")) != std::string::npos) {
        inText.replace(at, 2, portText(inPort));
    }
    return inText;
}

TEST(WebRequestWire, RequestTextIsExactlyWhatTheServerReceives) {
    std::string twelve = "abcdefghijkl";
    // 1024 * 1024 is the 1048576 in the expected Content-Length below. The cases keep bare
    // pointers into this string and into twelve, so both must outlive them.
    std::string largeBody(1024 * 1024, 'x');
    const WireCase cases[] = {
        {"get with port and query", "GET", "http://127.0.0.1:%P/server.php?action=x&id=5", nullptr,
         false, "GET /server.php?action=x&id=5 HTTP/1.0\r\nHost: 127.0.0.1:%P\r\n\r\n"},
        {"scheme in capitals", "GET", "HTTP://127.0.0.1:%P/a", nullptr, false,
         "GET /a HTTP/1.0\r\nHost: 127.0.0.1:%P\r\n\r\n"},
        {"no path", "GET", "http://127.0.0.1:%P", nullptr, false,
         "GET / HTTP/1.0\r\nHost: 127.0.0.1:%P\r\n\r\n"},
        {"no scheme", "GET", "127.0.0.1:%P/x", nullptr, false,
         "GET /x HTTP/1.0\r\nHost: 127.0.0.1:%P\r\n\r\n"},
        {"host name", "GET", "http://localhost:%P/n", nullptr, false,
         "GET /n HTTP/1.0\r\nHost: localhost:%P\r\n\r\n"},
        {"post 12 bytes", "POST", "http://127.0.0.1:%P/s.php", twelve.c_str(), false,
         "POST /s.php HTTP/1.0\r\nHost: 127.0.0.1:%P\r\nContent-Length: 12\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n\r\nabcdefghijkl"},
        {"post empty body", "POST", "http://127.0.0.1:%P/s.php", "", false,
         "POST /s.php HTTP/1.0\r\nHost: 127.0.0.1:%P\r\nContent-Length: 0\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n\r\n"},
        {"post large body", "POST", "http://127.0.0.1:%P/big", largeBody.c_str(), false,
         "POST /big HTTP/1.0\r\nHost: 127.0.0.1:%P\r\nContent-Length: 1048576\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n\r\n" +
             largeBody},
        {"through proxy", "GET", "http://game.example.invalid:8080/s.php?a=1", nullptr, true,
         "GET http://game.example.invalid:8080/s.php?a=1 HTTP/1.0\r\n"
         "Host: game.example.invalid:8080\r\n\r\n"},
        {"post through proxy", "POST", "http://game.example.invalid/s.php", "k=v", true,
         "POST http://game.example.invalid/s.php HTTP/1.0\r\nHost: game.example.invalid\r\n"
         "Content-Length: 3\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\nk=v"},
    };
    for (const WireCase &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.setResponse("HTTP/1.0 200 OK\r\nX: y\r\n\r\nbody of " + std::string(c.name));
        // The proxy cases name a host under .invalid, a domain reserved so that it does not
        // resolve. They can succeed only if the request connects to this address and leaves the
        // URL's host alone.
        std::string proxy = "127.0.0.1:" + portText(server.port());
        std::string url = withPort(c.url, server.port());
        WebRequest request(c.method, url.c_str(), c.body, c.viaProxy ? proxy.c_str() : nullptr);
        ASSERT_EQ(1, runToEnd(&request));
        EXPECT_EQ("body of " + std::string(c.name), takeResult(&request));
        std::vector<std::string> seen = server.requests();
        // Stops the test here on a mismatch, because seen[0] is read next. It also shows that one
        // request makes one exchange, with no retry.
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(withPort(c.expected, server.port()), seen[0]);
        EXPECT_EQ(seen[0], std::string(request.getRequestText(), request.getRequestLength()));
        // A finished request keeps answering 1 with the same body.
        EXPECT_EQ(1, request.step());
        EXPECT_EQ("body of " + std::string(c.name), takeResult(&request));
    }
}

TEST(WebRequestResponse, BodiesArriveByteForByte) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 generator(7);
    std::string mebibyte(1024 * 1024, '\0');
    for (char &c : mebibyte) {
        c = (char)(generator() & 0xFF);
    }
    // The explicit length is needed because the text holds zero bytes; without it the string would
    // end after "a". The blank line inside also shows that the body starts at the first blank line
    // and that later ones belong to it.
    std::string zeros("a\0b\0\0c\r\n\r\nd", 11);
    struct Case {
        const char *name;
        std::string response;
        std::string body;
    } cases[] = {
        {"headers only", "HTTP/1.0 200 OK\r\nA: b\r\n\r\n", ""},
        {"blank line only", "\r\n\r\n", ""},
        {"one mebibyte", "HTTP/1.0 200 OK\r\n\r\n" + mebibyte, mebibyte},
        {"zero bytes inside", "HTTP/1.0 200 OK\r\n\r\n" + zeros, zeros},
        {"other status still yields its body", "HTTP/1.0 500 Oops\r\n\r\nerr", "err"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.setResponse(c.response);
        std::string url = "http://127.0.0.1:" + portText(server.port()) + "/r";
        WebRequest request("GET", url.c_str(), nullptr);
        ASSERT_EQ(1, runToEnd(&request));
        std::string body = takeResult(&request);
        EXPECT_EQ(c.body.size(), body.size());
        // Compares inside EXPECT_TRUE so that a failure does not print a mebibyte of random bytes.
        // The size check before it reports a length difference.
        EXPECT_TRUE(c.body == body);
    }
}

TEST(WebRequestResponse, TricklingPeerCompletes) {
    LoopbackServer server;
    server.setResponse("HTTP/1.0 200 OK\r\n\r\nslow but complete", LoopbackServer::Mode::Trickle);
    std::string url = "http://127.0.0.1:" + portText(server.port()) + "/";
    WebRequest request("GET", url.c_str(), nullptr);
    EXPECT_EQ(1, runToEnd(&request));
    EXPECT_EQ("slow but complete", takeResult(&request));
}

// A response fails when it has no blank line or when "404 not found" stands anywhere in it, in any
// mix of case, even in the body of a 200 answer. Other error statuses count as success: the 500
// case in the test above yields its body.
TEST(WebRequestFailure, BadResponsesAndUnreachablePeersFail) {
    struct Case {
        const char *name;
        std::string response;
    } responses[] = {
        {"no blank line", "HTTP/1.0 200 OK\r\nOK"},
        {"empty response", ""},
        {"404 in status line", "HTTP/1.0 404 Not Found\r\n\r\nmissing"},
        {"404 in body, lower case", "HTTP/1.0 200 OK\r\n\r\nsorry: 404 not found here"},
        {"404 mixed case", "HTTP/1.0 200 OK\r\n\r\n404 NoT fOuNd"},
    };
    for (const Case &c : responses) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.setResponse(c.response);
        std::string url = "http://127.0.0.1:" + portText(server.port()) + "/";
        WebRequest request("GET", url.c_str(), nullptr);
        EXPECT_EQ(-1, runToEnd(&request));
        // Failure is final: stepping again must repeat -1 and not start a new attempt.
        EXPECT_EQ(-1, request.step());
        EXPECT_EQ("<null>", takeResult(&request));
    }

    std::string refused = "http://127.0.0.1:" + portText(LoopbackServer::refusedPort()) + "/";
    // One address fails at the connect and the other at the name lookup, so both early stages are
    // covered. The first pointer is borrowed from refused, which has to stay alive through the
    // loop.
    const char *unreachable[] = {refused.c_str(), "http://no-such-host.invalid/x"};
    for (const char *url : unreachable) {
        SCOPED_TRACE(url);
        WebRequest request("GET", url, nullptr);
        EXPECT_EQ(-1, runToEnd(&request));
        EXPECT_EQ(-1, request.step());
        EXPECT_EQ("<null>", takeResult(&request));
    }
}

// Keeps every log line (the message only) while installed.
class CaptureLog : public PrintLog {
  public:
    // Borrows the vector, which must outlive the time this log is installed.
    explicit CaptureLog(std::vector<std::string> *inLines) : mLines(inLines) {}
    using PrintLog::logStringV;
    void logStringV(const char *, int inLevel, const char *inFormatString,
                    va_list inArguments) override {
        // Higher numbers are less severe, so this keeps warnings and worse and drops the chatter
        // that would upset the exact comparison.
        if (inLevel > Log::WARNING_LEVEL) return;
        char line[1024];
        vsnprintf(line, sizeof(line), inFormatString, inArguments);
        mLines->push_back(line);
    }
    // Passes on to the other overload, so both ways into the log end in the same vector.
    void logStringV(int inLevel, const char *inFormatString, va_list inArguments) override {
        logStringV("", inLevel, inFormatString, inArguments);
    }

  private:
    std::vector<std::string> *mLines;
};

TEST(WebRequestFailure, EachFailureKindIsLoggedOnceWithHostAndPort) {
    std::vector<std::string> lines;
    AppLog::setLog(new CaptureLog(&lines));
    // Earlier tests in the same process may already have logged these kinds of failure, and a
    // remembered kind is not logged again. Clearing the memory makes the count start from nothing.
    WebRequest::forgetLoggedFailures();
    int refusedPort = LoopbackServer::refusedPort();
    LoopbackServer missing;
    missing.setResponse("HTTP/1.0 404 Not Found\r\n\r\nmissing");
    struct Case {
        std::string url;
        std::string expected;
    } cases[] = {
        {"http://127.0.0.1:" + portText(refusedPort) +
             "/server.php?action=check_hmac&ticket_hmac=0123456789abcdef",
         "Web request to 127.0.0.1 port " + portText(refusedPort) +
             " failed: cannot connect (connection refused, or host or network unreachable)"},
        {"http://no-such-host.invalid:8137/reflector.php?email=a%40b",
         "Web request to no-such-host.invalid port 8137 failed: cannot look up the host name"},
        {"http://127.0.0.1:" + portText(missing.port()) + "/gone.php?ticket_hmac=feedface",
         "Web request to 127.0.0.1 port " + portText(missing.port()) +
             " failed: no such page (404 Not Found)"},
    };
    // Two rounds of three cases make six failures, but three lines are expected: the second round
    // must add none.
    for (int round = 0; round < 2; round++) {
        for (const Case &c : cases) {
            WebRequest request("GET", c.url.c_str(), nullptr);
            EXPECT_EQ(-1, runToEnd(&request));
        }
    }
    // The capture log writes through a pointer to the local vector, so it has to be uninstalled
    // before this function returns.
    AppLog::setLog(nullptr);
    WebRequest::forgetLoggedFailures();
    // Once per kind, in the order they happened; never the query.
    std::vector<std::string> expected;
    for (const Case &c : cases) expected.push_back(c.expected);
    EXPECT_EQ(expected, lines);
    // The queries above carry ticket values. These checks name the leaked text directly if a query
    // ever reaches the log.
    for (const std::string &line : lines) {
        EXPECT_EQ(std::string::npos, line.find("ticket_hmac")) << line;
        EXPECT_EQ(std::string::npos, line.find("feedface")) << line;
    }
}

// A connection closed without an answer must count as a failure and not as a finished response
// with an empty body.
TEST(WebRequestFailure, PeerClosingBeforeAnsweringFails) {
    LoopbackServer server;
    server.setMode(LoopbackServer::Mode::CloseWithoutReading);
    std::string url = "http://127.0.0.1:" + portText(server.port()) + "/";
    WebRequest request("POST", url.c_str(), "a=b");
    EXPECT_EQ(-1, runToEnd(&request));
}

TEST(WebRequestFailure, MalformedURLsNeverReachTheServer) {
    LoopbackServer server;
    std::string base = "http://127.0.0.1:" + portText(server.port());
    std::string proxy = "127.0.0.1:" + portText(server.port());
    struct Case {
        const char *name;
        std::string url;
        // An empty string means no proxy and is turned into a null pointer when the request is
        // built.
        std::string proxy;
    } cases[] = {
        {"space in path", base + "/a b", ""},
        {"header injection", base + "/a\r\nX-Evil: 1", ""},
        {"tab", base + "/a\tb", ""},
        {"delete character", base + "/a\x7f", ""},
        {"port zero", "http://127.0.0.1:0/", ""},
        {"port too large", "http://127.0.0.1:65536/", ""},
        {"port overflowing int", "http://127.0.0.1:99999999999/", ""},
        {"negative port", "http://127.0.0.1:-80/", ""},
        {"proxy port too large", base + "/", "127.0.0.1:70000"},
        {"proxy with blank", base + "/", "127.0.0.1 :" + portText(server.port())},
        {"proxy with line break", base + "/", proxy + "\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WebRequest request("GET", c.url.c_str(), nullptr,
                           c.proxy.empty() ? nullptr : c.proxy.c_str());
        // The very first step must already answer -1, so the address is refused without waiting
        // for any network activity.
        EXPECT_EQ(-1, request.step());
        EXPECT_EQ(-1, runToEnd(&request, 200));
    }
    // The server notices connections in its own time. The pause lets a stray one be counted before
    // the count is compared with zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, server.connectionCount());
}

TEST(WebRequestFailure, PortWithoutNumberMeansEighty) {
    // "host:" scans no number, so the port is 80; the request text keeps
    // the host part as given.
    WebRequest request("GET", "http://127.0.0.1:/x", nullptr);
    // The text is complete as soon as the request is constructed. No step is taken, so nothing has
    // to listen on port 80.
    EXPECT_EQ(std::string("GET /x HTTP/1.0\r\nHost: 127.0.0.1:\r\n\r\n"), request.getRequestText());
}

TEST(WebRequestFailure, OversizedResponseFails) {
    LoopbackServer server;
    // The status line and blank line take 19 bytes, so the response is 19 bytes over the limit
    // although its body alone just meets it. The limit therefore covers the whole response,
    // headers included.
    std::string huge = "HTTP/1.0 200 OK\r\n\r\n" + std::string(WebRequest::sMaxResponseBytes, 'z');
    server.setResponse(huge);
    std::string url = "http://127.0.0.1:" + portText(server.port()) + "/";
    WebRequest request("GET", url.c_str(), nullptr);
    // Gives more time than the default 10 seconds, since far more data has to arrive before the
    // limit is passed.
    EXPECT_EQ(-1, runToEnd(&request, 30000));
    EXPECT_EQ("<null>", takeResult(&request));
}

TEST(WebRequestLiveness, SilentServerKeepsRequestInProgressAndDestructionIsPrompt) {
    LoopbackServer server;
    server.setMode(LoopbackServer::Mode::Hang);
    std::string url = "http://127.0.0.1:" + portText(server.port()) + "/";
    // Made on the heap so that the test picks the moment of destruction, while the exchange is
    // still open.
    WebRequest *request = new WebRequest("GET", url.c_str(), nullptr);
    // Keep stepping until the server has the whole request, then a while more.
    for (int i = 0; i < 200 && server.requests().empty(); i++) {
        EXPECT_EQ(0, request->step());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Shows that the request really was sent. Otherwise the steps below could be watching a
    // connection that is still being set up.
    ASSERT_EQ(1u, server.requests().size());
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(0, request->step());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // No answer will come, so a destructor that waited for one would hang here.
    delete request;
}

TEST(WebRequestLiveness, DestroyingDuringSlowLookupDoesNotWait) {
    // Holding the lookup lock makes every name lookup hang, as with a slow
    // resolver.  If step() or the destructor waited for the lookup, this
    // thread would deadlock on itself and the test would time out.
    LoopbackServer server;
    // Uses a name, not a dotted address, so that the request needs a lookup and runs into the held
    // lock.
    std::string url = "http://localhost:" + portText(server.port()) + "/";
    NetworkFunctionLocks::mGetHostByNameLock.lock();
    WebRequest *request = new WebRequest("GET", url.c_str(), nullptr);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(0, request->step());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    delete request;
    // A second request made meanwhile completes once the resolver is back.
    WebRequest later("GET", url.c_str(), nullptr);
    // This request is started while the lock is still held, so its lookup has to wait as well.
    EXPECT_EQ(0, later.step());
    // Must come before runToEnd(): with the lock still held, the lookup could not finish and the
    // deadline would pass with 0.
    NetworkFunctionLocks::mGetHostByNameLock.unlock();
    EXPECT_EQ(1, runToEnd(&later));
    // No response was set, so this is the server's default body.
    EXPECT_EQ("OK", takeResult(&later));
}

TEST(SocketLayer, ConnectSendReceiveAndClose) {
    LoopbackServer server;
    server.setResponse("HTTP/1.0 200 OK\r\n\r\nhello");
    HostAddress address("127.0.0.1", server.port());
    // Starts as true so that the check below proves the call clears it.
    char timedOut = true;
    // A timeout of -1 waits for the outcome, so a socket returned here is already connected. The
    // non-blocking test passes 0 and has to poll.
    Socket *sock = SocketClient::connectToServer(&address, -1, &timedOut);
    ASSERT_NE(nullptr, sock);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(1, sock->isConnected());
    unsigned char buffer[64];
    // Nothing sent yet, so nothing arrives: -2, not a close.
    EXPECT_EQ(-2, sock->receive(buffer, sizeof(buffer), 0));
    EXPECT_EQ(-2, sock->receive(buffer, sizeof(buffer), 30));
    const char *request = "GET / HTTP/1.0\r\n\r\n";
    EXPECT_EQ((int)strlen(request),
              sock->send((const unsigned char *)request, (int)strlen(request), true, false));
    // Blocking receive of more than the response: returns what came before close.
    int got = sock->receive(buffer, sizeof(buffer), -1);
    // 19 bytes of header and 5 of "hello" make 24, less than the 64 asked for. The blocking call
    // ends early because the peer closes.
    ASSERT_EQ(24, got);
    EXPECT_EQ("HTTP/1.0 200 OK\r\n\r\nhello", std::string((char *)buffer, 24));
    EXPECT_EQ(-1, sock->receive(buffer, sizeof(buffer), 0));
    HostAddress *peer = sock->getRemoteHostAddress();
    ASSERT_NE(nullptr, peer);
    EXPECT_STREQ("127.0.0.1", peer->mAddressString);
    EXPECT_EQ(server.port(), peer->mPort);
    delete peer;
    sock->breakConnection();
    // Breaking the connection a second time must do no harm. Sending afterwards must report -1.
    sock->breakConnection();
    EXPECT_EQ(-1, sock->send((const unsigned char *)"x", 1, false));
    delete sock;
}

TEST(SocketLayer, NonBlockingConnectCompletesInBackground) {
    LoopbackServer server;
    HostAddress address("127.0.0.1", server.port());
    char timedOut = false;
    Socket *sock = SocketClient::connectToServer(&address, 0, &timedOut);
    ASSERT_NE(nullptr, sock);
    int state = 0;
    // isConnected() answers 0 while the connect is pending, 1 when it is up and -1 when it failed.
    // Up to 1000 polls of 1 ms allow at least a second for it to settle.
    for (int i = 0; i < 1000 && state == 0; i++) {
        state = sock->isConnected();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(1, state);
    delete sock;

    HostAddress refused("127.0.0.1", LoopbackServer::refusedPort());
    Socket *failed = SocketClient::connectToServer(&refused, 0, &timedOut);
    // A refusal may be known at once, which gives null, or later, which gives a socket that turns
    // to -1. Both are accepted.
    if (failed != nullptr) {
        // Refusal may only show once the background connect finishes.
        state = 0;
        for (int i = 0; i < 1000 && state == 0; i++) {
            state = failed->isConnected();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(-1, state);
        delete failed;
    }
    EXPECT_EQ(nullptr, SocketClient::connectToServer(&refused, -1, &timedOut));
    HostAddress badPort("127.0.0.1", 0);
    EXPECT_EQ(nullptr, SocketClient::connectToServer(&badPort, -1, &timedOut));
}

TEST(HostAddressTest, LookupCopyAndStoredForm) {
    HostAddress named("localhost", 4321);
    EXPECT_FALSE(named.isNumerical());
    // The answer is a separate object that the caller deletes, also when the address was numerical
    // from the start, as with the dotted one below.
    HostAddress *numerical = named.getNumericalAddress();
    ASSERT_NE(nullptr, numerical);
    EXPECT_STREQ("127.0.0.1", numerical->mAddressString);
    EXPECT_EQ(9, numerical->mAddressLength);
    EXPECT_EQ(4321, numerical->mPort);
    EXPECT_TRUE(numerical->isNumerical());
    delete numerical;

    HostAddress dotted("10.1.2.3", 80);
    HostAddress *same = dotted.getNumericalAddress();
    ASSERT_NE(nullptr, same);
    EXPECT_STREQ("10.1.2.3", same->mAddressString);
    delete same;

    HostAddress missing("no-such-host.invalid", 80);
    EXPECT_EQ(nullptr, missing.getNumericalAddress());
    HostAddress empty("", 80);
    EXPECT_EQ(nullptr, empty.getNumericalAddress());

    StringBufferOutputStream out;
    // 4 bytes of length, 9 of "localhost" and 4 of port make 17. Both numbers are stored high byte
    // first: 4321 is 0x10E1, hence the final 0x10, 0xE1.
    ASSERT_EQ(17, named.serialize(&out));
    int numBytes = 0;
    unsigned char *bytes = out.getBytes(&numBytes);
    ASSERT_EQ(17, numBytes);
    const unsigned char expected[] = {0,   0,   0,   9,   'l', 'o', 'c',  'a', 'l',
                                      'h', 'o', 's', 't', 0,   0,   0x10, 0xE1};
    EXPECT_EQ(0, memcmp(expected, bytes, sizeof(expected)));

    // Starts with other values, so the checks below can pass only if deserialize() replaced all of
    // them.
    HostAddress back("placeholder", 1);
    ByteInputStream whole(std::string((char *)bytes, 17));
    EXPECT_EQ(17, back.deserialize(&whole));
    EXPECT_STREQ("localhost", back.mAddressString);
    EXPECT_EQ(9, back.mAddressLength);
    EXPECT_EQ(4321, back.mPort);

    // Short or damaged data leaves the address as it was.
    HostAddress kept("kept", 2);
    // One byte short: the name is complete but the port has 3 of its 4 bytes. The read must fail
    // without having stored the name already.
    ByteInputStream shortened(std::string((char *)bytes, 16));
    EXPECT_EQ(-1, kept.deserialize(&shortened));
    // Turns the length from 9 into 0x7F000009, over two thousand million. It must be refused
    // before it is used as a size.
    bytes[0] = 0x7F;  // a length far beyond any host name
    ByteInputStream damaged(std::string((char *)bytes, 17));
    EXPECT_EQ(-1, kept.deserialize(&damaged));
    EXPECT_STREQ("kept", kept.mAddressString);
    EXPECT_EQ(2, kept.mPort);
    delete[] bytes;
}

// A value runs up to the next "&", line break or end of text and is replaced by "...". The name
// has to stand on its own, so "myticket_hmac=keep" is left as it is.
TEST(RedactSecrets, HidesTicketAndMapKeyValues) {
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"http://h/s.php?action=a&user_id=3&sequence_number=7&ticket_hmac=ABC123",
         "http://h/s.php?action=a&user_id=3&sequence_number=7&ticket_hmac=..."},
        {"action=end&user_id=1&sequence_number=2&ticket_hmac=FF00&map_encryption_key=s3cret&x=1",
         "action=end&user_id=1&sequence_number=2&ticket_hmac=...&map_encryption_key=...&x=1"},
        {"POST http://h/ ticket_hmac=AA\nmap_encryption_key=bb",
         "POST http://h/ ticket_hmac=...\nmap_encryption_key=..."},
        {"plain text", "plain text"},
        {"myticket_hmac=keep", "myticket_hmac=keep"},
        {"", ""},
    };
    for (const Case &c : cases) {
        // The result is a new array even when nothing was hidden, and the caller frees it. Null
        // gives null.
        char *redacted = redactSecrets(c.in);
        EXPECT_STREQ(c.out, redacted);
        delete[] redacted;
    }
    EXPECT_EQ(nullptr, redactSecrets(nullptr));
}

}  // namespace

namespace {

// Python's http.server as an independent peer: it parses our request the way
// a real server does, and answers the way a real server does.
class PythonServer {
  public:
    PythonServer() : mPid(-1), mPort(-1) {
        std::string command = std::string("python3 ") + NET_TEST_ECHO_SERVER;
        mPipe = popen(command.c_str(), "r");
        // Waits until the script prints its port and process id. The id is needed because popen()
        // does not reveal it.
        if (mPipe != nullptr && fscanf(mPipe, "%d %d", &mPort, &mPid) != 2) {
            // A port of -1 makes the test's first assertion fail, so a missing python3 shows up at
            // once.
            mPort = -1;
        }
    }
    ~PythonServer() {
        // The guard matters because kill() with -1 would signal every process this user may
        // signal.
        if (mPid > 0) {
            // Has to come before pclose(), which waits for the child to exit and would otherwise
            // wait for a server that keeps running.
            kill(mPid, SIGTERM);
        }
        if (mPipe != nullptr) {
            pclose(mPipe);
        }
    }
    int port() const { return mPort; }

  private:
    FILE *mPipe;
    int mPid;
    int mPort;
};

TEST(WebRequestInterop, RealHTTPServerUnderstandsOurRequests) {
    PythonServer server;
    ASSERT_GT(server.port(), 0);
    std::string base = "http://127.0.0.1:" + portText(server.port());

    // The joined URL is a temporary that is gone after this statement, so the constructor must
    // take what it needs from it before returning.
    WebRequest get("GET", (base + "/s.php?action=list&user_id=4").c_str(), nullptr);
    ASSERT_EQ(1, runToEnd(&get));
    EXPECT_EQ("GET /s.php?action=list&user_id=4 host=127.0.0.1:" + portText(server.port()),
              takeResult(&get));

    // 41 bytes of fields and 70000 of filler make 70041. The peer reports the length and echoes
    // the body, so a cut or miscounted body shows in the comparison.
    std::string body = "action=end_rob_house&user_id=4&move_list=" + std::string(70000, 'm');
    WebRequest post("POST", (base + "/s.php").c_str(), body.c_str());
    ASSERT_EQ(1, runToEnd(&post));
    EXPECT_EQ("POST /s.php " + std::to_string(body.size()) +
                  " application/x-www-form-urlencoded\n" + body,
              takeResult(&post));

    WebRequest empty("POST", (base + "/e").c_str(), "");
    ASSERT_EQ(1, runToEnd(&empty));
    EXPECT_EQ("POST /e 0 application/x-www-form-urlencoded\n", takeResult(&empty));

    WebRequest missing("GET", (base + "/missing").c_str(), nullptr);
    EXPECT_EQ(-1, runToEnd(&missing));
}

}  // namespace
