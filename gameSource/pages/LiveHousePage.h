// The base of every page shown while a house is checked out: it keeps the
// checkout alive with pings while the player is active, and sends the
// start and end notices of a self test.  One live-house request is in
// flight at a time, shared by all live pages.
#ifndef BRICKLORE_LIVE_HOUSE_PAGE_H
#define BRICKLORE_LIVE_HOUSE_PAGE_H

#include "ostrakit/util/SimpleVector.h"
#include "shell/GamePage.h"

class LiveHousePage : public GamePage {
  public:
    LiveHousePage();
    virtual ~LiveHousePage();

    virtual char isStale() { return mCheckoutStale; }
    virtual char didStartTestFail() { return mStartTestFailed; }
    virtual char isOutOfTime() { return mOutOfTime; }
    // Queue the notice; the next live page step sends it.
    virtual void startSelfTest();
    virtual void endSelfTest();
    // The player did something: pings go on for another while.
    virtual void actionHappened();

    virtual void step() override;
    virtual void makeActive(char inFresh) override;

    // A live-house request is in flight or queued.
    static char areRequestsPending();

    // Forgets the request in flight (its handle is cleared), the queue and
    // the ping time; for a fresh page set and tests.
    static void resetSharedState();

    static int getLastPingTime() { return sLastPingTime; }
    static void setLastPingTime(int inTime) { sLastPingTime = inTime; }

  protected:
    int mLastActionTime;
    char mCheckoutStale;
    char mOutOfTime;
    char mStartTestFailed;
    char mCurrentRequestForStartTest;

    static int sLastPingTime;
    // Owned action names, oldest first.
    static SimpleVector<char *> sPendingTestRequests;

  private:
    void sendLiveRequest(const char *inAction);
};

#endif
