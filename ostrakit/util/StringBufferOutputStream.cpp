/*
 * Gathers written bytes in a growable vector that the stream owns and hands them out as fresh
 * arrays, which the caller frees with delete[].
 */
#include "ostrakit/util/StringBufferOutputStream.h"

#include <string.h>

StringBufferOutputStream::StringBufferOutputStream()
    : mCharacterVector(new SimpleVector<unsigned char>()) {}

StringBufferOutputStream::~StringBufferOutputStream() { delete mCharacterVector; }

long StringBufferOutputStream::write(const unsigned char *inBuffer, long inNumBytes) {
    if (inNumBytes <= 0) {
        return 0;
    }
    mCharacterVector->push_back(inBuffer, (int)inNumBytes);
    return inNumBytes;
}

char *StringBufferOutputStream::getString() const {
    int length = mCharacterVector->size();
    char *result = new char[length + 1];
    // For an empty vector getElement(0) is null, which memcpy must not receive even with a length
    // of zero.
    if (length > 0) {
        memcpy(result, mCharacterVector->getElement(0), (size_t)length);
    }
    result[length] = '\0';
    return result;
}

// The count is needed for data with zero bytes, where a string length would stop early.
unsigned char *StringBufferOutputStream::getBytes(int *outNumBytes) const {
    *outNumBytes = mCharacterVector->size();
    return mCharacterVector->getElementArray();
}
