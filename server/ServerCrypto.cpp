/*
 * Draws random values from the kernel, computes ticket HMACs and encrypts or decrypts map text.
 * Codes and hex strings take their bytes straight from randomBytes, while randomInt goes through a
 * pool kept per thread. Both map directions XOR with the same keystream, so key and secret must
 * match on the two sides. Failures come back as an empty string or the low bound, which callers
 * have to expect.
 */
#include "ServerCrypto.h"

#include <sys/random.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ostrakit/crypto/hashes/sha1.h"
#include "ostrakit/formats/encodingUtils.h"

const char *const kDownloadCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

bool randomBytes(unsigned char *outBytes, size_t inCount) {
    // The kernel's source without a descriptor: none is needed even when
    // every descriptor is taken by connections.
    size_t done = 0;
    while (done < inCount) {
        // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop continues from done until the buffer is full. After a false return the buffer may
        // be partly filled.
        ssize_t got = getrandom(outBytes + done, inCount - done, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += (size_t)got;
    }
    return true;
}

namespace {

// Game randomness (names, furniture, music seeds) in bulk from the same
// source: a seed of many houses would otherwise make a system call per
// number.
bool bufferedRandom(unsigned char *outBytes, size_t inCount) {
    thread_local unsigned char pool[4096];
    // Counts the unused bytes at the end of pool. After a refill and one 8-byte draw it is 4088,
    // so the next draw starts at offset 8. Being per thread, neither variable needs a lock.
    thread_local size_t left = 0;
    if (inCount > sizeof(pool)) {
        return randomBytes(outBytes, inCount);
    }
    if (left < inCount) {
        if (!randomBytes(pool, sizeof(pool))) {
            return false;
        }
        left = sizeof(pool);
    }
    memcpy(outBytes, pool + sizeof(pool) - left, inCount);
    // Bytes handed out are cleared at once, so the pool holds no copy of a value already in use.
    memset(pool + sizeof(pool) - left, 0, inCount);
    left -= inCount;
    return true;
}

}  // namespace

std::string randomHexString(size_t inCount) {
    // Rounds up for odd counts: 5 digits take 3 bytes, which encode to 6 digits, and the resize
    // below drops the last.
    std::string bytes((inCount + 1) / 2, '\0');
    if (!randomBytes((unsigned char *)&bytes[0], bytes.size())) {
        return "";
    }
    char *hex = hexEncode((const unsigned char *)bytes.data(), (int)bytes.size());
    std::string result(hex);
    delete[] hex;
    wipeString(&bytes);
    result.resize(inCount);
    return result;
}

std::string makeDownloadCode() {
    // The alphabet has 32 letters, so 5 bits pick one without bias.
    unsigned char bytes[16];
    if (!randomBytes(bytes, sizeof(bytes))) {
        return "";
    }
    std::string code;
    for (int i = 0; i < 16; i++) {
        if (i > 0 && i % 4 == 0) {
            code += '-';
        }
        // The mask keeps the low five bits: byte 227 gives index 3, the letter '5'. Dashes go in
        // before letters 4, 8 and 12, counted from 0.
        code += kDownloadCodeAlphabet[bytes[i] & 31];
    }
    memset(bytes, 0, sizeof(bytes));
    return code;
}

int randomInt(int inLow, int inHigh) {
    if (inHigh <= inLow) {
        return inLow;
    }
    // Widened before subtracting, because the distance between two ints can overflow an int.
    unsigned long long span = (unsigned long long)((long long)inHigh - inLow) + 1;
    // The largest multiple of span that fits; values from there up are drawn again, since the
    // remainder would favour low results. For 1 to 6, span is 6 and the top four 64-bit values are
    // rejected; a value of 14 leaves remainder 2 and returns 3.
    unsigned long long limit = (~0ULL / span) * span;
    unsigned long long value;
    do {
        if (!bufferedRandom((unsigned char *)&value, sizeof(value))) {
            return inLow;
        }
    } while (value >= limit);
    return (int)(inLow + (long long)(value % span));
}

std::string ticketKeyFromCode(const std::string &inCode) {
    std::string key;
    for (char c : inCode) {
        if (c != '-') {
            key += c;
        }
    }
    return key;
}

std::string hmacHex(const std::string &inKey, const std::string &inData) {
    char *hmac = hmac_sha1(inKey.c_str(), inData.c_str());
    if (hmac == nullptr) {
        return "";
    }
    std::string result(hmac);
    delete[] hmac;
    return result;
}

std::string computeTicketHMAC(const std::string &inKey, long long inSequenceNumber, int inVersion,
                              const std::string &inSharedSecret) {
    std::string data =
        std::to_string(inSequenceNumber) + std::to_string(inVersion) + inSharedSecret;
    std::string result = hmacHex(inKey, data);
    // The text ends in the shared secret, so it is wiped before its memory is released.
    wipeString(&data);
    return result;
}

bool constantTimeEquals(const std::string &inA, const std::string &inB) {
    // A length mismatch sets a bit that the ORs below cannot clear, so a string never equals its
    // own prefix. The loop has no early exit at the first difference.
    unsigned char diff = inA.size() == inB.size() ? 0 : 1;
    size_t n = inA.size() < inB.size() ? inA.size() : inB.size();
    for (size_t i = 0; i < n; i++) {
        diff |= (unsigned char)(inA[i] ^ inB[i]);
    }
    return diff == 0;
}

namespace {

std::string keystream(const std::string &inKey, const std::string &inSecret, size_t inLength) {
    std::string stream;
    // Each block adds 20 bytes and the surplus is cut off: 45 bytes take three blocks, 60 bytes in
    // all. The block number stands at both ends of the hashed text, so blocks differ under one
    // key.
    for (int block = 0; stream.size() < inLength; block++) {
        std::string text = std::to_string(block) + inKey + inSecret + std::to_string(block);
        unsigned char *digest = computeRawSHA1Digest(text.c_str());
        wipeString(&text);
        if (digest == nullptr) {
            break;
        }
        stream.append((const char *)digest, SHA1_DIGEST_LENGTH);
        memset(digest, 0, SHA1_DIGEST_LENGTH);
        delete[] digest;
    }
    stream.resize(inLength);
    return stream;
}

}  // namespace

std::string mapEncrypt(const std::string &inKey, const std::string &inSharedSecret,
                       const std::string &inPlain) {
    std::string stream = keystream(inKey, inSharedSecret, inPlain.size());
    std::string mixed(inPlain.size(), '\0');
    for (size_t i = 0; i < inPlain.size(); i++) {
        mixed[i] = (char)(inPlain[i] ^ stream[i]);
    }
    // The mixed bytes can have any value, zero included, so they travel as Base64 text.
    char *encoded = base64Encode((const unsigned char *)mixed.data(), (int)mixed.size(), false);
    std::string result = encoded != nullptr ? encoded : "";
    delete[] encoded;
    wipeString(&stream);
    return result;
}

std::string mapDecrypt(const std::string &inKey, const std::string &inSharedSecret,
                       const std::string &inBase64) {
    int length = 0;
    unsigned char *decoded = base64Decode(inBase64.c_str(), &length);
    if (decoded == nullptr) {
        return "";
    }
    std::string stream = keystream(inKey, inSharedSecret, (size_t)length);
    std::string plain((size_t)length, '\0');
    // XOR with the same stream a second time restores the plain text. The length is the decoder's
    // count, not that of the Base64 text.
    for (int i = 0; i < length; i++) {
        plain[i] = (char)(decoded[i] ^ (unsigned char)stream[i]);
    }
    delete[] decoded;
    wipeString(&stream);
    return plain;
}

void wipeString(std::string *ioText) {
    // Writing through volatile keeps the compiler from dropping the stores as dead, since the
    // string is cleared right after.
    volatile char *bytes = ioText->empty() ? nullptr : &(*ioText)[0];
    for (size_t i = 0; i < ioText->size(); i++) {
        bytes[i] = 0;
    }
    ioText->clear();
}
