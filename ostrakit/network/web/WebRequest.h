// One HTTP/1.0 request over its own TCP connection, advanced without
// blocking by calling step() once per frame.
#ifndef OSTRAKIT_WEB_REQUEST_H
#define OSTRAKIT_WEB_REQUEST_H

#include "ostrakit/network/LookupThread.h"

class HostAddress;
class Socket;

class WebRequest {
  public:
    // inMethod "GET" or "POST"; inBody null for none; inProxy null for a
    // direct connection, else "host" or "host:port" of an HTTP proxy.
    // Never blocks: the host name is resolved on a thread of its own.  A
    // URL or proxy that would make a broken request (blanks or control
    // characters, a port outside 1-65535) makes the request fail at once.
    WebRequest(const char *inMethod, const char *inURL, const char *inBody,
               const char *inProxy = nullptr);
    // Never waits for a lookup that is still running.
    ~WebRequest();
    WebRequest(const WebRequest &) = delete;
    WebRequest &operator=(const WebRequest &) = delete;

    // 0 in progress, 1 the body is available, -1 failed (and from then on).
    int step();

    // Why step() returned -1.
    enum Failure {
        kFailNone = -1,
        kFailBadPort = 0,
        kFailLookup,
        kFailConnect,
        kFailSend,
        kFailTooLarge,
        kFailNotFound,
        kFailBadResponse,
        kFailBadRequest,
        kNumFailures
    };
    Failure getFailure() const { return mFailure; }

    // A new NUL-terminated copy of the body once step() returned 1, else
    // null.  The body may hold zero bytes; outLength gives its true length.
    char *getResult(int *outLength = nullptr);

    // Each kind of failure (unknown host, refused connection, no such page,
    // ...) is written to the log once per run, with host and port only;
    // this forgets which were (for tests).
    static void forgetLoggedFailures();

    // Responses above this many bytes fail the request.
    static const int sMaxResponseBytes = 16 * 1024 * 1024;

    // The request text exactly as it goes on the wire (for diagnostics and
    // tests); not a copy.
    const char *getRequestText() const { return mRequest; }
    int getRequestLength() const { return mRequestLength; }

  protected:
    void fail(Failure inWhy);

    bool mError;
    Failure mFailure;
    char *mURL;
    char *mRequest;
    int mRequestLength;
    int mRequestPosition;

    char *mResponse;
    int mResponseLength;
    int mResponseCapacity;

    bool mResultReady;
    char *mResult;
    int mResultLength;

    HostAddress *mSuppliedAddress;
    HostAddress *mNumericalAddress;
    LookupThread::Result *mLookupThread;
    Socket *mSock;
};

#endif
