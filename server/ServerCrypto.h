// The server's side of the ticket, the robbery map cipher and the random
// values it hands out (download codes, seeds).
#ifndef BRICKLORE_SERVER_CRYPTO_H
#define BRICKLORE_SERVER_CRYPTO_H

#include <string>

// The download code alphabet of the login field.
extern const char *const kDownloadCodeAlphabet;

// Fills outBytes from the kernel's random source; false when it cannot.
bool randomBytes(unsigned char *outBytes, size_t inCount);

// inCount upper-case hex digits; empty on failure.
std::string randomHexString(size_t inCount);

// "XXXX-XXXX-XXXX-XXXX" from the download code alphabet; empty on failure.
std::string makeDownloadCode();

// A random int in [inLow, inHigh]; inLow on failure.
int randomInt(int inLow, int inHigh);

// The HMAC key of a download code: the code without its dashes.
std::string ticketKeyFromCode(const std::string &inCode);

// HMAC-SHA1 over "%d%d%s" (sequence number, version, secret), 40 upper-case
// hex digits.
std::string computeTicketHMAC(const std::string &inKey, long long inSequenceNumber, int inVersion,
                              const std::string &inSharedSecret);

// HMAC-SHA1 as upper-case hex of arbitrary text.
std::string hmacHex(const std::string &inKey, const std::string &inData);

// Length-independent comparison, so a ticket check leaks no prefix length.
bool constantTimeEquals(const std::string &inA, const std::string &inB);

// The map cipher: XOR with SHA-1 blocks of "%d%s%s%d" (block, key, secret,
// block), then Base64 without line breaks.
std::string mapEncrypt(const std::string &inKey, const std::string &inSharedSecret,
                       const std::string &inPlain);

// Reverses mapEncrypt; characters outside the Base64 alphabet are skipped.
std::string mapDecrypt(const std::string &inKey, const std::string &inSharedSecret,
                       const std::string &inBase64);

// Overwrites a string's bytes before it is dropped (other players' maps).
void wipeString(std::string *ioText);

#endif
