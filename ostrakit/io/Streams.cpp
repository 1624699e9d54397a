/*
 * Builds the typed reads and writes on the virtual read and write of the derived stream, with
 * TypeIO setting the byte order. Numbers pass through the member buffers, so one stream must not
 * serve two threads at once.
 */
#include <string.h>

#include "ostrakit/io/InputStream.h"
#include "ostrakit/io/OutputStream.h"
#include "ostrakit/io/TypeIO.h"

long InputStream::readByte(unsigned char *outByte) {
    // Read into a local so that *outByte keeps its value when nothing arrives.
    unsigned char byte;
    long got = read(&byte, 1);
    if (got == 1) {
        *outByte = byte;
    }
    return got;
}

// If only 3 bytes arrive, the result is 3 and *outLong is untouched, so callers must compare with
// 4 and not just test for -1.
long InputStream::readLong(long *outLong) {
    long got = read(mLongBuffer, 4);
    if (got == 4) {
        *outLong = TypeIO::bytesToLong(mLongBuffer);
    }
    return got;
}

long InputStream::readShort(short *outShort) {
    long got = read(mShortBuffer, 2);
    if (got == 2) {
        *outShort = TypeIO::bytesToShort(mShortBuffer);
    }
    return got;
}

long InputStream::readDouble(double *outDouble) {
    long got = read(mDoubleBuffer, 8);
    if (got == 8) {
        *outDouble = TypeIO::bytesToDouble(mDoubleBuffer);
    }
    return got;
}

long InputStream::readFloat(float *outFloat) {
    long got = read(mLongBuffer, 4);
    if (got == 4) {
        *outFloat = TypeIO::bytesToFloat(mLongBuffer);
    }
    return got;
}

// Neither length nor end mark is written, so a reader must learn the length some other way.
long OutputStream::writeString(const char *inString) {
    return write(reinterpret_cast<const unsigned char *>(inString), (long)strlen(inString));
}

long OutputStream::writeByte(unsigned char inByte) { return write(&inByte, 1); }

long OutputStream::writeLong(long inLong) {
    TypeIO::longToBytes(inLong, mLongBuffer);
    return write(mLongBuffer, 4);
}

long OutputStream::writeShort(short inShort) {
    TypeIO::shortToBytes(inShort, mShortBuffer);
    return write(mShortBuffer, 2);
}

long OutputStream::writeDouble(double inDouble) {
    TypeIO::doubleToBytes(inDouble, mDoubleBuffer);
    return write(mDoubleBuffer, 8);
}

long OutputStream::writeFloat(float inFloat) {
    TypeIO::floatToBytes(inFloat, mLongBuffer);
    return write(mLongBuffer, 4);
}
