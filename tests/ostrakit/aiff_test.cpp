/*
 * Checks the header bytes that getAIFFHeader builds from a channel count, sample width, rate and
 * frame count, and the frame limit that getAIFFMaxSampleFrames reports. One test compares a whole
 * header, while the others read single big-endian fields at fixed offsets: 4 for the FORM size, 22
 * for the frame count, 28 for the ten-byte rate and 42 for the SSND size. A header that is
 * returned is a new[] array, which the test frees with delete[]. A refused layout gives null and a
 * length of zero.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ostrakit/sound/formats/aiff.h"

namespace {

// Widening to uint32_t before the shift matters for the first byte: 0x80 or more shifted by 24
// would not fit in a signed int.
uint32_t big32(const unsigned char *inBytes) {
    return (uint32_t)inBytes[0] << 24 | (uint32_t)inBytes[1] << 16 | (uint32_t)inBytes[2] << 8 |
           inBytes[3];
}

// Value of an 80-bit IEEE extended number, decoded bit by bit.
long double extendedValue(const unsigned char *inBytes) {
    // The top bit of the first byte is the sign, so it is masked off and 15 bits of exponent
    // remain: 40 0E gives 0x400E, which is 16398.
    int exponent = (inBytes[0] & 0x7F) << 8 | inBytes[1];
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; i++) {
        mantissa = mantissa << 8 | inBytes[2 + i];
    }
    // The exponent bias is 16383, and another 63 comes off because the mantissa is read as a whole
    // number whose integer bit is bit 63. For 40 0E AC 44 the mantissa is 0xAC44 shifted up by 48
    // and the power is 16398 - 16446 = -48, which gives 44100.
    long double value = ldexpl((long double)mantissa, exponent - 16383 - 63);
    return (inBytes[0] & 0x80) ? -value : value;
}

}  // namespace

TEST(AIFFHeader, ExampleIsByteExact) {
    int length = -1;
    unsigned char *header = getAIFFHeader(2, 16, 22050, 10, &length);
    ASSERT_NE(header, nullptr);
    // 12 bytes of FORM and AIFF, 26 of COMM chunk and 16 of SSND chunk up to the first sample make
    // 54. The FORM size leaves out its own first 8 bytes, hence data + 46.
    ASSERT_EQ(length, 54);
    const unsigned char expected[54] = {
        'F',  'O',  'R',  'M',  0,   0,   0,   86,                  // 40 data bytes + 46
        'A',  'I',  'F',  'F',  'C', 'O', 'M', 'M', 0, 0, 0,   18,  // COMM size
        0,    2,                                                    // channels
        0,    0,    0,    10,                                       // sample frames
        0,    16,                                                   // bits
        0x40, 0x0E, 0x56, 0x22, 0,   0,   0,   0,   0, 0, 'S', 'S',
        'N',  'D',  0,    0,    0,   48,           // data bytes + 8
        0,    0,    0,    0,    0,   0,   0,   0,  // offset, block size
    };
    EXPECT_EQ(memcmp(header, expected, 54), 0);
    delete[] header;
}

TEST(AIFFHeader, RateFieldEqualsTheRate) {
    struct Case {
        int rate;
        unsigned char bytes[10];
    };
    // The initialisers name only the leading bytes. The rest of each array is zero, so comparing
    // ten bytes also checks that the tail of the field is zero.
    const Case cases[] = {
        // Below 65536: exponent bytes 40 0E and the rate in 16 bits.
        {1, {0x40, 0x0E, 0x00, 0x01}},
        {8000, {0x40, 0x0E, 0x1F, 0x40}},
        {32767, {0x40, 0x0E, 0x7F, 0xFF}},
        {44100, {0x40, 0x0E, 0xAC, 0x44}},
        {65535, {0x40, 0x0E, 0xFF, 0xFF}},
        // From 65536 on: a normalised extended number.
        {65536, {0x40, 0x0F, 0x80, 0x00}},
        {96000, {0x40, 0x0F, 0xBB, 0x80}},
        {192000, {0x40, 0x10, 0xBB, 0x80}},
        {INT_MAX, {0x40, 0x1D, 0xFF, 0xFF, 0xFF, 0xFE}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        int length = 0;
        unsigned char *header = getAIFFHeader(1, 16, c.rate, 100, &length);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(memcmp(header + 28, c.bytes, 10), 0);
        EXPECT_EQ(extendedValue(header + 28), (long double)c.rate);
        // Below 32768 the 16-bit form has leading zero bits (8000 is 0x1F40), so the top mantissa
        // bit is required only from 32768 up.
        if (c.rate >= 32768) {
            EXPECT_TRUE(header[30] & 0x80) << "mantissa not normalised";
        }
        delete[] header;
    }
}

TEST(AIFFHeader, SizesAreBoundedSoTheFieldsFit) {
    int length = 0;
    // 2 x 16 bits: 4 bytes a frame, at most (2^32 - 1 - 46) / 4 frames.
    const uint32_t maxStereo = (UINT32_MAX - 46) / 4;
    EXPECT_EQ(getAIFFMaxSampleFrames(2, 16), (int)maxStereo);

    // Asking for too many frames is not an error: the count is cut to the limit of 1073741812, and
    // the three size fields must all follow the reduced count.
    unsigned char *header = getAIFFHeader(2, 16, 44100, INT_MAX, &length);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(big32(header + 22), maxStereo);
    EXPECT_EQ(big32(header + 4), maxStereo * 4 + 46);
    EXPECT_EQ(big32(header + 42), maxStereo * 4 + 8);
    delete[] header;

    // A count just inside the bound is kept exactly; no 32-bit wrap.
    header = getAIFFHeader(2, 16, 44100, (int)maxStereo - 1, &length);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(big32(header + 22), maxStereo - 1);
    EXPECT_EQ(big32(header + 4), (maxStereo - 1) * 4 + 46);
    delete[] header;

    // Mono 8-bit: the frame count, not the byte count, is the limit.
    EXPECT_EQ(getAIFFMaxSampleFrames(1, 8), INT_MAX);
    header = getAIFFHeader(1, 8, 8000, INT_MAX, &length);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(big32(header + 22), (uint32_t)INT_MAX);
    // The sum is done in unsigned arithmetic because 2147483693 is past INT_MAX, though it still
    // fits the 32-bit field.
    EXPECT_EQ(big32(header + 4), (uint32_t)INT_MAX + 46);
    delete[] header;

    // Samples take whole bytes: 24 bits are three, 12 bits two.
    header = getAIFFHeader(3, 24, 48000, 1000, &length);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(big32(header + 4), 9000u + 46);
    delete[] header;
    header = getAIFFHeader(1, 12, 48000, 1000, &length);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(big32(header + 4), 2000u + 46);
    delete[] header;
}

TEST(AIFFHeader, RejectsImpossibleLayouts) {
    // Columns are channels, bits, rate and frames, and each row spoils one of them. 65536 channels
    // is one more than the two-byte field can hold.
    const int bad[][4] = {
        {0, 16, 44100, 10}, {-1, 16, 44100, 10}, {65536, 16, 44100, 10}, {2, 0, 44100, 10},
        {2, 33, 44100, 10}, {2, 16, 0, 10},      {2, 16, -44100, 10},    {2, 16, 44100, -1},
    };
    for (auto &b : bad) {
        SCOPED_TRACE(testing::Message() << b[0] << " " << b[1] << " " << b[2] << " " << b[3]);
        // Starting from 99 proves that a refused call sets the length to zero itself.
        int length = 99;
        EXPECT_EQ(getAIFFHeader(b[0], b[1], b[2], b[3], &length), nullptr);
        EXPECT_EQ(length, 0);
    }
    EXPECT_EQ(getAIFFMaxSampleFrames(0, 16), 0);
    // Zero frames is a valid, empty file.
    int length = 0;
    unsigned char *header = getAIFFHeader(2, 16, 44100, 0, &length);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(big32(header + 4), 46u);
    delete[] header;
}
