// A page's request to the game server: one at a time, on the serial queue.
//
// Signed requests go to the server URL as "action=NAME", the fields before
// the ticket, the ticket, the fields after it; a GET carries them in the
// URL, a POST in the body.  Every answer is written to the log (never to
// standard output) under the request's label.
#ifndef BRICKLORE_PAGE_REQUEST_H
#define BRICKLORE_PAGE_REQUEST_H

#include <functional>
#include <memory>
#include <string>

#include "ostrakit/util/log/Log.h"

#include "protocol/serverResponse.h"

class PageComponent;
class WaitNotice;

// Shows a status key as an error and the page's way out.
using RequestFailure = std::function<void(const char *inStatusKey)>;

class PageRequest {
  public:
    // inLogLabel (kept, not copied) comes before each logged answer.  With
    // inNoticeWhileWaiting the waiting page gets the words of a long wait
    // (WaitNotice); requests that run behind a page at work (pings) do not.
    explicit PageRequest(const char *inLogLabel = "Web result = ",
                         bool inNoticeWhileWaiting = true);
    // A request still running is dropped.
    ~PageRequest();
    PageRequest(const PageRequest &) = delete;
    PageRequest &operator=(const PageRequest &) = delete;

    // Each drops a running request first.  The fields start with '&'.
    void get(const char *inAction, const std::string &inFields,
             const std::string &inAfterTicket = "");
    void post(const char *inAction, const std::string &inFields,
              const std::string &inAfterTicket = "");
    // The URL as given, without a ticket (the login's first steps).
    void getUnsigned(const std::string &inURL);

    void cancel();
    bool isRunning() const { return mHandle != -1; }

    // Moves the request on without taking its answer (held back answers).
    void stepOnly();
    // 0 while it runs, or with no request; -1 when it failed; 1 when
    // answered, with the body in *outBody.  Either end frees the request.
    int take(std::string *outBody);
    // take() in a step of inWaiter: once the request has ended it stops
    // showing the waiting icon.  The page gets the wait notice.
    int takeFor(PageComponent *inWaiter, std::string *outBody);
    // Puts the wait notice on inPage (once), for pages that step their
    // request without takeFor.
    void showWaitOn(PageComponent *inPage);
    // The answer once the request has ended, read by the conventions every
    // action follows.  Null while it runs; null too after a failed request
    // ("err_webRequest") or a refusal (inDeniedKey), which have gone to
    // inFail.
    std::unique_ptr<ServerResponse> takeResponseFor(PageComponent *inWaiter,
                                                    const char *inDeniedKey,
                                                    const RequestFailure &inFail);

    // Whole seconds since the request was made (0 when none runs).
    int getWaitedSeconds() const;
    // The running attempt (1 the first), 0 while it waits for its turn.
    int getAttempt() const;
    // Why it is not answered yet (kNone while nothing went wrong).
    RequestTrouble getTrouble() const;
    // "host:port" of the server the running request goes to.
    const std::string &getServerAddress() const { return mServerAddress; }
    WaitNotice *getWaitNotice() { return mNotice.get(); }

  private:
    void start(const char *inMethod, const std::string &inURL, const char *inBody);

    const char *mLogLabel;
    int mHandle = -1;
    long long mStartTime = 0;
    std::string mServerAddress;
    bool mNoticeWhileWaiting;
    std::unique_ptr<WaitNotice> mNotice;
};

// "host:port" of a URL (port 80 when it names none).
std::string serverAddressOf(const std::string &inURL);

// printf into a std::string, for request fields.
std::string fieldText(const char *inFormat, ...) OSTRAKIT_PRINTF_FORMAT(1, 2);

#endif
