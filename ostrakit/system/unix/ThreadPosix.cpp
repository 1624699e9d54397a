// POSIX threads, mutexes and sleeping behind the portable interface.
#include <errno.h>
#include <pthread.h>
#include <time.h>

#include "ostrakit/system/MutexLock.h"
#include "ostrakit/system/Thread.h"

MutexLock::MutexLock() {
    pthread_mutex_t *mutex = new pthread_mutex_t;
    // Null attributes give a default, non-recursive mutex, so a thread must not lock it again
    // while holding it.
    pthread_mutex_init(mutex, nullptr);
    mNativeObjectPointer = mutex;
}

MutexLock::~MutexLock() {
    pthread_mutex_t *mutex = static_cast<pthread_mutex_t *>(mNativeObjectPointer);
    pthread_mutex_destroy(mutex);
    delete mutex;
}

void MutexLock::lock() { pthread_mutex_lock(static_cast<pthread_mutex_t *>(mNativeObjectPointer)); }

void MutexLock::unlock() {
    pthread_mutex_unlock(static_cast<pthread_mutex_t *>(mNativeObjectPointer));
}

Thread::Thread() : mNativeObjectPointer(nullptr), mIsDetached(false), mStarted(false) {}

// Frees only the handle's storage and neither stops nor joins the thread. A joinable thread must
// be joined first, because threadEntry runs on this object.
Thread::~Thread() { delete static_cast<pthread_t *>(mNativeObjectPointer); }

static void *threadEntry(void *inThread) {
    Thread *thread = static_cast<Thread *>(inThread);
    thread->run();
    return nullptr;
}

namespace {
// Runs a detached thread and then deletes it, so its owner need not wait.
void *detachedEntry(void *inThread) {
    Thread *thread = static_cast<Thread *>(inThread);
    thread->run();
    delete thread;
    return nullptr;
}
}  // namespace

bool Thread::start(bool inDetach) {
    mIsDetached = inDetach;
    pthread_t *handle = new pthread_t;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes,
                                inDetach ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
    // The handle must be in place before the thread can possibly run (and,
    // when detached, delete this object).
    delete static_cast<pthread_t *>(mNativeObjectPointer);
    mNativeObjectPointer = handle;
    // Set before pthread_create, because a detached thread may finish and delete this object
    // before that call returns. For the same reason the success path below uses only locals.
    mStarted = !inDetach;
    int result = pthread_create(handle, &attributes, inDetach ? detachedEntry : threadEntry, this);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        mStarted = false;
        return false;
    }
    return true;
}

void Thread::join() {
    // Only a joinable thread that was started and not yet joined gets past this. mStarted is
    // cleared after the join because POSIX leaves a second join undefined.
    if (!mStarted || mIsDetached) {
        return;
    }
    pthread_join(*static_cast<pthread_t *>(mNativeObjectPointer), nullptr);
    mStarted = false;
}

void Thread::sleep(unsigned long inTimeInMilliseconds) { staticSleep(inTimeInMilliseconds); }

void Thread::staticSleep(unsigned long inTimeInMilliseconds) {
    struct timespec remaining;
    // 1500 ms becomes 1 s and 500,000,000 ns. The remainder is at most 999 ms, so tv_nsec stays
    // below the one billion that nanosleep requires.
    remaining.tv_sec = (time_t)(inTimeInMilliseconds / 1000);
    remaining.tv_nsec = (long)(inTimeInMilliseconds % 1000) * 1000000L;
    // A signal ends nanosleep early with the unslept time written back, so the loop continues with
    // the rest instead of starting over.
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
    }
}

FinishedSignalThread::FinishedSignalThread() : mFinishedLock(new MutexLock()), mFinished(false) {}

FinishedSignalThread::~FinishedSignalThread() { delete mFinishedLock; }

bool FinishedSignalThread::isFinished() {
    MutexLockHolder holder(mFinishedLock);
    return mFinished;
}

void FinishedSignalThread::setFinished() {
    MutexLockHolder holder(mFinishedLock);
    mFinished = true;
}
