/*
 * Computes SHA-1 digests and HMAC-SHA1. An SHA_CTX goes through SHA1_Init(), any number of
 * SHA1_Update() calls and SHA1_Final(), which clears it, so it needs a new SHA1_Init() before
 * further use. SHA1_Update() collects input into 64-byte blocks and hands full ones to
 * transform(), which runs one of two interchangeable block functions. The raw digest functions
 * return a new array that the caller must delete[]; the hex functions convert such an array and
 * delete it themselves.
 */
#include "ostrakit/crypto/hashes/sha1.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "ostrakit/formats/encodingUtils.h"

namespace {

// Clears memory that held key material or message state; the volatile
// writes keep the compiler from dropping the clear as a dead store.
void wipe(void *inData, size_t inLength) {
    volatile unsigned char *p = static_cast<volatile unsigned char *>(inData);
    while (inLength-- > 0) {
        *p++ = 0;
    }
}

// inBits must be from 1 to 31, since 0 would shift a 32-bit value by 32, which is undefined.
// Rotating 0x80000001 by 1 gives 3.
inline uint32_t rotateLeft(uint32_t inValue, int inBits) {
    return (inValue << inBits) | (inValue >> (32 - inBits));
}

// Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 as an int
// would overflow. Reading bytes also works at any alignment: 01 02 03 04 gives 0x01020304.
inline uint32_t loadBigEndian(const unsigned char *inBytes) {
    return (uint32_t)inBytes[0] << 24 | (uint32_t)inBytes[1] << 16 | (uint32_t)inBytes[2] << 8 |
           (uint32_t)inBytes[3];
}

// One round; the callers rotate the five names instead of moving values, so
// every round is a handful of register operations.
#define OSTRAKIT_SHA1_STEP(a, b, c, d, e, f, k, w) \
    {                                              \
        e += rotateLeft(a, 5) + (f) + (k) + (w);   \
        b = rotateLeft(b, 30);                     \
    }
// Takes the bit of c where b is 1 and the bit of d where b is 0, without needing a NOT.
#define OSTRAKIT_SHA1_F1(b, c, d) (d ^ (b & (c ^ d)))
#define OSTRAKIT_SHA1_F2(b, c, d) (b ^ c ^ d)
// Majority: each result bit is the value that at least two of the three inputs have.
#define OSTRAKIT_SHA1_F3(b, c, d) ((b & c) | (d & (b | c)))
// The roles shift by one name per round and are back where they began after five, so the loops
// below can advance by 5 without moving any value.
#define OSTRAKIT_SHA1_FIVE(F, k, i)                             \
    OSTRAKIT_SHA1_STEP(a, b, c, d, e, F(b, c, d), k, w[i]);     \
    OSTRAKIT_SHA1_STEP(e, a, b, c, d, F(a, b, c), k, w[i + 1]); \
    OSTRAKIT_SHA1_STEP(d, e, a, b, c, F(e, a, b), k, w[i + 2]); \
    OSTRAKIT_SHA1_STEP(c, d, e, a, b, F(d, e, a), k, w[i + 3]); \
    OSTRAKIT_SHA1_STEP(b, c, d, e, a, F(c, d, e), k, w[i + 4]);

void transformPortable(uint32_t ioState[5], const unsigned char *inBlocks, size_t inCount) {
    for (; inCount > 0; inCount--, inBlocks += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; i++) {
            w[i] = loadBigEndian(inBlocks + 4 * i);
        }
        for (int i = 16; i < 80; i++) {
            // Stretches the 16 message words to 80; w[16], for example, comes from w[13], w[8],
            // w[2] and w[0].
            w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        }
        uint32_t a = ioState[0], b = ioState[1], c = ioState[2], d = ioState[3], e = ioState[4];
        for (int i = 0; i < 20; i += 5) {
            OSTRAKIT_SHA1_FIVE(OSTRAKIT_SHA1_F1, 0x5A827999, i)
        }
        for (int i = 20; i < 40; i += 5) {
            OSTRAKIT_SHA1_FIVE(OSTRAKIT_SHA1_F2, 0x6ED9EBA1, i)
        }
        for (int i = 40; i < 60; i += 5) {
            OSTRAKIT_SHA1_FIVE(OSTRAKIT_SHA1_F3, 0x8F1BBCDC, i)
        }
        for (int i = 60; i < 80; i += 5) {
            OSTRAKIT_SHA1_FIVE(OSTRAKIT_SHA1_F2, 0xCA62C1D6, i)
        }
        // The block's result is added to the state it started from, modulo 2^32, and that sum is
        // the input for the next block.
        ioState[0] += a;
        ioState[1] += b;
        ioState[2] += c;
        ioState[3] += d;
        ioState[4] += e;
    }
}
#undef OSTRAKIT_SHA1_FIVE
#undef OSTRAKIT_SHA1_F1
#undef OSTRAKIT_SHA1_F2
#undef OSTRAKIT_SHA1_F3
#undef OSTRAKIT_SHA1_STEP

// Both versions keep the same contract: the state is updated in place, inBlocks holds inCount * 64
// bytes at any alignment, and a count of 0 leaves the state as it was. SHA1_Update() relies on the
// last point.
typedef void (*TransformFunction)(uint32_t ioState[5], const unsigned char *inBlocks,
                                  size_t inCount);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The x86 SHA extensions: four rounds per instruction.  Message words are
// held four to a vector, the first word in the top lane; M(k+4) comes from
// msg2(msg1(M(k), M(k+1)) ^ M(k+2), M(k+3)), spread over the four-round
// groups so each group's words are ready when it starts.
__attribute__((target("sha,sse4.1,ssse3"))) void transformShaExtensions(
    uint32_t ioState[5], const unsigned char *inBlocks, size_t inCount) {
    // This mask reverses all 16 bytes, which turns each big-endian word into a native one and also
    // puts the first word in the top lane.
    const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
    // 0x1B reverses the order of the four words, since the SHA instructions expect A in the top
    // lane; the same shuffle undoes it before the state is stored.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i *)ioState), 0x1B);
    __m128i e0 = _mm_set_epi32((int)ioState[4], 0, 0, 0);
    for (; inCount > 0; inCount--, inBlocks += 64) {
        const __m128i abcdSaved = abcd;
        const __m128i eSaved = e0;
        __m128i m[4];
        for (int k = 0; k < 4; k++) {
            m[k] =
                _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(inBlocks + 16 * k)), byteOrder);
        }
        // e[g & 1] is the E input of group g; the other one keeps the ABCD
        // the next group derives its E from.
        __m128i e[2];
        // Group 0 adds E directly, as the state holds it ready. In later groups sha1nexte derives
        // E by rotating the A of four rounds earlier, which is why the previous ABCD is kept.
        e[0] = _mm_add_epi32(e0, m[0]);
        e[1] = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e[0], 0);
// Group g runs rounds 4g to 4g + 3. The first four vectors come from the block and the other
// sixteen are computed, so each of the three message steps runs in sixteen groups; group 3, for
// example, finishes the words for group 4.
#define OSTRAKIT_SHA1_GROUP(g, f)                                            \
    {                                                                        \
        const int now = (g)&3;                                               \
        e[(g)&1] = _mm_sha1nexte_epu32(e[(g)&1], m[now]);                    \
        e[((g) + 1) & 1] = abcd;                                             \
        if ((g) >= 3 && (g) <= 18) {                                         \
            m[((g) + 1) & 3] = _mm_sha1msg2_epu32(m[((g) + 1) & 3], m[now]); \
        }                                                                    \
        abcd = _mm_sha1rnds4_epu32(abcd, e[(g)&1], f);                       \
        if ((g) >= 2 && (g) <= 17) {                                         \
            m[((g) + 2) & 3] = _mm_xor_si128(m[((g) + 2) & 3], m[now]);      \
        }                                                                    \
        if ((g) >= 1 && (g) <= 16) {                                         \
            m[((g) + 3) & 3] = _mm_sha1msg1_epu32(m[((g) + 3) & 3], m[now]); \
        }                                                                    \
    }
        // The second argument selects the round function and constant and changes every 20 rounds:
        // group 5 starts at round 20, group 10 at 40 and group 15 at 60.
        OSTRAKIT_SHA1_GROUP(1, 0)
        OSTRAKIT_SHA1_GROUP(2, 0)
        OSTRAKIT_SHA1_GROUP(3, 0)
        OSTRAKIT_SHA1_GROUP(4, 0)
        OSTRAKIT_SHA1_GROUP(5, 1)
        OSTRAKIT_SHA1_GROUP(6, 1)
        OSTRAKIT_SHA1_GROUP(7, 1)
        OSTRAKIT_SHA1_GROUP(8, 1)
        OSTRAKIT_SHA1_GROUP(9, 1)
        OSTRAKIT_SHA1_GROUP(10, 2)
        OSTRAKIT_SHA1_GROUP(11, 2)
        OSTRAKIT_SHA1_GROUP(12, 2)
        OSTRAKIT_SHA1_GROUP(13, 2)
        OSTRAKIT_SHA1_GROUP(14, 2)
        OSTRAKIT_SHA1_GROUP(15, 3)
        OSTRAKIT_SHA1_GROUP(16, 3)
        OSTRAKIT_SHA1_GROUP(17, 3)
        OSTRAKIT_SHA1_GROUP(18, 3)
        OSTRAKIT_SHA1_GROUP(19, 3)
#undef OSTRAKIT_SHA1_GROUP
        // Group 19 left the ABCD before it in e[0].
        e0 = _mm_sha1nexte_epu32(e[0], eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    _mm_storeu_si128((__m128i *)ioState, _mm_shuffle_epi32(abcd, 0x1B));
    ioState[4] = (uint32_t)_mm_extract_epi32(e0, 3);
}

bool cpuHasShaExtensions() {
    unsigned int eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    // These bits are saved now because the next query overwrites ecx.
    bool ssse3 = (ecx & (1u << 9)) != 0, sse41 = (ecx & (1u << 19)) != 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        return false;
    }
    // All three are required, as the block function also uses the SSSE3 byte shuffle and the
    // SSE4.1 extract.
    return ssse3 && sse41 && (ebx & (1u << 29)) != 0;
}
#endif

// Chosen once, on first use: the SHA extensions where the CPU has them
// (same digests, several times faster), else the portable rounds.  The
// variable OSTRAKIT_SHA1_PORTABLE=1 forces the portable rounds.
TransformFunction chooseTransform() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    const char *forced = getenv("OSTRAKIT_SHA1_PORTABLE");
    // Only the exact value "1" forces the portable rounds; with any other value the CPU decides.
    if ((forced == nullptr || strcmp(forced, "1") != 0) && cpuHasShaExtensions()) {
        return transformShaExtensions;
    }
#endif
    return transformPortable;
}

void transform(uint32_t ioState[5], const unsigned char *inBlocks, size_t inCount) {
    // The static is initialised once, so changing the environment variable after the first block
    // has no effect.
    static const TransformFunction sTransform = chooseTransform();
    sTransform(ioState, inBlocks, inCount);
}

// Takes over the raw digest and deletes it. Null passes through, so input rejected by the raw
// functions gives null from the hex functions too.
char *digestToHex(unsigned char *inRawDigest) {
    if (inRawDigest == nullptr) {
        return nullptr;
    }
    char *hex = hexEncode(inRawDigest, SHA1_DIGEST_LENGTH);
    delete[] inRawDigest;
    return hex;
}

}  // namespace

void SHA1_Init(SHA_CTX *context) {
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
    context->state[4] = 0xC3D2E1F0;
    context->count[0] = 0;
    context->count[1] = 0;
    memset(context->buffer, 0, sizeof(context->buffer));
}

void SHA1_Update(SHA_CTX *context, const unsigned char *inData, size_t inLength) {
    if (inLength == 0) {
        return;
    }

    // The counter is in bits, and this gives the bytes waiting in the buffer: after 100 bytes it
    // holds 800, and 100 & 63 = 36. It has to be read before the counter moves on.
    size_t used = (context->count[0] >> 3) & 63;

    // 64-bit bit counter kept as two words; the length is added in bits
    // with carry so that inputs of any size count correctly.
    uint64_t bits = ((uint64_t)context->count[1] << 32) | context->count[0];
    bits += (uint64_t)inLength << 3;
    context->count[0] = (uint32_t)bits;
    context->count[1] = (uint32_t)(bits >> 32);

    size_t i = 0;
    // With 36 bytes waiting and 100 new ones, 28 complete the buffered block, 64 are processed
    // straight from inData and the last 8 are buffered.
    if (used + inLength >= 64) {
        i = 64 - used;
        memcpy(context->buffer + used, inData, i);
        transform(context->state, context->buffer, 1);
        size_t whole = (inLength - i) / 64;
        transform(context->state, inData + i, whole);
        i += whole * 64;
        used = 0;
    }
    // Fewer than 64 - used bytes are left here, so the buffer never becomes full between calls.
    memcpy(context->buffer + used, inData + i, inLength - i);
}

void SHA1_Final(unsigned char outDigest[SHA1_DIGEST_LENGTH], SHA_CTX *context) {
    unsigned char length[8];
    for (int i = 0; i < 4; i++) {
        // The length is saved before padding, because the SHA1_Update() calls for the padding
        // advance the counter as well.
        length[i] = (unsigned char)(context->count[1] >> (24 - 8 * i));
        length[4 + i] = (unsigned char)(context->count[0] >> (24 - 8 * i));
    }

    // 0x80, then zeros up to 56 bytes into a block, then the bit length.
    static const unsigned char padding[64] = {0x80};
    size_t used = (context->count[0] >> 3) & 63;
    // Adds 1 to 64 bytes: 55 waiting need just the 0x80, while 56 leave no room for the length and
    // need 64, running into another block. The 8 length bytes then complete the last block.
    SHA1_Update(context, padding, used < 56 ? 56 - used : 120 - used);
    SHA1_Update(context, length, 8);

    for (int i = 0; i < SHA1_DIGEST_LENGTH; i++) {
        // Writes each word with its high byte first: byte 5 is state[1] shifted right by 16.
        outDigest[i] = (unsigned char)(context->state[i >> 2] >> (24 - 8 * (i & 3)));
    }

    wipe(context, sizeof(*context));
}

unsigned char *computeRawSHA1Digest(const unsigned char *inData, int inDataLength) {
    // Null with length 0 is accepted and gives the digest of empty input.
    if (inDataLength < 0 || (inData == nullptr && inDataLength > 0)) {
        return nullptr;
    }
    SHA_CTX context;
    SHA1_Init(&context);
    if (inDataLength > 0) {
        SHA1_Update(&context, inData, (size_t)inDataLength);
    }
    unsigned char *digest = new unsigned char[SHA1_DIGEST_LENGTH];
    SHA1_Final(digest, &context);
    return digest;
}

unsigned char *computeRawSHA1Digest(const char *inString) {
    if (inString == nullptr) {
        return nullptr;
    }
    SHA_CTX context;
    SHA1_Init(&context);
    SHA1_Update(&context, reinterpret_cast<const unsigned char *>(inString), strlen(inString));
    unsigned char *digest = new unsigned char[SHA1_DIGEST_LENGTH];
    SHA1_Final(digest, &context);
    return digest;
}

char *computeSHA1Digest(const char *inString) {
    return digestToHex(computeRawSHA1Digest(inString));
}

char *computeSHA1Digest(const unsigned char *inData, int inDataLength) {
    return digestToHex(computeRawSHA1Digest(inData, inDataLength));
}

char *hmac_sha1(const char *inKey, const char *inData) {
    if (inKey == nullptr || inData == nullptr) {
        return nullptr;
    }
    const size_t blockSize = 64;

    unsigned char key[blockSize];
    memset(key, 0, blockSize);

    size_t keyLength = strlen(inKey);
    SHA_CTX context;
    // The key is brought to exactly one block: above 64 bytes it is replaced by its 20-byte
    // digest, otherwise it is copied, and the zeros set above fill the rest.
    if (keyLength > blockSize) {
        SHA1_Init(&context);
        SHA1_Update(&context, reinterpret_cast<const unsigned char *>(inKey), keyLength);
        SHA1_Final(key, &context);
    } else {
        memcpy(key, inKey, keyLength);
    }

    unsigned char pad[blockSize];
    unsigned char innerDigest[SHA1_DIGEST_LENGTH];

    // The inner hash covers this pad and then the data; the outer one covers the second pad and
    // then the inner digest.
    for (size_t i = 0; i < blockSize; i++) {
        pad[i] = key[i] ^ 0x36;
    }
    SHA1_Init(&context);
    SHA1_Update(&context, pad, blockSize);
    SHA1_Update(&context, reinterpret_cast<const unsigned char *>(inData), strlen(inData));
    SHA1_Final(innerDigest, &context);

    // The second pad is made from the key again, so the key must not be wiped before this loop.
    for (size_t i = 0; i < blockSize; i++) {
        pad[i] = key[i] ^ 0x5C;
    }
    unsigned char *digest = new unsigned char[SHA1_DIGEST_LENGTH];
    SHA1_Init(&context);
    SHA1_Update(&context, pad, blockSize);
    SHA1_Update(&context, innerDigest, SHA1_DIGEST_LENGTH);
    SHA1_Final(digest, &context);

    // These buffers still hold the key or values derived from it; SHA1_Final() has already cleared
    // the context.
    wipe(key, sizeof(key));
    wipe(pad, sizeof(pad));
    wipe(innerDigest, sizeof(innerDigest));

    return digestToHex(digest);
}
