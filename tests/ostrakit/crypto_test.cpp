/*
 * Compares SHA-1 and HMAC-SHA1 results with known digests, and compares different routes to the
 * same digest with each other. The one-shot functions are called with a C string, with a pointer
 * and length, and in a raw form that is turned into hex here. The incremental route needs
 * SHA1_Init, then any number of SHA1_Update calls, then SHA1_Final, which clears the context so
 * that it must be initialised again before reuse. Digests come back as new[] memory, which the
 * take helpers free; null marks refused input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ostrakit/crypto/hashes/sha1.h"
#include "ostrakit/formats/encodingUtils.h"

namespace {

std::string take(char *inString) {
    // A null result becomes a marker string, so it shows up as a failed comparison and not as
    // undefined behaviour in the std::string constructor.
    std::string copy = inString != nullptr ? inString : "<null>";
    delete[] inString;
    return copy;
}

// Takes ownership of a raw digest. The bytes carry no terminator and may include zeros, so the
// fixed digest length is passed to hexEncode.
std::string takeRawAsHex(unsigned char *inDigest) {
    if (inDigest == nullptr) {
        return "<null>";
    }
    std::string hex = take(hexEncode(inDigest, SHA1_DIGEST_LENGTH));
    delete[] inDigest;
    return hex;
}

std::string repeated(char inChar, size_t inCount) { return std::string(inCount, inChar); }

}  // namespace

TEST(SHA1, PublishedVectorsInUpperCaseHex) {
    struct Case {
        std::string message;
        const char *digest;
    };
    const Case cases[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {repeated('a', 1000000), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const Case &c : cases) {
        // The label is cut to 20 characters, otherwise a failure in the last case would print a
        // million letters.
        SCOPED_TRACE(c.message.substr(0, 20));
        EXPECT_EQ(take(computeSHA1Digest(c.message.c_str())), c.digest);
        // No message here contains a zero byte, so the string form and the form with a length must
        // agree.
        EXPECT_EQ(take(computeSHA1Digest(reinterpret_cast<const unsigned char *>(c.message.data()),
                                         (int)c.message.size())),
                  c.digest);
        EXPECT_EQ(takeRawAsHex(computeRawSHA1Digest(c.message.c_str())), c.digest);
    }
}

TEST(SHA1, IncrementalUpdatesInAnySplitMatchOneShot) {
    std::vector<unsigned char> data(1000);
    for (size_t i = 0; i < data.size(); i++) {
        // 37 is odd, so the low byte runs through all 256 values before it repeats. Zeros are
        // among them, which is why this data is passed with a length.
        data[i] = (unsigned char)(i * 37 + 11);
    }
    std::string expected = take(computeSHA1Digest(data.data(), (int)data.size()));

    // Chunk sizes that straddle the 64-byte block and the 56-byte padding
    // boundary in different ways.
    const size_t chunkSizes[] = {1, 3, 55, 56, 63, 64, 65, 127, 999};
    for (size_t chunk : chunkSizes) {
        SCOPED_TRACE(chunk);
        SHA_CTX context;
        // A fresh context is set up for every chunk size, because SHA1_Final leaves the previous
        // one wiped.
        SHA1_Init(&context);
        for (size_t pos = 0; pos < data.size(); pos += chunk) {
            // The last piece may be shorter than the others: 999 leaves a single byte, and 127
            // leaves 111 after seven full pieces.
            size_t n = std::min(chunk, data.size() - pos);
            SHA1_Update(&context, data.data() + pos, n);
        }
        unsigned char digest[SHA1_DIGEST_LENGTH];
        SHA1_Final(digest, &context);
        EXPECT_EQ(take(hexEncode(digest, SHA1_DIGEST_LENGTH)), expected);
    }
}

TEST(SHA1, CountsBitsLowWordFirstWithCarryAndFinalWipesContext) {
    SHA_CTX context;
    SHA1_Init(&context);
    unsigned char bytes[100] = {0};
    SHA1_Update(&context, bytes, sizeof(bytes));
    // The counter holds bits, not bytes: 100 bytes are 800 bits, well within the low word.
    EXPECT_EQ(context.count[0], 800u);
    EXPECT_EQ(context.count[1], 0u);

    // Pretend 2^29 - 1 bytes were hashed: one more byte carries into the
    // high word.
    context.count[0] = 0xFFFFFFF8u;
    // One byte adds 8 bits: 0xFFFFFFF8 + 8 wraps the low word to zero and must carry 1 into the
    // high word.
    SHA1_Update(&context, bytes, 1);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);

    unsigned char digest[SHA1_DIGEST_LENGTH];
    SHA1_Final(digest, &context);
    // The check goes over the raw bytes of the structure, so it covers the state, the counters and
    // the buffered input without naming the members.
    const unsigned char *raw = reinterpret_cast<const unsigned char *>(&context);
    for (size_t i = 0; i < sizeof(context); i++) {
        ASSERT_EQ(raw[i], 0) << "context byte " << i << " not wiped";
    }
}

TEST(SHA1, DataFormHashesEmbeddedZerosStringFormStopsAtThem) {
    // The zero sits right after "abc". The string form therefore hashes three bytes and gives the
    // digest of "abc", while a length of 5 takes in the zero and the d.
    const unsigned char data[] = {'a', 'b', 'c', 0, 'd'};
    EXPECT_NE(take(computeSHA1Digest(data, 5)), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(take(computeSHA1Digest(data, 3)), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(take(computeSHA1Digest(reinterpret_cast<const char *>(data))),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(SHA1, RejectsNegativeLengthAndNullInput) {
    const unsigned char data[] = {1, 2, 3};
    EXPECT_EQ(computeRawSHA1Digest(data, -1), nullptr);
    EXPECT_EQ(computeRawSHA1Digest(nullptr, 3), nullptr);
    // The cast names the string form of the function; the two calls above use the form with a
    // length.
    EXPECT_EQ(computeRawSHA1Digest(static_cast<const char *>(nullptr)), nullptr);
    EXPECT_EQ(computeSHA1Digest(data, -5), nullptr);
    // A null array of length zero is simply the empty message.
    EXPECT_EQ(take(computeSHA1Digest(static_cast<const unsigned char *>(nullptr), 0)),
              "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(HMACSHA1, PublishedVectorsInUpperCaseHex) {
    // The bytes run from 1 to 25, so the key has no zero and survives being passed as a C string.
    std::string key4;
    for (int i = 1; i <= 25; i++) {
        key4 += (char)i;
    }
    struct Case {
        std::string key;
        std::string data;
        const char *mac;
    };
    // The 80-byte keys exceed the 64-byte block of SHA-1 and are hashed down before use, while the
    // shorter keys are used as they are. No key or data holds a zero byte, since both are passed
    // as C strings.
    const Case cases[] = {
        {repeated('\x0b', 20), "Hi There", "B617318655057264E28BC0B6FB378C8EF146BE00"},
        {"Jefe", "what do ya want for nothing?", "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79"},
        {repeated('\xaa', 20), repeated('\xdd', 50), "125D7342B9AC11CD91A39AF48AA17B4F63F175D3"},
        {key4, repeated('\xcd', 50), "4C9007F4026250C6BC8414F9BF50C86C2D7235DA"},
        {repeated('\x0c', 20), "Test With Truncation", "4C1A03424B55E07FE7F27BE1D58BB9324A9A5A04"},
        {repeated('\xaa', 80), "Test Using Larger Than Block-Size Key - Hash Key First",
         "AA4AE5E15272D00E95705637CE8A3B55ED402112"},
        {repeated('\xaa', 80),
         "Test Using Larger Than Block-Size Key and Larger Than One "
         "Block-Size Data",
         "E8E99D0F45237D786D6BBAA7965C7808BBFF1A91"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(take(hmac_sha1(c.key.c_str(), c.data.c_str())), c.mac);
    }
}

TEST(HMACSHA1, KeyLongerThanBlockActsAsItsDigest) {
    std::string alphabet;
    for (int i = 0; i < 100; i++) {
        alphabet += (char)('A' + i % 26);
    }
    // 65 is the shortest length past the 64-byte block, so it is the first at which the key is
    // replaced by its 20-byte digest.
    for (size_t length : {65u, 100u}) {
        SCOPED_TRACE(length);
        std::string longKey = alphabet.substr(0, length);
        unsigned char *digest = computeRawSHA1Digest(longKey.c_str());
        ASSERT_NE(digest, nullptr);
        // The digest is passed as a C string key, so it must hold no zero.
        ASSERT_EQ(memchr(digest, 0, SHA1_DIGEST_LENGTH), nullptr);
        // The explicit length is needed because the digest has no terminator. The std::string copy
        // adds one, so its c_str can serve as the key below.
        std::string digestKey(reinterpret_cast<char *>(digest), SHA1_DIGEST_LENGTH);
        delete[] digest;

        EXPECT_EQ(take(hmac_sha1(longKey.c_str(), "message")),
                  take(hmac_sha1(digestKey.c_str(), "message")));
    }
}

TEST(HMACSHA1, NullArgumentsGiveNull) {
    // Null is refused for either argument, in contrast to an empty string, which is a proper key
    // or message.
    EXPECT_EQ(hmac_sha1(nullptr, "data"), nullptr);
    EXPECT_EQ(hmac_sha1("key", nullptr), nullptr);
    // Empty key and data are valid.
    EXPECT_EQ(take(hmac_sha1("", "")), "FBDB1D1B18AA6C08324B7D64B71FB76370690E1D");
}
