#include "ostrakit/crypto/hashes/sha1.h"

#include <cstring>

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

inline uint32_t rotateLeft(uint32_t inValue, int inBits) {
    return (inValue << inBits) | (inValue >> (32 - inBits));
}

void transform(uint32_t ioState[5], const unsigned char inBlock[64]) {
    uint32_t w[80];
    for (int i = 0; i < 16; i++) {
        w[i] = (uint32_t)inBlock[4 * i] << 24 |
               (uint32_t)inBlock[4 * i + 1] << 16 |
               (uint32_t)inBlock[4 * i + 2] << 8 | (uint32_t)inBlock[4 * i + 3];
    }
    for (int i = 16; i < 80; i++) {
        w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }

    uint32_t a = ioState[0], b = ioState[1], c = ioState[2], d = ioState[3],
             e = ioState[4];

    // One loop per round function keeps the rounds free of branches.
#define OSTRAKIT_SHA1_ROUND(f, k, i)                                  \
    {                                                                 \
        uint32_t temp = rotateLeft(a, 5) + (f) + e + (k) + w[i];      \
        e = d;                                                        \
        d = c;                                                        \
        c = rotateLeft(b, 30);                                        \
        b = a;                                                        \
        a = temp;                                                     \
    }
    for (int i = 0; i < 20; i++)
        OSTRAKIT_SHA1_ROUND((b & c) | (~b & d), 0x5A827999, i)
    for (int i = 20; i < 40; i++)
        OSTRAKIT_SHA1_ROUND(b ^ c ^ d, 0x6ED9EBA1, i)
    for (int i = 40; i < 60; i++)
        OSTRAKIT_SHA1_ROUND((b & c) | (b & d) | (c & d), 0x8F1BBCDC, i)
    for (int i = 60; i < 80; i++)
        OSTRAKIT_SHA1_ROUND(b ^ c ^ d, 0xCA62C1D6, i)
#undef OSTRAKIT_SHA1_ROUND

    ioState[0] += a;
    ioState[1] += b;
    ioState[2] += c;
    ioState[3] += d;
    ioState[4] += e;
}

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

void SHA1_Update(SHA_CTX *context, const unsigned char *inData,
                 size_t inLength) {
    if (inLength == 0) {
        return;
    }

    size_t used = (context->count[0] >> 3) & 63;

    // 64-bit bit counter kept as two words; the length is added in bits
    // with carry so that inputs of any size count correctly.
    uint64_t bits = ((uint64_t)context->count[1] << 32) | context->count[0];
    bits += (uint64_t)inLength << 3;
    context->count[0] = (uint32_t)bits;
    context->count[1] = (uint32_t)(bits >> 32);

    size_t i = 0;
    if (used + inLength >= 64) {
        i = 64 - used;
        memcpy(context->buffer + used, inData, i);
        transform(context->state, context->buffer);
        for (; i + 64 <= inLength; i += 64) {
            transform(context->state, inData + i);
        }
        used = 0;
    }
    memcpy(context->buffer + used, inData + i, inLength - i);
}

void SHA1_Final(unsigned char outDigest[SHA1_DIGEST_LENGTH],
                SHA_CTX *context) {
    unsigned char length[8];
    for (int i = 0; i < 4; i++) {
        length[i] = (unsigned char)(context->count[1] >> (24 - 8 * i));
        length[4 + i] = (unsigned char)(context->count[0] >> (24 - 8 * i));
    }

    // 0x80, then zeros up to 56 bytes into a block, then the bit length.
    static const unsigned char padding[64] = {0x80};
    size_t used = (context->count[0] >> 3) & 63;
    SHA1_Update(context, padding, used < 56 ? 56 - used : 120 - used);
    SHA1_Update(context, length, 8);

    for (int i = 0; i < SHA1_DIGEST_LENGTH; i++) {
        outDigest[i] =
            (unsigned char)(context->state[i >> 2] >> (24 - 8 * (i & 3)));
    }

    wipe(context, sizeof(*context));
}

unsigned char *computeRawSHA1Digest(const unsigned char *inData,
                                    int inDataLength) {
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
    SHA1_Update(&context, reinterpret_cast<const unsigned char *>(inString),
                strlen(inString));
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
    if (keyLength > blockSize) {
        SHA1_Init(&context);
        SHA1_Update(&context, reinterpret_cast<const unsigned char *>(inKey),
                    keyLength);
        SHA1_Final(key, &context);
    } else {
        memcpy(key, inKey, keyLength);
    }

    unsigned char pad[blockSize];
    unsigned char innerDigest[SHA1_DIGEST_LENGTH];

    for (size_t i = 0; i < blockSize; i++) {
        pad[i] = key[i] ^ 0x36;
    }
    SHA1_Init(&context);
    SHA1_Update(&context, pad, blockSize);
    SHA1_Update(&context, reinterpret_cast<const unsigned char *>(inData),
                strlen(inData));
    SHA1_Final(innerDigest, &context);

    for (size_t i = 0; i < blockSize; i++) {
        pad[i] = key[i] ^ 0x5C;
    }
    unsigned char *digest = new unsigned char[SHA1_DIGEST_LENGTH];
    SHA1_Init(&context);
    SHA1_Update(&context, pad, blockSize);
    SHA1_Update(&context, innerDigest, SHA1_DIGEST_LENGTH);
    SHA1_Final(digest, &context);

    wipe(key, sizeof(key));
    wipe(pad, sizeof(pad));
    wipe(innerDigest, sizeof(innerDigest));

    return digestToHex(digest);
}
