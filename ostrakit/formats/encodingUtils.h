#ifndef OSTRAKIT_FORMATS_ENCODINGUTILS_H
#define OSTRAKIT_FORMATS_ENCODINGUTILS_H

// Hexadecimal and Base64 (RFC 4648 alphabet, "=" padding) conversions.
// Every returned array or string is new[] and owned by the caller.
// Functions given a negative length or a null array with a non-zero length
// return null.

// A new array holding A then B.
unsigned char *dataConcat(const unsigned char *inA, int inALength, const unsigned char *inB,
                          int inBLength);

// Two upper-case hex digits per byte, high nibble first.
char *hexEncode(const unsigned char *inData, int inDataLength);

// strlen / 2 bytes; null when the length is odd or a character is not a
// hex digit (either letter case is accepted).
unsigned char *hexDecode(const char *inHexString);

// With inBreakLines, CR LF follows every 76 characters of full groups; the
// final padded group never gets a line break after it.
char *base64Encode(const unsigned char *inData, int inDataLength, bool inBreakLines);

// Skips every character outside the alphabet (padding, CR, LF, spaces...).
// Never fails: a null string decodes to nothing.  The result carries one
// extra zero byte past outDataLength so it can be used as a string.
unsigned char *base64Decode(const char *inBase64String, int *outDataLength);

// "0"-"9", "A"-"F" for the low four bits of inValue.
char fourBitIntToHex(int inValue);

// 0-15 for "0"-"9", "A"-"F", "a"-"f"; -1 for anything else.
int hexToFourBitInt(char inHex);

#endif
