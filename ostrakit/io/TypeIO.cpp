/*
 * Converts numbers with shifts on their value, so the machine's own byte order plays no part.
 * Signed and floating types are first turned into an unsigned pattern of the same width.
 */
#include "ostrakit/io/TypeIO.h"

#include <string.h>

// Fills from the last byte backwards: 0x0102 in 2 bytes stores 0x02 at index 1, then 0x01 at index
// 0. Bits above inNumBytes are dropped.
static void putBigEndian(uint64_t inValue, int inNumBytes, unsigned char *outBytes) {
    for (int i = inNumBytes - 1; i >= 0; i--) {
        outBytes[i] = (unsigned char)(inValue & 0xFF);
        inValue >>= 8;
    }
}

static uint64_t getBigEndian(const unsigned char *inBytes, int inNumBytes) {
    uint64_t value = 0;
    for (int i = 0; i < inNumBytes; i++) {
        value = (value << 8) | inBytes[i];
    }
    return value;
}

void TypeIO::longToBytes(long inValue, unsigned char *outBytes) {
    putBigEndian((uint64_t)(uint32_t)inValue, 4, outBytes);
}

long TypeIO::bytesToLong(const unsigned char *inBytes) {
    // The step through int32_t restores the sign: FF FF FF FE gives -2, where a 64-bit long would
    // otherwise get 4294967294.
    return (long)(int32_t)(uint32_t)getBigEndian(inBytes, 4);
}

void TypeIO::shortToBytes(short inValue, unsigned char *outBytes) {
    putBigEndian((uint64_t)(uint16_t)inValue, 2, outBytes);
}

short TypeIO::bytesToShort(const unsigned char *inBytes) {
    return (short)(int16_t)(uint16_t)getBigEndian(inBytes, 2);
}

void TypeIO::doubleToBytes(double inValue, unsigned char *outBytes) {
    uint64_t bits;
    // memcpy keeps the bit pattern, where a cast would convert the number. 1.0 becomes 3F F0 and
    // six zero bytes.
    memcpy(&bits, &inValue, sizeof(bits));
    putBigEndian(bits, 8, outBytes);
}

double TypeIO::bytesToDouble(const unsigned char *inBytes) {
    uint64_t bits = getBigEndian(inBytes, 8);
    double value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

void TypeIO::floatToBytes(float inValue, unsigned char *outBytes) {
    uint32_t bits;
    memcpy(&bits, &inValue, sizeof(bits));
    putBigEndian(bits, 4, outBytes);
}

float TypeIO::bytesToFloat(const unsigned char *inBytes) {
    uint32_t bits = (uint32_t)getBigEndian(inBytes, 4);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}
