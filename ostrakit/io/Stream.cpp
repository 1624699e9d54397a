/*
 * Holds at most one owned error text per stream: a new one frees the one before, and getLastError
 * hands out a copy that the caller must free.
 */
#include "ostrakit/io/Stream.h"

#include "ostrakit/util/stringUtils.h"

Stream::~Stream() { delete[] mLastError; }

char *Stream::getLastError() const {
    return mLastError != nullptr ? stringDuplicate(mLastError) : nullptr;
}

void Stream::clearLastError() {
    delete[] mLastError;
    mLastError = nullptr;
}

void Stream::setNewLastError(char *inErrorString) {
    delete[] mLastError;
    mLastError = inErrorString;
}

void Stream::setNewLastErrorConst(const char *inErrorString) {
    setNewLastError(stringDuplicate(inErrorString));
}
