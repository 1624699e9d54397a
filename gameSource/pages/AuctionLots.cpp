/*
 * Parses a lot list into parallel lists of ids and prices, and judges its age by the clock value
 * the caller passes in. Reading appends, so a new answer needs clear first or the old lots stay in
 * front.
 */
#include "pages/AuctionLots.h"

#include <stdio.h>
#include <string.h>

#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/serverResponse.h"

void AuctionLots::clear() {
    mIDs.deleteAll();
    mPrices.deleteAll();
    mSecondsUntilUpdate = -1;
    mBaseTimestamp = -1;
}

bool AuctionLots::read(const char *inBody, time_t inNow) {
    ServerResponse response(inBody);
    int numTokens = response.getNumTokens();
    if (numTokens < 2) {
        return false;
    }
    bool good = response.endsWithOK();
    mSecondsUntilUpdate = response.getInt(0);
    if (mSecondsUntilUpdate > 0) {
        mBaseTimestamp = inNow;
    }
    // Token 0 is the countdown and the last token is the closing OK, so three tokens hold one lot.
    for (int i = 1; i < numTokens - 1; i++) {
        int numParts = 0;
        char **parts = split(response.getToken(i), "#", &numParts);
        int id = 0, price = 0;
        if (numParts == 2) {
            sscanf(parts[0], "%d", &id);
            sscanf(parts[1], "%d", &price);
            mIDs.push_back(id);
            mPrices.push_back(price);
        } else {
            AppLog::infoF("Unexpected number of parts on auction list line: %d\n", numParts);
            good = false;
        }
        for (int p = 0; p < numParts; p++) {
            delete[] parts[p];
        }
        delete[] parts;
    }
    return good;
}

bool AuctionLots::isStale(time_t inNow) {
    // With 60 seconds read at time 1000, the list is stale from 1060 on; a cleared list is stale
    // at once.
    return mSecondsUntilUpdate <= 0 || inNow - mBaseTimestamp >= mSecondsUntilUpdate;
}

long AuctionLots::getRemaining(time_t inNow) {
    return (long)(mBaseTimestamp + mSecondsUntilUpdate - inNow);
}
