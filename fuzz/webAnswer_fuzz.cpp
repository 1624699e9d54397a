// HTTP answers as the game's web request receives them: a loopback server
// in this process answers each request with the input's bytes and closes.
// The request must end (never hang), and when it succeeds its body is
// exactly what follows the answer's header.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fuzzSupport.h"
#include "ostrakit/network/web/WebRequest.h"

namespace {

// Opened once at startup and shared by all inputs, each of which takes its own connection from it.
int listener = -1;
int port = 0;

// Adding n to i, rather than subtracting it from the size, keeps the unsigned arithmetic from
// wrapping when the text is shorter than the word.
bool containsIgnoreCase(const std::string &inText, const char *inWord) {
    size_t n = strlen(inWord);
    for (size_t i = 0; i + n <= inText.size(); i++) {
        if (strncasecmp(inText.data() + i, inWord, n) == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Sending to a connection the request has already closed must return an error, not end the
    // process.
    signal(SIGPIPE, SIG_IGN);
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port was left at zero, so bind picks a free one and getsockname reads back which.
    if (listener < 0 || bind(listener, (sockaddr *)&address, sizeof(address)) != 0 ||
        listen(listener, 16) != 0 || getsockname(listener, (sockaddr *)&address, &length) != 0) {
        abort();
    }
    port = ntohs(address.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/server.php?action=x";
    WebRequest request("GET", url.c_str(), nullptr);
    int peer = -1;
    size_t sent = 0;
    bool closed = false;
    int result = 0;
    // One thread plays both client and server, so neither side may block for long; a step result
    // of 0 means the request is still under way.
    for (int round = 0; round < 20000 && result == 0; round++) {
        result = request.step();
        if (peer < 0) {
            pollfd p = {listener, POLLIN, 0};
            if (poll(&p, 1, 1) == 1) {
                peer = accept(listener, nullptr, nullptr);
            }
        } else if (!closed) {
            // Whatever the request says, the answer is the input.
            char discard[4096];
            // Drained before closing, since closing a TCP socket with unread data can reset the
            // connection and lose the answer's tail.
            while (recv(peer, discard, sizeof(discard), MSG_DONTWAIT) > 0) {
            }
            ssize_t n = sent < inSize ? send(peer, inData + sent, inSize - sent, MSG_DONTWAIT) : 0;
            if (n > 0) sent += (size_t)n;
            // A full send buffer is retried next round, while other errors end the answer early.
            // Empty input closes at once.
            if (sent >= inSize || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                close(peer);
                closed = true;
            }
        } else {
            usleep(50);
        }
    }
    if (peer >= 0 && !closed) close(peer);
    FUZZ_CHECK(result != 0, "the request never ended");

    std::string answer((const char *)inData, inSize);
    size_t headerEnd = answer.find("\r\n\r\n");
    // The 404 words count anywhere in the answer, even in its body.
    bool shouldSucceed =
        headerEnd != std::string::npos && !containsIgnoreCase(answer, "404 Not Found");
    FUZZ_CHECK((result == 1) == shouldSucceed, "the request %s an answer it should %s",
               result == 1 ? "took" : "refused", shouldSucceed ? "take" : "refuse");
    if (result == 1) {
        int length = -1;
        char *body = request.getResult(&length);
        // Skips the four bytes of the blank line: for "A\r\n\r\nhi", headerEnd is 1 and the body
        // starts at 5, giving "hi" with length 2.
        std::string expected = answer.substr(headerEnd + 4);
        FUZZ_CHECK(body != nullptr && length == (int)expected.size() &&
                       memcmp(body, expected.data(), expected.size()) == 0 && body[length] == 0,
                   "the body is not what followed the header");
        delete[] body;
    }
    return 0;
}
