#ifndef OSTRAKIT_CRYPTO_HASHES_SHA1_H
#define OSTRAKIT_CRYPTO_HASHES_SHA1_H

#include <cstddef>
#include <cstdint>

// SHA-1 (FIPS 180-1) and HMAC-SHA1 (RFC 2104).
//
// Text digests are 40 upper-case hex characters without separators; raw
// digests are 20 bytes.  Every returned array is new[] and owned by the
// caller.  All functions are re-entrant.

#define SHA1_DIGEST_LENGTH 20

struct SHA_CTX {
    uint32_t state[5];
    // Message length in bits, low word first.
    uint32_t count[2];
    unsigned char buffer[64];
};

void SHA1_Init(SHA_CTX *context);

void SHA1_Update(SHA_CTX *context, const unsigned char *inData, size_t inLength);

// Writes the 20-byte digest (big-endian words in order) and wipes the
// context; Init it again before reuse.
void SHA1_Final(unsigned char outDigest[SHA1_DIGEST_LENGTH], SHA_CTX *context);

// Null when inData is null with a non-zero length or the length is negative.
unsigned char *computeRawSHA1Digest(const unsigned char *inData, int inDataLength);

// The string's bytes without the terminating NUL; null for a null string.
unsigned char *computeRawSHA1Digest(const char *inString);

char *computeSHA1Digest(const char *inString);

char *computeSHA1Digest(const unsigned char *inData, int inDataLength);

// HMAC-SHA1 of the data's bytes under the key's bytes (both NUL-terminated),
// block size 64, as 40 upper-case hex characters.  Null if either is null.
char *hmac_sha1(const char *inKey, const char *inData);

#endif
