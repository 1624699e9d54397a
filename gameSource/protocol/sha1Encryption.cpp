/*
 * XORs text with a keystream of SHA-1 blocks and carries the result as Base64. XOR undoes itself,
 * so sha1Encrypt and sha1Decrypt both build the same stream from key, secret and length and differ
 * in which side of the XOR is Base64. makeMapEncryptionKey hashes pointer samples into a key text
 * for them.
 */
#include "protocol/sha1Encryption.h"

#include <stdio.h>
#include <string.h>

#include "ostrakit/crypto/hashes/sha1.h"
#include "ostrakit/formats/encodingUtils.h"
#include "ostrakit/util/SimpleVector.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/sharedServerSecret.h"

namespace {

// The first inLength keystream bytes for inKey; new bytes, the caller
// wipes and frees them.
unsigned char *makeKeystream(const char *inKey, int inLength) {
    unsigned char *stream = new unsigned char[inLength > 0 ? inLength : 1];
    const char *secret = getSharedServerSecret();
    int made = 0;
    for (int block = 0; made < inLength; block++) {
        // The block number makes each 20-byte digest differ. For 45 bytes, blocks 0, 1 and 2
        // supply 20, 20 and 5 bytes. The text holds the secret, so it is wiped once hashed.
        char *blockText = autoSprintf("%d%s%s%d", block, inKey, secret, block);
        unsigned char *digest = computeRawSHA1Digest(blockText);
        wipeAndFreeSecret(blockText);
        int take = inLength - made < SHA1_DIGEST_LENGTH ? inLength - made : SHA1_DIGEST_LENGTH;
        memcpy(stream + made, digest, (size_t)take);
        made += take;
        wipeBytes(digest, SHA1_DIGEST_LENGTH);
        delete[] digest;
    }
    return stream;
}

}  // namespace

void wipeBytes(void *inBytes, size_t inLength) {
    if (inBytes == nullptr) {
        return;
    }
    // Writes through a volatile pointer must be carried out, even though the memory is freed right
    // after.
    volatile unsigned char *p = (volatile unsigned char *)inBytes;
    for (size_t i = 0; i < inLength; i++) {
        p[i] = 0;
    }
}

void clearString(char *inString) {
    if (inString == nullptr) {
        return;
    }
    wipeBytes(inString, strlen(inString));
    delete[] inString;
}

char *sha1Encrypt(const char *inKey, const char *inDataToEncrypt) {
    if (inKey == nullptr || inDataToEncrypt == nullptr) {
        return nullptr;
    }
    int length = (int)strlen(inDataToEncrypt);
    unsigned char *stream = makeKeystream(inKey, length);
    unsigned char *bytes = new unsigned char[length > 0 ? length : 1];
    for (int i = 0; i < length; i++) {
        bytes[i] = (unsigned char)inDataToEncrypt[i] ^ stream[i];
    }
    // The length is passed along because an enciphered byte may be zero, which would end a C
    // string early.
    char *encoded = base64Encode(bytes, length, false);
    // Stream and enciphered text together give back the plain text, so the stream is wiped before
    // it is freed.
    wipeBytes(stream, (size_t)length);
    delete[] stream;
    delete[] bytes;
    return encoded;
}

char *sha1Decrypt(const char *inKey, const char *inEncryptedDataBase64) {
    if (inKey == nullptr || inEncryptedDataBase64 == nullptr) {
        return nullptr;
    }
    int length = 0;
    unsigned char *bytes = base64Decode(inEncryptedDataBase64, &length);
    unsigned char *stream = makeKeystream(inKey, length);
    char *plain = new char[length + 1];
    for (int i = 0; i < length; i++) {
        plain[i] = (char)(bytes[i] ^ stream[i]);
    }
    plain[length] = '\0';
    wipeBytes(stream, (size_t)length);
    delete[] stream;
    delete[] bytes;
    return plain;
}

char *makeMapEncryptionKey(const float *inSamples, int inNumSamples, int inKeyNumber,
                           time_t inGameTime) {
    SimpleVector<char> text;
    for (int i = 0; i < inNumSamples; i++) {
        char *sample = autoSprintf("%f", inSamples[i]);
        text.appendElementString(sample);
        delete[] sample;
    }
    // Samples 0.5 and 1 with key number 2 and time 100 give "0.5000001.000000_2_100" as the text
    // to hash.
    char *tail = autoSprintf("_%d_%ld", inKeyNumber, (long)inGameTime);
    text.appendElementString(tail);
    delete[] tail;
    char *all = text.getElementString();
    char *key = computeSHA1Digest(all);
    delete[] all;
    return key;
}
