// A source of bytes.  Multi-byte numbers are read big-endian (TypeIO).
#ifndef OSTRAKIT_INPUT_STREAM_H
#define OSTRAKIT_INPUT_STREAM_H

#include "ostrakit/io/Stream.h"

class InputStream : public Stream {
  public:
    InputStream() {}
    virtual ~InputStream() {}

    // Reads up to inNumBytes; returns the number read (fewer at the end of
    // the stream, with an error text set) or -1 on failure.
    virtual long read(unsigned char *inBuffer, long inNumBytes) = 0;

    // Each returns what read() returned for its bytes; the out-value is set
    // only when all of them arrived.
    long readByte(unsigned char *outByte);
    long readLong(long *outLong);        // 4 bytes
    long readShort(short *outShort);     // 2 bytes
    long readDouble(double *outDouble);  // 8 bytes
    long readFloat(float *outFloat);     // 4 bytes

  protected:
    unsigned char mDoubleBuffer[8];
    unsigned char mLongBuffer[4];
    unsigned char mShortBuffer[2];
};

#endif
