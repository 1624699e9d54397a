// A sink for bytes.  Multi-byte numbers are written big-endian (TypeIO).
#ifndef OSTRAKIT_OUTPUT_STREAM_H
#define OSTRAKIT_OUTPUT_STREAM_H

#include "ostrakit/io/Stream.h"

class OutputStream : public Stream {
  public:
    OutputStream() {}
    virtual ~OutputStream() {}

    // Writes inNumBytes; returns inNumBytes or -1 on failure.
    virtual long write(const unsigned char *inBuffer, long inNumBytes) = 0;

    virtual void flush() {}

    // The characters without the terminating NUL.
    long writeString(const char *inString);
    long writeByte(unsigned char inByte);
    long writeLong(long inLong);        // 4 bytes
    long writeShort(short inShort);     // 2 bytes
    long writeDouble(double inDouble);  // 8 bytes
    long writeFloat(float inFloat);     // 4 bytes

  protected:
    unsigned char mDoubleBuffer[8];
    unsigned char mLongBuffer[4];
    unsigned char mShortBuffer[2];
};

#endif
