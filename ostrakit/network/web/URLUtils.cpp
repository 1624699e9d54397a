/*
 * Percent-encodes a string for use as a form or query value, byte by byte, into a fresh array that
 * the caller frees with delete[].
 */
#include "ostrakit/network/web/URLUtils.h"

#include <cstring>

#include "ostrakit/formats/encodingUtils.h"

namespace {

bool standsAsItIs(unsigned char inChar) {
    return (inChar >= 'A' && inChar <= 'Z') || (inChar >= 'a' && inChar <= 'z') || inChar == '-' ||
           inChar == '_' || inChar == '.';
}

}  // namespace

char *URLUtils::urlEncode(const char *inString) {
    if (inString == nullptr) {
        return nullptr;
    }
    size_t length = strlen(inString);
    // Worst case: every byte becomes three characters.
    char *encoded = new char[3 * length + 1];
    size_t out = 0;
    for (size_t i = 0; i < length; i++) {
        // Unsigned, so bytes from 0x80 up shift down to 8-15. For example "a b1" becomes "a+b%31",
        // six characters in a 13-byte buffer.
        unsigned char c = (unsigned char)inString[i];
        if (standsAsItIs(c)) {
            encoded[out++] = (char)c;
        } else if (c == ' ') {
            encoded[out++] = '+';
        } else {
            encoded[out++] = '%';
            encoded[out++] = fourBitIntToHex(c >> 4);
            encoded[out++] = fourBitIntToHex(c);
        }
    }
    encoded[out] = '\0';
    return encoded;
}
