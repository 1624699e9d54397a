// Numbers to and from bytes in big-endian order (most significant first),
// independent of the machine's own order.
#ifndef OSTRAKIT_TYPE_IO_H
#define OSTRAKIT_TYPE_IO_H

#include <stdint.h>

class TypeIO {
  public:
    // 4 bytes: the low 32 bits of the value; reading sign-extends.
    static void longToBytes(long inValue, unsigned char *outBytes);
    static long bytesToLong(const unsigned char *inBytes);

    // 2 bytes: the low 16 bits; reading sign-extends.
    static void shortToBytes(short inValue, unsigned char *outBytes);
    static short bytesToShort(const unsigned char *inBytes);

    // 8 bytes: the IEEE 754 double.
    static void doubleToBytes(double inValue, unsigned char *outBytes);
    static double bytesToDouble(const unsigned char *inBytes);

    // 4 bytes: the IEEE 754 single.
    static void floatToBytes(float inValue, unsigned char *outBytes);
    static float bytesToFloat(const unsigned char *inBytes);
};

#endif
