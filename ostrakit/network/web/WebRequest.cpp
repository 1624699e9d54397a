/*
 * Runs one HTTP exchange as a state machine polled through step(). The constructor builds the
 * whole request text, checks it and starts the host lookup; step() then moves through lookup,
 * connect, send and receive, and finally cuts the body out of the response. The stage is not
 * stored as such: it follows from mSock, mRequestPosition and mResultReady, so these must change
 * in the order step() uses. Failures found by step() go through fail(), which closes the socket
 * and makes each later step() return -1. File-level flags shared by all requests limit the
 * warnings to one per kind of failure.
 */
#include "ostrakit/network/web/WebRequest.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>

#include "ostrakit/network/HostAddress.h"
#include "ostrakit/network/Socket.h"
#include "ostrakit/network/SocketClient.h"
#include "ostrakit/network/web/redactSecrets.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"

namespace {

// Every failure is logged as it happens; the first of each kind also as a
// warning with host and port only, so a player finds in log.txt why a login
// never finishes.
using FailureKind = WebRequest::Failure;

// Indexed by Failure value, so kFailNone (-1) must not be passed to logFailureOnce. Static storage
// starts the flags out false.
std::atomic<bool> sFailureLogged[WebRequest::kNumFailures];

// Only host and port: the URL's query and the body hold tickets and keys.
void logFailureOnce(FailureKind inKind, const HostAddress *inAddress) {
    // exchange() sets the flag and returns its old value in one atomic operation, so when two
    // threads report the same kind together only one of them logs it.
    if (sFailureLogged[inKind].exchange(true)) {
        return;
    }
    // The order must match the Failure enum, because inKind picks the text by position. A new kind
    // needs its entry at the same place here.
    static const char *const what[WebRequest::kNumFailures] = {
        "refused a port outside 1-65535",
        "cannot look up the host name",
        "cannot connect (connection refused, or host or network unreachable)",
        "the connection closed while sending the request",
        "the answer is too large",
        "no such page (404 Not Found)",
        "the answer is not an HTTP response",
        "refused a method, URL or proxy with blanks or control characters",
    };
    AppLog::warningF("Web request to %s port %d failed: %s",
                     inAddress != nullptr ? inAddress->mAddressString : "(unknown host)",
                     inAddress != nullptr ? inAddress->mPort : 0, what[inKind]);
}

// Largest single read. The response buffer must have this much free space before each receive
// call.
const int receiveChunkBytes = 5000;
// What one step() reads at most, so that a fast peer cannot hold the frame.
const int receiveBytesPerStep = 1024 * 1024;

// Blanks and control characters would end the request line early or
// smuggle extra header lines into the request.
bool isCleanRequestText(const char *inText) {
    // Read as unsigned, because where char is signed, bytes from 0x80 up would be negative and be
    // refused as control characters.
    for (const unsigned char *p = (const unsigned char *)inText; *p != '\0'; p++) {
        if (*p <= ' ' || *p == 0x7F) {
            return false;
        }
    }
    return true;
}

bool isCleanMethod(const char *inMethod) {
    if (inMethod == nullptr || inMethod[0] == '\0') {
        return false;
    }
    for (const char *p = inMethod; *p != '\0'; p++) {
        if (*p < 'A' || *p > 'Z') {
            return false;
        }
    }
    return true;
}

// Splits "host" or "host:port" into a new host string and the port; 80 when
// there is no colon or no number after it.  outPortValid is false for a
// number outside 1-65535.
char *splitHostAndPort(const char *inAddress, int *outPort, bool *outPortValid) {
    *outPort = 80;
    *outPortValid = true;
    const char *colon = strchr(inAddress, ':');
    if (colon == nullptr) {
        return stringDuplicate(inAddress);
    }
    std::string host(inAddress, (size_t)(colon - inAddress));
    const char *digits = colon + 1;
    // The sign is skipped only to test for a digit; strtol below still reads it. So "host:-5"
    // parses as -5 and is refused, "host:+81" gives 81, and "host:" or "host:x" keeps port 80.
    if (*digits == '+' || *digits == '-') {
        digits++;
    }
    if (isdigit((unsigned char)*digits)) {
        errno = 0;
        long port = strtol(colon + 1, nullptr, 10);
        if (errno != 0 || port < 1 || port > 65535) {
            *outPortValid = false;
        } else {
            *outPort = (int)port;
        }
    }
    return stringDuplicate(host.c_str());
}

// Case-insensitive search over bytes that may contain zeros.
bool containsIgnoreCase(const char *inData, int inLength, const char *inNeedle) {
    int needleLength = (int)strlen(inNeedle);
    // Data shorter than the needle never enters the loop, so a null inData with length 0 is not
    // read.
    for (int i = 0; i + needleLength <= inLength; i++) {
        int j = 0;
        while (j < needleLength &&
               tolower((unsigned char)inData[i + j]) == tolower((unsigned char)inNeedle[j])) {
            j++;
        }
        if (j == needleLength) {
            return true;
        }
    }
    return false;
}

}  // namespace

WebRequest::WebRequest(const char *inMethod, const char *inURL, const char *inBody,
                       const char *inProxy)
    : mError(false),
      mFailure(kFailNone),
      mURL(stringDuplicate(inURL != nullptr ? inURL : "")),
      mRequest(nullptr),
      mRequestLength(0),
      mRequestPosition(0),
      mResponse(nullptr),
      mResponseLength(0),
      mResponseCapacity(0),
      mResultReady(false),
      mResult(nullptr),
      mResultLength(0),
      mSuppliedAddress(nullptr),
      mNumericalAddress(nullptr),
      mLookupThread(nullptr),
      mSock(nullptr) {
    // An empty proxy string counts as no proxy, which the later null tests rely on.
    if (inProxy != nullptr && inProxy[0] == '\0') {
        inProxy = nullptr;
    }

    // The host-and-path follows "http://" (any case) or is the whole URL.
    const char *hostAndPath = mURL;
    char *scheme = stringLocateIgnoreCase(mURL, "http://");
    if (scheme != nullptr) {
        hostAndPath = scheme + strlen("http://");
    }
    const char *slash = strchr(hostAndPath, '/');
    std::string hostPart =
        slash != nullptr ? std::string(hostAndPath, (size_t)(slash - hostAndPath)) : hostAndPath;
    // A proxy needs the full URL in the request line, while a direct server gets only the part
    // from the first slash. With "host:8080/a?b" the direct target is "/a?b"; with no slash it is
    // "/".
    std::string target = inProxy != nullptr ? std::string(mURL) : (slash != nullptr ? slash : "/");

    const char *method = inMethod != nullptr ? inMethod : "GET";
    std::string request;
    request.reserve(target.size() + hostPart.size() + 128 +
                    (inBody != nullptr ? strlen(inBody) : 0));
    // Under HTTP/1.0 the server ends its answer by closing the connection, which is the end mark
    // step() waits for.
    request.append(method).append(" ").append(target).append(" HTTP/1.0\r\n");
    request.append("Host: ").append(hostPart).append("\r\n");
    if (inBody != nullptr) {
        // The length is taken up to the first zero byte, and the same count goes into the header
        // and the append, so the two agree.
        size_t bodyLength = strlen(inBody);
        char line[64];
        snprintf(line, sizeof(line), "Content-Length: %d\r\n", (int)bodyLength);
        request.append(line);
        request.append("Content-Type: application/x-www-form-urlencoded\r\n\r\n");
        request.append(inBody, bodyLength);
    } else {
        request.append("\r\n");
    }
    // The length leaves out the terminating NUL, which is stored only so that getRequestText() can
    // be read as a C string.
    mRequestLength = (int)request.size();
    mRequest = new char[request.size() + 1];
    memcpy(mRequest, request.c_str(), request.size() + 1);

    int port;
    bool portValid;
    char *connectHost =
        splitHostAndPort(inProxy != nullptr ? inProxy : hostPart.c_str(), &port, &portValid);
    // This is the peer actually connected to: the proxy when there is one, otherwise the URL's
    // host. It is made before the checks below because the log calls use its name.
    mSuppliedAddress = new HostAddress(connectHost, port);
    delete[] connectHost;

    // The early returns here and below leave mLookupThread null. That holds only because mError is
    // set with them: step() tests it before it uses the lookup.
    if (!isCleanMethod(method) || !isCleanRequestText(mURL) ||
        (inProxy != nullptr && !isCleanRequestText(inProxy))) {
        AppLog::infoF(
            "Error:  WebRequest refused a method, URL or proxy with blanks or control "
            "characters");
        mError = true;
        mFailure = kFailBadRequest;
        return;
    }
    if (!portValid) {
        AppLog::infoF("Error:  WebRequest refused a port outside 1-65535 for %s",
                      mSuppliedAddress->mAddressString);
        logFailureOnce(kFailBadPort, mSuppliedAddress);
        mError = true;
        mFailure = kFailBadPort;
        return;
    }
    mLookupThread = LookupThread::startLookup(mSuppliedAddress);
}

void WebRequest::forgetLoggedFailures() {
    for (std::atomic<bool> &logged : sFailureLogged) {
        logged = false;
    }
}

WebRequest::~WebRequest() {
    delete mSock;
    // The lookup may still be running and using the shared result, so this side gives up its share
    // instead of deleting it. The pointer is null once step() has taken the address, or if no
    // lookup was started.
    if (mLookupThread != nullptr) {
        mLookupThread->release();
    }
    delete mNumericalAddress;
    delete mSuppliedAddress;
    delete[] mURL;
    delete[] mRequest;
    delete[] mResponse;
    delete[] mResult;
}

// Closes the connection at once but keeps the addresses, URL and request text until the
// destructor, so getRequestText() stays valid after a failure.
void WebRequest::fail(Failure inWhy) {
    mError = true;
    mFailure = inWhy;
    if (mSock != nullptr) {
        delete mSock;
        mSock = nullptr;
    }
}

int WebRequest::step() {
    if (mError) {
        return -1;
    }
    if (mResultReady) {
        return 1;
    }
    // A null socket means the lookup stage. The socket is also null after the exchange ends, but
    // by then mResultReady or mError has returned above.
    if (mSock == nullptr) {
        if (!mLookupThread->isLookupDone()) {
            return 0;
        }
        // getResult() hands over a separate copy, so the share can be released right after.
        // Clearing the pointer keeps the destructor from releasing it a second time.
        mNumericalAddress = mLookupThread->getResult();
        mLookupThread->release();
        mLookupThread = nullptr;
        if (mNumericalAddress != nullptr) {
            char timedOut;
            // With timeout 0 the socket may come back still connecting. timedOut is therefore not
            // examined; isConnected() below tells how the attempt went.
            mSock = SocketClient::connectToServer(mNumericalAddress, 0, &timedOut);
        }
        if (mNumericalAddress == nullptr) {
            AppLog::infoF("Error:  WebRequest failed to lookup %s",
                          mSuppliedAddress->mAddressString);
            logFailureOnce(kFailLookup, mSuppliedAddress);
            fail(kFailLookup);
            return -1;
        }
        if (mSock == nullptr) {
            AppLog::infoF("Error:  WebRequest failed to construct socket to %s:%d",
                          mNumericalAddress->mAddressString, mNumericalAddress->mPort);
            // A refused connection on this machine fails here, at once.
            logFailureOnce(kFailConnect, mSuppliedAddress);
            fail(kFailConnect);
            return -1;
        }
    }

    int connected = mSock->isConnected();
    if (connected == 0) {
        return 0;
    }
    if (connected == -1) {
        AppLog::infoF("Error:  WebRequest failed to connect to %s:%d",
                      mNumericalAddress->mAddressString, mNumericalAddress->mPort);
        logFailureOnce(kFailConnect, mSuppliedAddress);
        fail(kFailConnect);
        return -1;
    }

    if (mRequestPosition < mRequestLength) {
        int sent = mSock->send((const unsigned char *)mRequest + mRequestPosition,
                               mRequestLength - mRequestPosition, false, true);
        if (sent == -1) {
            AppLog::infoF("Error:  WebRequest failed to connect to send full request");
            logFailureOnce(kFailSend, mSuppliedAddress);
            fail(kFailSend);
            return -1;
        }
        // A send may take only part of the request: if 200 of 300 bytes go out, the next step()
        // sends the last 100 from position 200. A result of -2 (would have to wait) leaves the
        // position alone and is retried.
        if (sent > 0) {
            mRequestPosition += sent;
        }
        return 0;
    }

    int lastReceived = 0;
    int readThisStep = 0;
    while (readThisStep < receiveBytesPerStep) {
        // Capacity starts at 8192 and doubles, capped at the response limit plus one chunk. As the
        // length never exceeds the limit when the loop comes round, even the capped buffer has
        // room for a full chunk.
        if (mResponseCapacity - mResponseLength < receiveChunkBytes) {
            int capacity = mResponseCapacity < 8192 ? 8192 : mResponseCapacity * 2;
            if (capacity > sMaxResponseBytes + receiveChunkBytes) {
                capacity = sMaxResponseBytes + receiveChunkBytes;
            }
            char *grown = new char[capacity];
            if (mResponseLength > 0) {
                memcpy(grown, mResponse, (size_t)mResponseLength);
            }
            delete[] mResponse;
            mResponse = grown;
            mResponseCapacity = capacity;
        }
        lastReceived =
            mSock->receive((unsigned char *)mResponse + mResponseLength, receiveChunkBytes, 0);
        if (lastReceived <= 0) {
            break;
        }
        mResponseLength += lastReceived;
        readThisStep += lastReceived;
        // Tested after each chunk, which keeps the buffer bound above true. A response of exactly
        // the limit still passes.
        if (mResponseLength > sMaxResponseBytes) {
            char *shown = redactSecrets(mURL);
            AppLog::infoF("Error:  WebRequest response exceeds %d bytes for URL:  %s",
                          sMaxResponseBytes, shown);
            delete[] shown;
            logFailureOnce(kFailTooLarge, mSuppliedAddress);
            fail(kFailTooLarge);
            return -1;
        }
    }
    // Either nothing more has arrived yet (-2) or this step's read quota is used up; reading
    // resumes in the next step().
    if (lastReceived != -1) {
        return 0;
    }

    // The peer closed the connection: the response is complete.
    delete mSock;
    // Must be cleared here, or a fail() call below would delete the socket again.
    mSock = nullptr;

    if (containsIgnoreCase(mResponse, mResponseLength, "404 Not Found")) {
        char *shown = redactSecrets(mURL);
        AppLog::infoF("Error:  WebRequest got 404 Not Found error for URL:  %s", shown);
        delete[] shown;
        logFailureOnce(kFailNotFound, mSuppliedAddress);
        fail(kFailNotFound);
        return -1;
    }

    const char *headerEnd = nullptr;
    if (mResponseLength >= 4) {
        // Searches by length, not as a string, since the response may contain zero bytes. The
        // first blank line ends the headers.
        headerEnd = (const char *)memmem(mResponse, (size_t)mResponseLength, "\r\n\r\n", 4);
    }
    if (headerEnd == nullptr) {
        std::string whole(mResponse != nullptr ? mResponse : "", (size_t)mResponseLength);
        AppLog::infoF("Error:  WebRequest got badly formatted response: %s", whole.c_str());
        logFailureOnce(kFailBadResponse, mSuppliedAddress);
        fail(kFailBadResponse);
        return -1;
    }
    const char *bodyStart = headerEnd + 4;
    // For a 120-byte response with the blank line at offset 80, the body starts at 84 and is 36
    // bytes long.
    mResultLength = mResponseLength - (int)(bodyStart - mResponse);
    mResult = new char[mResultLength + 1];
    memcpy(mResult, bodyStart, (size_t)mResultLength);
    mResult[mResultLength] = '\0';
    mResultReady = true;
    delete[] mResponse;
    mResponse = nullptr;
    mResponseLength = 0;
    mResponseCapacity = 0;
    return 1;
}

char *WebRequest::getResult(int *outLength) {
    if (!mResultReady) {
        if (outLength != nullptr) {
            *outLength = 0;
        }
        return nullptr;
    }
    // Copies the terminator too, so an empty body gives an empty string, not null. Each call makes
    // a new array for the caller to free with delete[].
    char *copy = new char[mResultLength + 1];
    memcpy(copy, mResult, (size_t)mResultLength + 1);
    if (outLength != nullptr) {
        *outLength = mResultLength;
    }
    return copy;
}
