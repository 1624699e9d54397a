/*
 * Builds the fixed 54-byte header that precedes raw AIFF sample data. getAIFFHeader checks the
 * layout, lowers the frame count to what getAIFFMaxSampleFrames allows, and only then derives the
 * chunk sizes, so they fit their 32-bit fields. The put helpers write numbers big-endian on any
 * host.
 */
#include "ostrakit/sound/formats/aiff.h"

#include <climits>
#include <cstring>

namespace {

bool validLayout(int inNumChannels, int inSampleSizeInBits) {
    return inNumChannels >= 1 && inNumChannels <= 0xFFFF && inSampleSizeInBits >= 1 &&
           inSampleSizeInBits <= 32;
}

uint64_t bytesPerFrame(int inNumChannels, int inSampleSizeInBits) {
    // Each sample is rounded up to whole bytes: 2 channels of 12 bits take 2 x 2 = 4 bytes. A
    // valid layout gives at least 1, so dividing by it is defined.
    return (uint64_t)inNumChannels * (uint64_t)((inSampleSizeInBits + 7) / 8);
}

void putBig16(unsigned char *outBytes, uint32_t inValue) {
    outBytes[0] = (unsigned char)(inValue >> 8);
    outBytes[1] = (unsigned char)inValue;
}

void putBig32(unsigned char *outBytes, uint32_t inValue) {
    for (int i = 0; i < 4; i++) {
        outBytes[i] = (unsigned char)(inValue >> (24 - 8 * i));
    }
}

// The rate as an 80-bit IEEE 754 extended number: sign and 15-bit exponent
// (bias 16383), then a 64-bit mantissa with an explicit integer bit.
void putExtendedRate(unsigned char *outBytes, uint32_t inRate) {
    memset(outBytes, 0, 10);
    if (inRate < 65536) {
        // Exponent 2^15 with the rate in the top 16 mantissa bits: equal to
        // the rate, and the form existing files and readers already have.
        outBytes[0] = 0x40;
        outBytes[1] = 0x0E;
        putBig16(outBytes + 2, inRate);
        return;
    }
    int topBit = 31;
    while ((inRate >> topBit) == 0) {
        topBit--;
    }
    // For 96000 the top bit is 16, so the exponent is 16399 (0x400F) and the shift by 47 puts that
    // bit at the top of the mantissa: 40 0F BB 80, then zeros.
    putBig16(outBytes, (uint32_t)(16383 + topBit));
    uint64_t mantissa = (uint64_t)inRate << (63 - topBit);
    for (int i = 0; i < 8; i++) {
        outBytes[2 + i] = (unsigned char)(mantissa >> (56 - 8 * i));
    }
}

}  // namespace

int getAIFFMaxSampleFrames(int inNumChannels, int inSampleSizeInBits) {
    if (!validLayout(inNumChannels, inSampleSizeInBits)) {
        return 0;
    }
    // 46 is the header length less the 8 bytes of the FORM id and size. Stereo 16-bit allows
    // 1073741812 frames; mono 8-bit is limited by INT_MAX.
    uint64_t maxDataBytes = (uint64_t)UINT32_MAX - 46;
    uint64_t maxFrames = maxDataBytes / bytesPerFrame(inNumChannels, inSampleSizeInBits);
    return maxFrames > (uint64_t)INT_MAX ? INT_MAX : (int)maxFrames;
}

unsigned char *getAIFFHeader(int inNumChannels, int inSampleSizeInBits, int inSampleRateInHertz,
                             int inNumSampleFrames, int *outHeaderLength) {
    if (!validLayout(inNumChannels, inSampleSizeInBits) || inSampleRateInHertz < 1 ||
        inNumSampleFrames < 0) {
        if (outHeaderLength != nullptr) {
            *outHeaderLength = 0;
        }
        return nullptr;
    }

    int maxFrames = getAIFFMaxSampleFrames(inNumChannels, inSampleSizeInBits);
    uint32_t frames = (uint32_t)(inNumSampleFrames > maxFrames ? maxFrames : inNumSampleFrames);
    uint64_t dataBytes = (uint64_t)frames * bytesPerFrame(inNumChannels, inSampleSizeInBits);

    unsigned char *header = new unsigned char[AIFF_HEADER_LENGTH];
    memcpy(header, "FORM", 4);
    putBig32(header + 4, (uint32_t)(dataBytes + 46));
    memcpy(header + 8, "AIFF", 4);
    memcpy(header + 12, "COMM", 4);
    // COMM holds 2 + 4 + 2 + 10 = 18 bytes: channels, frames, bits and rate.
    putBig32(header + 16, 18);
    putBig16(header + 20, (uint32_t)inNumChannels);
    putBig32(header + 22, frames);
    putBig16(header + 26, (uint32_t)inSampleSizeInBits);
    putExtendedRate(header + 28, (uint32_t)inSampleRateInHertz);
    memcpy(header + 38, "SSND", 4);
    // The extra 8 bytes are the two zero fields below, offset and block size. For 400 data bytes
    // this is 408, and the FORM size is 446.
    putBig32(header + 42, (uint32_t)(dataBytes + 8));
    putBig32(header + 46, 0);
    putBig32(header + 50, 0);

    if (outHeaderLength != nullptr) {
        *outHeaderLength = AIFF_HEADER_LENGTH;
    }
    return header;
}
