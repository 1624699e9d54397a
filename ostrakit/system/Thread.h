// An operating-system thread that runs a subclass's run().
#ifndef OSTRAKIT_THREAD_H
#define OSTRAKIT_THREAD_H

#include "ostrakit/system/MutexLock.h"

class Thread {
  public:
    Thread();
    virtual ~Thread();

    virtual void run() = 0;

    // A detached thread deletes its own object when run() returns; it must
    // not be joined or deleted by anyone else.  Returns false when the
    // thread could not be created.
    bool start(bool inDetach = false);

    // Waits without limit for a started, non-detached thread to end.
    void join();

    virtual void sleep(unsigned long inTimeInMilliseconds);
    static void staticSleep(unsigned long inTimeInMilliseconds);

  protected:
    void *mNativeObjectPointer;
    bool mIsDetached;
    bool mStarted;
};

// A thread whose run() ends with setFinished(), so others can poll for it.
class FinishedSignalThread : public virtual Thread {
  public:
    FinishedSignalThread();
    virtual ~FinishedSignalThread();

    bool isFinished();
    void setFinished();

  protected:
    MutexLock *mFinishedLock;
    bool mFinished;
};

#endif
