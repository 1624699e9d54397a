// The house-map cipher of robberies: the map XORed with a keystream of
// SHA-1 blocks over (block number, key, shared server secret, block
// number), carried as Base64 without line breaks.  The key travels with
// the request; without the secret it does not open the map.
#ifndef BRICKLORE_SHA1_ENCRYPTION_H
#define BRICKLORE_SHA1_ENCRYPTION_H

#include <time.h>

// A new Base64 text (no line breaks) of inDataToEncrypt enciphered with
// inKey; as many bytes as the plain text.  Null arguments give null.
char *sha1Encrypt(const char *inKey, const char *inDataToEncrypt);

// A new plain text deciphered from inEncryptedDataBase64 with inKey, ended
// after the decoded length.  Null arguments give null.
char *sha1Decrypt(const char *inKey, const char *inEncryptedDataBase64);

// Overwrites every character of inString with zero bytes (a wipe the
// compiler keeps), then frees it (delete[]).  Null is ignored.
void clearString(char *inString);

// Overwrites inLength bytes with zeros, kept by the compiler.
void wipeBytes(void *inBytes, size_t inLength);

// A new map key: 40 upper-case hex digits, the SHA-1 digest of the pointer
// samples (each "%f", in index order) followed by the number of keys made
// before in this run and the game time, so no two keys of a run are equal
// even when the pointer never moved.  Both extra values come back the same
// in a played-back game.
char *makeMapEncryptionKey(const float *inSamples, int inNumSamples, int inKeyNumber,
                           time_t inGameTime);

#endif
