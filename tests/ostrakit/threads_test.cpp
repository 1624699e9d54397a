/*
 * Checks joining, locking, self-deletion and the finished flag with small Thread subclasses whose
 * run methods leave a trace the test can read. Joined threads are inspected after join; detached
 * ones can only be followed through global counters, because their objects delete themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ostrakit/system/MutexLock.h"
#include "ostrakit/system/Thread.h"

namespace {

class SlowWriter : public Thread {
  public:
    void run() override {
        sleep(20);
        mDone = true;
    }
    // A plain bool is enough, as the test reads it only after join.
    bool mDone = false;
};

class Counter : public Thread {
  public:
    // Both pointers are borrowed and shared by all counters, so lock and total must outlive the
    // threads.
    Counter(MutexLock *inLock, long *inTotal) : mLock(inLock), mTotal(inTotal) {}
    void run() override {
        for (int i = 0; i < 100000; i++) {
            MutexLockHolder holder(mLock);
            // A read-modify-write that interleaving threads would tear.
            long value = *mTotal;
            *mTotal = value + 1;
        }
    }

  private:
    MutexLock *mLock;
    long *mTotal;
};

std::atomic<int> gDetachedRuns(0);
std::atomic<int> gDetachedDeletes(0);

class SelfDeleting : public Thread {
  public:
    ~SelfDeleting() override { gDetachedDeletes++; }
    void run() override { gDetachedRuns++; }
};

class Finisher : public FinishedSignalThread {
  public:
    explicit Finisher(MutexLock *inGate) : mGate(inGate) {}
    void run() override {
        // Blocks until the test releases the gate.
        mGate->lock();
        mGate->unlock();
        setFinished();
    }

  private:
    MutexLock *mGate;
};

}  // namespace

TEST(Thread, JoinWaitsForRunToEnd) {
    SlowWriter writer;
    ASSERT_TRUE(writer.start());
    writer.join();
    EXPECT_TRUE(writer.mDone);
    writer.join();  // a second join returns at once
}

TEST(MutexLock, SerialisesReadModifyWrite) {
    MutexLock lock;
    long total = 0;
    std::vector<Counter *> counters;
    for (int i = 0; i < 4; i++) {
        counters.push_back(new Counter(&lock, &total));
        ASSERT_TRUE(counters.back()->start());
    }
    for (Counter *counter : counters) {
        counter->join();
        delete counter;
    }
    EXPECT_EQ(total, 400000);
}

TEST(Thread, DetachedThreadDeletesItself) {
    int runsBefore = gDetachedRuns;
    int deletesBefore = gDetachedDeletes;
    for (int i = 0; i < 5; i++) {
        ASSERT_TRUE((new SelfDeleting())->start(true));
    }
    // Waits for the deletes, not the runs, because the destructor comes after run. The limit of
    // 500 rounds keeps a lost thread from hanging the test.
    for (int wait = 0; wait < 500 && gDetachedDeletes < deletesBefore + 5; wait++) {
        Thread::staticSleep(10);
    }
    EXPECT_EQ(gDetachedRuns, runsBefore + 5);
    EXPECT_EQ(gDetachedDeletes, deletesBefore + 5);
}

TEST(FinishedSignalThread, ReportsFinishOnlyAfterRun) {
    MutexLock gate;
    // Locked before the start, so run cannot reach setFinished however the threads are scheduled,
    // and the check below holds.
    gate.lock();
    Finisher finisher(&gate);
    ASSERT_TRUE(finisher.start());
    Thread::staticSleep(10);
    EXPECT_FALSE(finisher.isFinished());
    gate.unlock();
    finisher.join();
    EXPECT_TRUE(finisher.isFinished());
}
