#include "ostrakit/network/LookupThread.h"

#include "ostrakit/network/HostAddress.h"

LookupThread::Result::Result() : mNumericalAddress(nullptr), mLookupDone(false), mShares(2) {}

LookupThread::Result::~Result() { delete mNumericalAddress; }

bool LookupThread::Result::isLookupDone() {
    MutexLockHolder holder(&mLock);
    return mLookupDone;
}

HostAddress *LookupThread::Result::getResult() {
    MutexLockHolder holder(&mLock);
    if (mNumericalAddress == nullptr) {
        return nullptr;
    }
    return mNumericalAddress->copy();
}

void LookupThread::Result::store(HostAddress *inNumericalAddress) {
    MutexLockHolder holder(&mLock);
    delete mNumericalAddress;
    mNumericalAddress = inNumericalAddress;
    mLookupDone = true;
}

void LookupThread::Result::dropShare() {
    bool last;
    {
        MutexLockHolder holder(&mLock);
        mShares--;
        last = (mShares == 0);
    }
    if (last) {
        delete this;
    }
}

void LookupThread::Result::release() { dropShare(); }

LookupThread::LookupThread(const HostAddress *inAddress, Result *inResult)
    : mAddress(inAddress->copy()), mResult(inResult) {}

LookupThread::~LookupThread() {
    delete mAddress;
    if (mResult != nullptr) {
        mResult->dropShare();
    }
}

LookupThread::Result *LookupThread::startLookup(const HostAddress *inAddress) {
    Result *result = new Result();
    if (inAddress->isNumerical()) {
        // Nothing to resolve, so no thread to start: done at once.
        result->store(inAddress->copy());
        result->dropShare();
        return result;
    }
    LookupThread *thread = new LookupThread(inAddress, result);
    if (!thread->start(true)) {
        // Nothing runs: report a failed lookup and give up both shares'
        // worth of the thread's claim here.
        result->store(nullptr);
        delete thread;
    }
    return result;
}

void LookupThread::run() {
    HostAddress *numerical = mAddress->getNumericalAddress();
    mResult->store(numerical);
    setFinished();
    // The destructor (run by the detached thread itself) drops our share.
}
