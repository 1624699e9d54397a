/*
 * Runs one web request at a time for a page, through a handle in which -1 means no request. The
 * starting methods build a URL or body, drop whatever still runs and hand over to start(), which
 * records the handle, the start time and the server's address. The owner then calls one of the
 * take methods in each step until it stops returning 0 or null. These are layered:
 * takeResponseFor() adds the checks on the answer to takeFor(), which adds the page's waiting
 * display to take().
 */
#include "pages/PageRequest.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/WaitNotice.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "protocol/serverResponse.h"
#include "protocol/ticketHash.h"
#include "shell/PageComponent.h"

namespace {

// The signed part shared by both methods: "action=NAME<fields>&<ticket><after>".
std::string signedQuery(const char *inAction, const std::string &inFields,
                        const std::string &inAfterTicket) {
    // The ticket arrives as a heap array owned here, so it is freed once the query holds its
    // characters. With action "end_rob_house" and fields "&user_id=5" the query reads
    // "action=end_rob_house&user_id=5&" and then the ticket.
    char *ticket = getTicketHash();
    std::string query = std::string("action=") + inAction + inFields + "&" + ticket + inAfterTicket;
    delete[] ticket;
    return query;
}

// Null until the login has asked the reflector.
std::string serverAddress() { return serverURL != nullptr ? serverURL : ""; }

}  // namespace

std::string fieldText(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    va_list again;
    // Measuring the text uses up the first argument list, so the writing pass needs a copy taken
    // beforehand.
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, inFormat, args);
    va_end(args);
    // A formatting error gives a negative length, which ends as an empty string just as a length
    // of 0 does.
    std::string text(length > 0 ? length : 0, '\0');
    if (length > 0) {
        // The size counts the terminator, which lands on the string's own. With plain length the
        // last character would be cut off.
        vsnprintf(&text[0], length + 1, inFormat, again);
    }
    va_end(again);
    return text;
}

std::string serverAddressOf(const std::string &inURL) {
    const char *hostAndPath = inURL.c_str();
    char *scheme = stringLocateIgnoreCase(hostAndPath, "http://");
    if (scheme != nullptr) {
        hostAndPath = scheme + strlen("http://");
    }
    // strcspn() gives the full length when neither character occurs, so a bare host works too.
    // "host/a?b" yields "host:80", while "host:8080/a" keeps its own port.
    std::string host(hostAndPath, strcspn(hostAndPath, "/?"));
    if (host.find(':') == std::string::npos) {
        host += ":80";
    }
    return host;
}

PageRequest::PageRequest(const char *inLogLabel, bool inNoticeWhileWaiting)
    : mLogLabel(inLogLabel), mNoticeWhileWaiting(inNoticeWhileWaiting) {}

PageRequest::~PageRequest() { cancel(); }

void PageRequest::get(const char *inAction, const std::string &inFields,
                      const std::string &inAfterTicket) {
    cancel();
    std::string query = signedQuery(inAction, inFields, inAfterTicket);
    start("GET", serverAddress() + "?" + query, nullptr);
}

void PageRequest::post(const char *inAction, const std::string &inFields,
                       const std::string &inAfterTicket) {
    cancel();
    std::string body = signedQuery(inAction, inFields, inAfterTicket);
    start("POST", serverAddress(), body.c_str());
}

void PageRequest::getUnsigned(const std::string &inURL) {
    cancel();
    start("GET", inURL, nullptr);
}

// Overwrites mHandle without clearing it, so callers must cancel() first or the old request could
// no longer be reached.
void PageRequest::start(const char *inMethod, const std::string &inURL, const char *inBody) {
    mHandle = startWebRequestSerial(inMethod, inURL.c_str(), inBody);
    mStartTime = (long long)game_time(nullptr);
    mServerAddress = serverAddressOf(inURL);
}

int PageRequest::getWaitedSeconds() const {
    return mHandle != -1 ? (int)((long long)game_time(nullptr) - mStartTime) : 0;
}

int PageRequest::getAttempt() const { return getWebRequestAttempt(mHandle); }

RequestTrouble PageRequest::getTrouble() const { return getWebRequestTrouble(mHandle); }

void PageRequest::showWaitOn(PageComponent *inPage) {
    // The notice is made once and kept for later requests of this object. The page gets a plain
    // pointer; ownership stays here, so the notice goes when the request object does.
    if (mNoticeWhileWaiting && mNotice == nullptr) {
        mNotice.reset(new WaitNotice(this));
        inPage->addComponent(mNotice.get());
    }
}

void PageRequest::cancel() {
    if (mHandle != -1) {
        clearWebRequestSerial(mHandle);
        // Resetting the handle makes a second cancel() do nothing, as when the destructor follows
        // an explicit one.
        mHandle = -1;
    }
}

void PageRequest::stepOnly() {
    if (mHandle != -1) {
        stepWebRequestSerial(mHandle);
    }
}

int PageRequest::take(std::string *outBody) {
    if (mHandle == -1) {
        return 0;
    }
    char *body = nullptr;
    // The handle goes in by address so that the call can clear it when the request ends. *outBody
    // is written only for result 1; otherwise it keeps what it held.
    int result = takeWebAnswerSerial(&mHandle, &body);
    if (result == 1) {
        AppLog::infoF("%s%s", mLogLabel, body);
        outBody->assign(body);
        delete[] body;
    }
    return result;
}

int PageRequest::takeFor(PageComponent *inWaiter, std::string *outBody) {
    showWaitOn(inWaiter);
    int result = take(outBody);
    // A failure also ends the waiting display. With no request take() gives 0, so the page's
    // waiting state is left alone.
    if (result != 0) {
        inWaiter->setWaiting(false);
    }
    return result;
}

std::unique_ptr<ServerResponse> PageRequest::takeResponseFor(PageComponent *inWaiter,
                                                             const char *inDeniedKey,
                                                             const RequestFailure &inFail) {
    std::string body;
    int result = takeFor(inWaiter, &body);
    if (result == 0) {
        return nullptr;
    }
    if (result == -1) {
        inFail("err_webRequest");
        return nullptr;
    }
    // Only a refusal is sorted out here. Any other answer is returned as it came, and the caller
    // must check its form before reading values.
    std::unique_ptr<ServerResponse> response(new ServerResponse(body.c_str()));
    if (response->isDenied()) {
        inFail(inDeniedKey);
        return nullptr;
    }
    return response;
}
