// A non-recursive mutex over the operating system's own.
#ifndef OSTRAKIT_MUTEX_LOCK_H
#define OSTRAKIT_MUTEX_LOCK_H

class MutexLock {
  public:
    MutexLock();
    ~MutexLock();
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;

    // Waits without limit.
    void lock();
    void unlock();

  protected:
    void *mNativeObjectPointer;
};

// Holds a lock for the life of a scope.
class MutexLockHolder {
  public:
    explicit MutexLockHolder(MutexLock *inLock) : mLock(inLock) { mLock->lock(); }
    ~MutexLockHolder() { mLock->unlock(); }
    MutexLockHolder(const MutexLockHolder &) = delete;
    MutexLockHolder &operator=(const MutexLockHolder &) = delete;

  private:
    MutexLock *mLock;
};

#endif
