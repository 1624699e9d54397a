/*
 * Keeps a checked-out house alive on the server and reports when a self test starts and ends. Both
 * kinds of message go through one shared request: a step first collects the answer in flight, then
 * sends the oldest queued notice, and only with neither to do considers a ping. The request, the
 * queue and the ping time are common to all live pages, while the result flags belong to the page
 * whose step takes the answer.
 */
#include "pages/LiveHousePage.h"

#include <string.h>

#include "ostrakit/game/game.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/PageRequest.h"
#include "protocol/loginState.h"
#include "protocol/serverResponse.h"

namespace {

// A ping is due this long after the last one (or the checkout)...
const int pingIntervalSeconds = 240;
// ...but only while the player acted this recently; an idle player lets
// the server expire the checkout.
const int activeWindowSeconds = 299;

int nowSeconds() { return (int)game_time(nullptr); }

// Shared by every live page.  Never destroyed, so that no exit-time
// destructor reaches into the request queue after it is gone.
PageRequest &liveRequest() {
    static PageRequest *request = new PageRequest("Server response:  ", false);
    return *request;
}

}  // namespace

int LiveHousePage::sLastPingTime = 0;
SimpleVector<char *> LiveHousePage::sPendingTestRequests;

LiveHousePage::LiveHousePage()
    : mLastActionTime(nowSeconds()),
      mCheckoutStale(false),
      mOutOfTime(false),
      mStartTestFailed(false),
      mCurrentRequestForStartTest(false) {
    if (sLastPingTime == 0) {
        sLastPingTime = nowSeconds();
    }
}

LiveHousePage::~LiveHousePage() {}

// The queue holds bare pointers, so each string is freed before the vector drops them. A ping time
// of 0 makes the next page constructed start the interval from its own creation.
void LiveHousePage::resetSharedState() {
    liveRequest().cancel();
    for (int i = 0; i < sPendingTestRequests.size(); i++) {
        delete[] * sPendingTestRequests.getElement(i);
    }
    sPendingTestRequests.deleteAll();
    sLastPingTime = 0;
}

char LiveHousePage::areRequestsPending() {
    return liveRequest().isRunning() || sPendingTestRequests.size() > 0;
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
        // A page that is merely shown again keeps its flags and its idle clock.
        return;
    }
    mLastActionTime = nowSeconds();
    mCheckoutStale = false;
    mOutOfTime = false;
    mStartTestFailed = false;
    mCurrentRequestForStartTest = false;
}

void LiveHousePage::sendLiveRequest(const char *inAction) {
    liveRequest().get(inAction, fieldText("&user_id=%d", userID));
    setWaiting(true, true);
    // Self test notices come through here too, so they also put the next ping off.
    sLastPingTime = nowSeconds();
}

void LiveHousePage::step() {
    if (liveRequest().isRunning()) {
        std::string body;
        int result = liveRequest().takeFor(this, &body);
        if (result == 0) {
            return;
        }
        if (result == -1) {
            mCheckoutStale = true;
            if (mCurrentRequestForStartTest) {
                mStartTestFailed = true;
            }
            AppLog::error("Web request FAILED!");
        } else {
            ServerResponse response(body.c_str());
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
        }
        return;
    }

    // Notices are sent even after the checkout has gone stale; only pings stop then.
    if (sPendingTestRequests.size() > 0) {
        char *action = *sPendingTestRequests.getElement(0);
        sPendingTestRequests.deleteElement(0);
        // Noted before sending, since the answer is taken in a later step, where a failed start
        // must be told apart from a failed ping or end notice.
        mCurrentRequestForStartTest = strcmp(action, "start_self_test") == 0;
        sendLiveRequest(action);
        delete[] action;
        return;
    }

    if (!mCheckoutStale) {
        int now = nowSeconds();
        // With the last ping at 1000, 1240 is too early and 1241 is due, provided the last action
        // was at 942 or later (1241 - 942 = 299).
        if (now > sLastPingTime + pingIntervalSeconds &&
            now - mLastActionTime <= activeWindowSeconds) {
            mCurrentRequestForStartTest = false;
            sendLiveRequest("ping_house");
        }
    }
}
