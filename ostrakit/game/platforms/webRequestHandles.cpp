// The platform's integer handles for web requests and raw sockets.
//
// Handles come from two counters that start at 0 and only grow, in live use
// and in playback alike, so the n-th request of a replayed game gets the
// handle it had when it was recorded.
#include <stdio.h>
#include <string.h>

#include <map>

#include "ostrakit/game/game.h"
#include "ostrakit/game/platforms/webEventRecorder.h"
#include "ostrakit/network/HostAddress.h"
#include "ostrakit/network/Socket.h"
#include "ostrakit/network/SocketClient.h"
#include "ostrakit/network/web/WebRequest.h"
#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/SimpleVector.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"

namespace {

// The record owns its request, but the table holds plain pairs, so dropping a record frees nothing
// by itself. Whoever removes one must delete the request first.
struct WebRequestRecord {
    int handle;
    WebRequest *request;
};

// Owns sock on the same terms as WebRequestRecord owns its request.
struct SocketConnectionRecord {
    int handle;
    Socket *sock;
};

// Both tables are filled in live use only; handles given out during playback have no record here.
SimpleVector<WebRequestRecord> webRequestRecords;
SimpleVector<SocketConnectionRecord> socketConnectionRecords;
int nextWebRequestHandle = 0;
int nextSocketConnectionHandle = 0;
// Owned new[] copy, or null for no proxy; an empty string is never stored.
char *webProxy = nullptr;

// Why each failed handle failed, live and in playback alike.
std::map<int, int> webFailures;

// Each function that consults playback does so before it reaches a recorder call and returns from
// that branch, so played-back events are not recorded again.
WebEventRecorder *recorder = nullptr;
WebEventPlayback *playback = nullptr;

// Returns a position in the table, not a handle. It holds only until a record is removed, so look
// it up again after any deletion.
int findWebRequest(int inHandle) {
    for (int i = 0; i < webRequestRecords.size(); i++) {
        if (webRequestRecords.getElement(i)->handle == inHandle) {
            return i;
        }
    }
    return -1;
}

WebRequest *getRequestByHandle(int inHandle) {
    int index = findWebRequest(inHandle);
    if (index == -1) {
        AppLog::error("gameSDL - getRequestByHandle:  Requested WebRequest handle not found\n");
        return nullptr;
    }
    return webRequestRecords.getElement(index)->request;
}

int findSocket(int inHandle) {
    for (int i = 0; i < socketConnectionRecords.size(); i++) {
        if (socketConnectionRecords.getElement(i)->handle == inHandle) {
            return i;
        }
    }
    return -1;
}

Socket *getSocketByHandle(int inHandle) {
    int index = findSocket(inHandle);
    if (index == -1) {
        AppLog::error("gameSDL - getSocketByHandle:  Requested Socket handle not found\n");
        return nullptr;
    }
    return socketConnectionRecords.getElement(index)->sock;
}

void recordWeb(int inHandle, int inType, const char *inBody, int inBodyLength) {
    if (recorder != nullptr) {
        recorder->registerWebEvent(inHandle, inType, inBody, inBodyLength);
    }
}

void recordSocket(int inHandle, int inType, int inNumBytes, const unsigned char *inBytes) {
    if (recorder != nullptr) {
        recorder->registerSocketEvent(inHandle, inType, inNumBytes, inBytes);
    }
}

// Reduces the detailed reason to the two classes a recording can tell apart. An answer that was
// too large, not found or malformed counts as a bad answer; any reason not listed counts as no
// answer.
int failureOf(WebRequest::Failure inFailure) {
    switch (inFailure) {
        case WebRequest::kFailNone:
            return WEB_FAILURE_NONE;
        case WebRequest::kFailTooLarge:
        case WebRequest::kFailNotFound:
        case WebRequest::kFailBadResponse:
            return WEB_FAILURE_BAD_ANSWER;
        default:
            return WEB_FAILURE_NO_ANSWER;
    }
}

}  // namespace

void setWebEventRecorder(WebEventRecorder *inRecorder) { recorder = inRecorder; }

void setWebEventPlayback(WebEventPlayback *inPlayback) { playback = inPlayback; }

void setWebProxy(const char *inProxy) {
    // The old copy is freed and the pointer cleared first, so null or "" simply leaves no proxy
    // set.
    delete[] webProxy;
    webProxy = nullptr;
    if (inProxy != nullptr && inProxy[0] != '\0') {
        webProxy = stringDuplicate(inProxy);
    }
}

void loadWebProxySetting() {
    char *proxy = SettingsManager::getStringSetting("webProxy");
    setWebProxy(proxy);
    delete[] proxy;
}

int startWebRequest(const char *inMethod, const char *inURL, const char *inBody) {
    // The number is taken before the playback test so that the counter advances the same way in
    // both modes.
    int handle = nextWebRequestHandle++;
    if (playback != nullptr) {
        return handle;
    }
    WebRequestRecord record = {handle, new WebRequest(inMethod, inURL, inBody, webProxy)};
    webRequestRecords.push_back(record);
    return handle;
}

// Answers 0 while in progress, 1 when finished and -1 on failure. In playback each call uses up at
// most one event: with 0, 0, 1, body pending, the calls give 0, 0, 1, and then 1 again for as long
// as the body waits.
int stepWebRequest(int inHandle) {
    if (playback != nullptr) {
        int type;
        if (!playback->peekWebEvent(inHandle, &type)) {
            // No pending event reads as still in progress, not as a failure.
            return 0;
        }
        if (type == WEB_EVENT_BODY) {
            // The body waits until getWebResult takes it.
            return 1;
        }
        delete[] playback->takeWebEvent(inHandle);
        // Both failure types become -1 for the caller; the difference survives only in
        // webFailures, where getWebRequestFailure finds it.
        if (type == WEB_EVENT_FAILED || type == WEB_EVENT_FAILED_BAD_ANSWER) {
            webFailures[inHandle] =
                type == WEB_EVENT_FAILED ? WEB_FAILURE_NO_ANSWER : WEB_FAILURE_BAD_ANSWER;
            return -1;
        }
        return type;
    }
    WebRequest *request = getRequestByHandle(inHandle);
    if (request == nullptr) {
        // An unknown handle fails without a recorded event or an entry in webFailures.
        return -1;
    }
    int result = request->step();
    int recorded = result;
    if (result == -1) {
        // The reason is kept by handle, not asked of the request later, because playback has no
        // request object to ask.
        int failure = failureOf(request->getFailure());
        webFailures[inHandle] = failure;
        if (failure == WEB_FAILURE_BAD_ANSWER) {
            // Only the recorded type changes; the caller still receives -1 from result.
            recorded = WEB_EVENT_FAILED_BAD_ANSWER;
        }
    }
    recordWeb(inHandle, recorded, nullptr, 0);
    return result;
}

// A handle that has not failed, is unknown or has been cleared gives WEB_FAILURE_NONE.
int getWebRequestFailure(int inHandle) {
    auto found = webFailures.find(inHandle);
    return found != webFailures.end() ? found->second : WEB_FAILURE_NONE;
}

// In playback the first pending event is removed whether or not it is a body, so call this only
// after stepWebRequest has answered 1; an earlier call would use up a progress event. The caller
// takes over the new[] body.
char *getWebResult(int inHandle) {
    if (playback != nullptr) {
        int type;
        if (playback->peekWebEvent(inHandle, &type)) {
            char *body = playback->takeWebEvent(inHandle);
            if (type == WEB_EVENT_BODY && body != nullptr) {
                return body;
            }
            delete[] body;
        }
        AppLog::error("Expecting a web result body in playback file, but found none.");
        return nullptr;
    }
    WebRequest *request = getRequestByHandle(inHandle);
    if (request == nullptr) {
        return nullptr;
    }
    int length = 0;
    char *result = request->getResult(&length);
    // Only a real body is recorded; a null result leaves no event behind.
    if (result != nullptr) {
        recordWeb(inHandle, WEB_EVENT_BODY, result, length);
    }
    return result;
}

void clearWebRequest(int inHandle) {
    // Done ahead of the playback return because failures are stored in both modes.
    webFailures.erase(inHandle);
    if (playback != nullptr) {
        return;
    }
    int index = findWebRequest(inHandle);
    if (index == -1) {
        AppLog::error("gameSDL - clearWebRequest:  Requested WebRequest handle not found\n");
        return;
    }
    // The request goes before its record, since the record holds the pointer needed to delete it.
    delete webRequestRecords.getElement(index)->request;
    webRequestRecords.deleteElement(index);
}

int openSocketConnection(const char *inNumericalAddress, int inPort) {
    // The number is spent even if the connection fails: when handle 3 fails, the caller gets -1
    // and the next attempt gets 4. Playback counts every attempt too, so later handles stay in
    // step.
    int handle = nextSocketConnectionHandle++;
    if (playback != nullptr) {
        return handle;
    }
    if (inNumericalAddress == nullptr) {
        return -1;
    }
    HostAddress address(inNumericalAddress, inPort);
    char timedOut;
    Socket *sock = SocketClient::connectToServer(&address, 0, &timedOut);
    if (sock == nullptr) {
        return -1;
    }
    SocketConnectionRecord record = {handle, sock};
    // Reached only with a non-null socket, so a record found by getSocketByHandle has one to use.
    socketConnectionRecords.push_back(record);
    return handle;
}

// A failing send or receive answers -1 live, as its recorded event does
// when played back.
int sendToSocket(int inHandle, unsigned char *inData, int inDataLength) {
    if (playback != nullptr) {
        int type = -1;
        int count = 0;
        if (!playback->peekSocketEvent(inHandle, &type, &count)) {
            return -1;
        }
        // Received data stays pending for the readFromSocket call that will want it. Other events
        // are removed, even when they do not match a send, so an empty receive cannot block the
        // queue.
        if (!(type == SOCKET_EVENT_RECEIVED && count > 0)) {
            delete[] playback->takeSocketEvent(inHandle);
        }
        // Gives the recorded count, which may be less than inDataLength.
        return type == SOCKET_EVENT_SENT ? count : -1;
    }
    Socket *sock = getSocketByHandle(inHandle);
    if (sock == nullptr) {
        return -1;
    }
    int sent = 0;
    // While isConnected gives 0 nothing is sent, and the call answers and records 0 bytes, so the
    // caller can try again. Any other value, a negative one included, goes on to send, whose
    // result then decides.
    if (sock->isConnected() != 0) {
        sent = sock->send(inData, inDataLength, false, false);
        // -2 is turned into 0, so the caller sees "nothing sent this time" and not a failure.
        if (sent == -2) {
            sent = 0;
        }
    }
    if (sent < 0) {
        recordSocket(inHandle, SOCKET_EVENT_SEND_FAILED, 0, nullptr);
        return -1;
    }
    recordSocket(inHandle, SOCKET_EVENT_SENT, sent, nullptr);
    return sent;
}

int readFromSocket(int inHandle, unsigned char *inDataBuffer, int inBytesToRead) {
    if (playback != nullptr) {
        int type = -1;
        int count = 0;
        // An event of another type is left in place here, unlike in sendToSocket.
        if (!playback->peekSocketEvent(inHandle, &type, &count) || type != SOCKET_EVENT_RECEIVED) {
            return -1;
        }
        // An empty receive must still be removed, or it would answer every later read.
        if (count == 0) {
            delete[] playback->takeSocketEvent(inHandle);
            return 0;
        }
        // Tested before the event is taken, so nothing is copied or lost: with 100 bytes recorded
        // and room for 64 the answer is -1, and a later call with a larger buffer can still read
        // them.
        if (count > inBytesToRead) {
            AppLog::errorF(
                "gameSDL - readFromSocket:  Expecting to read at most %d bytes, but "
                "recording has %d bytes waiting\n",
                inBytesToRead, count);
            return -1;
        }
        unsigned char *bytes = playback->takeSocketEvent(inHandle);
        if (bytes == nullptr) {
            return -1;
        }
        memcpy(inDataBuffer, bytes, (size_t)count);
        delete[] bytes;
        return count;
    }
    Socket *sock = getSocketByHandle(inHandle);
    if (sock == nullptr) {
        return -1;
    }
    int got = 0;
    // Same scheme as in sendToSocket: not yet connected and -2 both count as 0 bytes, and only
    // other negative results are failures.
    if (sock->isConnected() != 0) {
        got = sock->receive(inDataBuffer, inBytesToRead, 0);
        if (got == -2) {
            got = 0;
        }
    }
    if (got < 0) {
        recordSocket(inHandle, SOCKET_EVENT_RECEIVE_FAILED, 0, nullptr);
        return -1;
    }
    // With 0 bytes the buffer holds nothing new, so null is passed, as registerSocketEvent
    // expects.
    recordSocket(inHandle, SOCKET_EVENT_RECEIVED, got, got > 0 ? inDataBuffer : nullptr);
    return got;
}

void closeSocket(int inHandle) {
    // Playback opened no real socket, so there is nothing to close or look up.
    if (playback != nullptr) {
        return;
    }
    int index = findSocket(inHandle);
    if (index == -1) {
        AppLog::error("gameSDL - closeSocket:  Requested Socket handle not found\n");
        return;
    }
    delete socketConnectionRecords.getElement(index)->sock;
    socketConnectionRecords.deleteElement(index);
}

// Works on the tables without looking at playback, so live handles are freed even if a playback
// source was installed later. The handle counters are not reset, so old numbers are not given out
// again.
void freeLingeringWebRequestsAndSockets() {
    for (int i = 0; i < webRequestRecords.size(); i++) {
        // The number logged is the position in the table, not the handle.
        AppLog::infoF("exiting: Deleting lingering web request %d\n", i);
        delete webRequestRecords.getElement(i)->request;
    }
    // Emptied after the loop so that no record keeps a pointer to a deleted request.
    webRequestRecords.deleteAll();
    webFailures.clear();
    for (int i = 0; i < socketConnectionRecords.size(); i++) {
        delete socketConnectionRecords.getElement(i)->sock;
    }
    socketConnectionRecords.deleteAll();
    setWebProxy(nullptr);
}
