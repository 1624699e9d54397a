// Resolves one host address on a thread of its own.
//
// The thread runs detached and owns what it works on: its copy of the
// address and one share of the result box.  Its owner keeps the other share
// through a LookupThread::Result and may drop it at any time, even while a
// slow lookup is still running; whichever side finishes last frees the box.
#ifndef OSTRAKIT_LOOKUP_THREAD_H
#define OSTRAKIT_LOOKUP_THREAD_H

#include "ostrakit/system/MutexLock.h"
#include "ostrakit/system/Thread.h"

class HostAddress;

class LookupThread : public FinishedSignalThread {
  public:
    // Shared between the lookup thread and its owner.
    class Result {
      public:
        bool isLookupDone();
        // A new copy of the dotted address, or null (not done, or failed).
        HostAddress *getResult();
        // Gives up the owner's share; never waits for the lookup.
        void release();

      private:
        friend class LookupThread;
        Result();
        ~Result();
        void store(HostAddress *inNumericalAddress);
        void dropShare();

        MutexLock mLock;
        HostAddress *mNumericalAddress;
        bool mLookupDone;
        int mShares;
    };

    // Starts resolving a copy of inAddress and returns the owner's share of
    // the result (never null).  A dotted address needs no thread and is done
    // at once; if no thread can be started the result is at once done, with
    // no address.
    static Result *startLookup(const HostAddress *inAddress);

    void run() override;

  private:
    LookupThread(const HostAddress *inAddress, Result *inResult);
    ~LookupThread() override;

    HostAddress *mAddress;
    Result *mResult;
};

#endif
