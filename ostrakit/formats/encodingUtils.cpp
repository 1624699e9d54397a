/*
 * Converts byte arrays to and from hexadecimal and Base64 text, and joins two arrays into one. The
 * encoders and dataConcat vet their arguments with badArray before allocating, then fill a buffer
 * whose size was worked out beforehand. Functions that return bytes put an uncounted zero after
 * the data. Nothing mutable is shared between calls.
 */
#include "ostrakit/formats/encodingUtils.h"

#include <climits>
#include <cstring>

namespace {

const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0-63 for alphabet characters, -1 for everything else.
int base64Value(unsigned char inChar) {
    // The offsets must follow the order of base64Alphabet: 'c' gives 2 + 26 = 28 and '5' gives 5 +
    // 52 = 57.
    if (inChar >= 'A' && inChar <= 'Z') return inChar - 'A';
    if (inChar >= 'a' && inChar <= 'z') return inChar - 'a' + 26;
    if (inChar >= '0' && inChar <= '9') return inChar - '0' + 52;
    if (inChar == '+') return 62;
    if (inChar == '/') return 63;
    return -1;
}

// A null array of length zero passes, so callers must not touch the pointer when the length is
// zero.
bool badArray(const unsigned char *inData, int inLength) {
    return inLength < 0 || (inData == nullptr && inLength > 0);
}

}  // namespace

unsigned char *dataConcat(const unsigned char *inA, int inALength, const unsigned char *inB,
                          int inBLength) {
    // The badArray checks must come first: with a negative inBLength, INT_MAX - inBLength would
    // itself overflow.
    if (badArray(inA, inALength) || badArray(inB, inBLength) || inALength > INT_MAX - inBLength) {
        return nullptr;
    }
    unsigned char *result = new unsigned char[inALength + inBLength + 1];
    // An empty part may have a null pointer, which memcpy must not be given even for zero bytes.
    if (inALength > 0) memcpy(result, inA, inALength);
    if (inBLength > 0) memcpy(result + inALength, inB, inBLength);
    result[inALength + inBLength] = 0;
    return result;
}

// The mask lets hexEncode pass a whole byte for its low digit: 0xAB gives 'B'.
char fourBitIntToHex(int inValue) { return "0123456789ABCDEF"[inValue & 0xF]; }

int hexToFourBitInt(char inHex) {
    if (inHex >= '0' && inHex <= '9') return inHex - '0';
    if (inHex >= 'A' && inHex <= 'F') return inHex - 'A' + 10;
    if (inHex >= 'a' && inHex <= 'f') return inHex - 'a' + 10;
    return -1;
}

char *hexEncode(const unsigned char *inData, int inDataLength) {
    if (badArray(inData, inDataLength)) {
        return nullptr;
    }
    // Doubling is done in size_t because twice a large int length would overflow an int.
    size_t length = (size_t)inDataLength;
    char *hex = new char[2 * length + 1];
    for (size_t i = 0; i < length; i++) {
        hex[2 * i] = fourBitIntToHex(inData[i] >> 4);
        hex[2 * i + 1] = fourBitIntToHex(inData[i]);
    }
    hex[2 * length] = '\0';
    return hex;
}

unsigned char *hexDecode(const char *inHexString) {
    if (inHexString == nullptr) {
        return nullptr;
    }
    size_t hexLength = strlen(inHexString);
    // An empty string passes this test and yields an array holding just the zero byte.
    if (hexLength % 2 != 0) {
        return nullptr;
    }
    size_t length = hexLength / 2;
    // One spare byte so that an empty result is still a real array.
    unsigned char *data = new unsigned char[length + 1];
    for (size_t i = 0; i < length; i++) {
        int high = hexToFourBitInt(inHexString[2 * i]);
        int low = hexToFourBitInt(inHexString[2 * i + 1]);
        // The digits are checked before they are combined, since -1 would spoil the shift. The
        // half-filled array is released here because the caller gets only null.
        if (high < 0 || low < 0) {
            delete[] data;
            return nullptr;
        }
        // "4a" gives 4 and 10, so the byte is 4 * 16 + 10 = 74.
        data[i] = (unsigned char)(high << 4 | low);
    }
    data[length] = 0;
    return data;
}

char *base64Encode(const unsigned char *inData, int inDataLength, bool inBreakLines) {
    if (badArray(inData, inDataLength)) {
        return nullptr;
    }
    const int lineLength = 76;
    size_t length = (size_t)inDataLength;
    size_t fullGroups = length / 3;
    size_t remainder = length % 3;
    // A partial group still takes four characters because of its padding: 4 input bytes make 8
    // characters.
    size_t textLength = 4 * (fullGroups + (remainder > 0 ? 1 : 0));
    // This must count exactly the breaks the loop writes. 57 bytes make 19 groups, 76 characters
    // and one CR LF, so 78 in all.
    if (inBreakLines) {
        // A break follows every full 76-character line of full groups.
        textLength += 2 * ((4 * fullGroups) / lineLength);
    }

    char *text = new char[textLength + 1];
    size_t out = 0;
    int lineUsed = 0;
    for (size_t g = 0; g < fullGroups; g++) {
        const unsigned char *p = inData + 3 * g;
        // Three bytes are recut into four 6-bit indices. "Man" (77, 97, 110) gives 19, 22, 5 and
        // 46, which is "TWFu".
        text[out++] = base64Alphabet[p[0] >> 2];
        text[out++] = base64Alphabet[(p[0] & 0x03) << 4 | p[1] >> 4];
        text[out++] = base64Alphabet[(p[1] & 0x0F) << 2 | p[2] >> 6];
        text[out++] = base64Alphabet[p[2] & 0x3F];
        lineUsed += 4;
        if (inBreakLines && lineUsed >= lineLength) {
            text[out++] = '\r';
            text[out++] = '\n';
            lineUsed = 0;
        }
    }
    if (remainder > 0) {
        const unsigned char *p = inData + 3 * fullGroups;
        // The missing byte counts as zero bits and is not read, as it would lie past the input. A
        // lone "M" gives "TQ==".
        unsigned char second = remainder > 1 ? p[1] : 0;
        text[out++] = base64Alphabet[p[0] >> 2];
        text[out++] = base64Alphabet[(p[0] & 0x03) << 4 | second >> 4];
        text[out++] = remainder > 1 ? base64Alphabet[(second & 0x0F) << 2] : '=';
        text[out++] = '=';
    }
    text[out] = '\0';
    return text;
}

unsigned char *base64Decode(const char *inBase64String, int *outDataLength) {
    // A null string counts as length zero, so the loop never reads it.
    size_t textLength = inBase64String != nullptr ? strlen(inBase64String) : 0;
    // Every 4 characters give at most 3 bytes; junk only makes it shorter.
    unsigned char *data = new unsigned char[textLength / 4 * 3 + 3];
    size_t out = 0;
    unsigned int group = 0;
    int inGroup = 0;
    for (size_t i = 0; i < textLength; i++) {
        int value = base64Value((unsigned char)inBase64String[i]);
        if (value < 0) {
            continue;
        }
        // A skipped character leaves group and inGroup alone, so a line break may fall inside a
        // group. Four values fill 24 bits, and the casts below keep the low 8 bits of each shift.
        group = group << 6 | (unsigned int)value;
        inGroup++;
        if (inGroup == 4) {
            data[out++] = (unsigned char)(group >> 16);
            data[out++] = (unsigned char)(group >> 8);
            data[out++] = (unsigned char)group;
            group = 0;
            inGroup = 0;
        }
    }
    // Two left-over characters hold 12 bits, of which the low 4 are dropped; three hold 18, of
    // which 2 are dropped. "TQ" gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 77. A single left-over
    // character has too few bits for a byte and adds nothing.
    if (inGroup == 2) {
        data[out++] = (unsigned char)(group >> 4);
    } else if (inGroup == 3) {
        data[out++] = (unsigned char)(group >> 10);
        data[out++] = (unsigned char)(group >> 2);
    }
    data[out] = 0;
    if (outDataLength != nullptr) {
        *outDataLength = (int)out;
    }
    return data;
}
