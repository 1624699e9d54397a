// The lots of the painting auction as list_auctions reports them: the
// seconds until the server changes its prices, then one "id#price" token
// per lot, then "OK".  The prices only change on the server; the client
// shows them until the countdown runs out and then fetches them again.
#ifndef BRICKLORE_AUCTION_LOTS_H
#define BRICKLORE_AUCTION_LOTS_H

#include <time.h>

#include "ostrakit/util/SimpleVector.h"

class AuctionLots {
  public:
    AuctionLots() { clear(); }

    // No lots, no countdown.
    void clear();

    // Reads an answer that is no refusal, appending its lots; inNow is when
    // it arrived.  Lots that are not exactly "id#price" are skipped and
    // logged.  False when anything was wrong (fewer than 2 tokens, a bad
    // lot, no final "OK"); the good lots are kept all the same.
    bool read(const char *inBody, time_t inNow);

    int size() { return mIDs.size(); }
    // -1 outside 0 .. size()-1.
    int getID(int inIndex) {
        int *id = mIDs.getElement(inIndex);
        return id != nullptr ? *id : -1;
    }
    int getPrice(int inIndex) {
        int *price = mPrices.getElement(inIndex);
        return price != nullptr ? *price : -1;
    }

    // -1 before an answer.
    int getSecondsUntilUpdate() { return mSecondsUntilUpdate; }
    time_t getBaseTimestamp() { return mBaseTimestamp; }
    // The prices shown may no longer be the server's.
    bool isStale(time_t inNow);
    // Seconds left of the countdown (0 or less once it ran out).
    long getRemaining(time_t inNow);

  private:
    SimpleVector<int> mIDs;
    SimpleVector<int> mPrices;
    int mSecondsUntilUpdate;
    time_t mBaseTimestamp;
};

#endif
