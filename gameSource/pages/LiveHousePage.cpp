/*
 * Keeps a house checkout alive and reports self tests through a single request slot. The slot, the
 * queue of notices and the last ping time are static, so they carry over from one live page to the
 * next, while the result flags belong to the page whose step takes the answer. Each step does one
 * thing in fixed order: poll the open request, else send the oldest notice, else ping if one is
 * due.
 */
#include "pages/LiveHousePage.h"

#include <string.h>

#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "protocol/serverResponse.h"
#include "protocol/ticketHash.h"

namespace {

// A ping is due this long after the last one (or the checkout)...
const int pingIntervalSeconds = 240;
// ...but only while the player acted this recently; an idle player lets
// the server expire the checkout.
const int activeWindowSeconds = 299;

int nowSeconds() { return (int)game_time(nullptr); }

}  // namespace

int LiveHousePage::sLastPingTime = 0;
int LiveHousePage::sWebRequest = -1;
SimpleVector<char *> LiveHousePage::sPendingTestRequests;

LiveHousePage::LiveHousePage()
    : mLastActionTime(nowSeconds()), mCheckoutStale(false), mOutOfTime(false),
      mStartTestFailed(false), mCurrentRequestForStartTest(false) {
    // Zero means that no time has been noted yet. Only then does a new page start the clock; later
    // pages must not push the next ping back.
    if (sLastPingTime == 0) {
        sLastPingTime = nowSeconds();
    }
}

LiveHousePage::~LiveHousePage() {}

// Queued names are owned by the queue, so each is deleted before the list is emptied.
void LiveHousePage::resetSharedState() {
    if (sWebRequest != -1) {
        clearWebRequestSerial(sWebRequest);
        sWebRequest = -1;
    }
    for (int i = 0; i < sPendingTestRequests.size(); i++) {
        delete[] *sPendingTestRequests.getElement(i);
    }
    sPendingTestRequests.deleteAll();
    sLastPingTime = 0;
}

char LiveHousePage::areRequestsPending() {
    return sWebRequest != -1 || sPendingTestRequests.size() > 0;
}

void LiveHousePage::startSelfTest() {
    sPendingTestRequests.push_back(stringDuplicate("start_self_test"));
}

void LiveHousePage::endSelfTest() {
    sPendingTestRequests.push_back(stringDuplicate("end_self_test"));
}

void LiveHousePage::actionHappened() { mLastActionTime = nowSeconds(); }

void LiveHousePage::makeActive(char inFresh) {
    if (!inFresh) {
        return;
    }
    // Opening the page counts as player activity. The shared slot, queue and ping time are left
    // alone, since they may hold work from the page before.
    mLastActionTime = nowSeconds();
    mCheckoutStale = false;
    mOutOfTime = false;
    mStartTestFailed = false;
    mCurrentRequestForStartTest = false;
}

void LiveHousePage::sendLiveRequest(const char *inAction) {
    char *ticket = getTicketHash();
    char *url = autoSprintf("%s?action=%s&user_id=%d&%s", serverURL != nullptr ? serverURL : "",
                            inAction, userID, ticket);
    delete[] ticket;
    sWebRequest = startWebRequestSerial("GET", url, nullptr);
    delete[] url;
    setWaiting(true, true);
    // Any request counts as a ping, so a self test notice also puts off the next one by a full
    // interval.
    sLastPingTime = nowSeconds();
}

void LiveHousePage::step() {
    if (sWebRequest != -1) {
        char *body;
        int result = takeWebAnswerSerial(&sWebRequest, &body);
        if (result == 0) {
            return;
        }
        setWaiting(false);
        // A lost request is treated like a refusal: the checkout can no longer be relied on, and a
        // failed start notice is flagged separately.
        if (result == -1) {
            mCheckoutStale = true;
            if (mCurrentRequestForStartTest) {
                mStartTestFailed = true;
            }
            AppLog::error("Web request FAILED!");
        } else {
            AppLog::infoF("Server response:  %s\n", body);
            ServerResponse response(body);
            // "OK" only as a whole word of an answer that is no refusal.
            if (response.isDenied() || !response.hasOK()) {
                mCheckoutStale = true;
                if (mCurrentRequestForStartTest) {
                    mStartTestFailed = true;
                }
                if (response.contains("OUT_OF_TIME")) {
                    mOutOfTime = true;
                }
            } else if (response.contains("SERVER_GOING_DOWN")) {
                showShutdownPendingWarning();
            }
            delete[] body;
        }
        // The step ends here even when an answer came, so a queued notice goes out on the next
        // step at the earliest.
        return;
    }

    // Notices go before pings and are sent even when the checkout is stale; only pings stop then.
    if (sPendingTestRequests.size() > 0) {
        char *action = *sPendingTestRequests.getElement(0);
        sPendingTestRequests.deleteElement(0);
        mCurrentRequestForStartTest = strcmp(action, "start_self_test") == 0;
        sendLiveRequest(action);
        delete[] action;
        return;
    }

    if (!mCheckoutStale) {
        int now = nowSeconds();
        // With the last ping at 1000, 1240 is still too early and 1241 is due. At 1241 the player
        // must have acted at 942 or later.
        if (now > sLastPingTime + pingIntervalSeconds &&
            now - mLastActionTime <= activeWindowSeconds) {
            mCurrentRequestForStartTest = false;
            sendLiveRequest("ping_house");
        }
    }
}
