// Hex and Base64 decoding: never a crash, the decoders keep their promises,
// and what the encoders write decodes back to the same bytes.
#include <string.h>

#include "fuzzSupport.h"
#include "ostrakit/formats/encodingUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The decoders take C strings, so this half sees only the bytes before the first NUL; the
    // round trips below use the whole input.
    std::string text = cText(std::string((const char *)inData, inSize));

    unsigned char *hex = hexDecode(text.c_str());
    // The expected verdict is worked out separately: "4g" has an even length but must be refused,
    // while empty text must be accepted.
    bool hexOK = text.size() % 2 == 0;
    for (char c : text) {
        hexOK = hexOK && hexToFourBitInt(c) >= 0;
    }
    FUZZ_CHECK((hex != nullptr) == hexOK, "hexDecode accepted or refused wrongly: %s",
               text.c_str());
    if (hex != nullptr) {
        char *again = hexEncode(hex, (int)text.size() / 2);
        // Case is ignored because the input may mix upper and lower case digits.
        FUZZ_CHECK(strcasecmp(again, text.c_str()) == 0, "hex round trip changed %s", text.c_str());
        delete[] again;
        delete[] hex;
    }

    int length = -1;
    unsigned char *decoded = base64Decode(text.c_str(), &length);
    // Even malformed text must give a buffer, with a zero byte just past the decoded length.
    FUZZ_CHECK(decoded != nullptr && length >= 0 && decoded[length] == 0,
               "base64Decode broke its promise");
    delete[] decoded;

    // Any bytes survive both encodings.
    int n = (int)inSize;
    for (int lines = 0; lines < 2; lines++) {
        char *b64 = base64Encode(inData, n, lines == 1);
        int back = -1;
        unsigned char *bytes = base64Decode(b64, &back);
        FUZZ_CHECK(back == n && memcmp(bytes, inData, inSize) == 0, "base64 round trip");
        delete[] bytes;
        delete[] b64;
    }
    char *hexText = hexEncode(inData, n);
    unsigned char *hexBytes = hexDecode(hexText);
    // hexDecode reports no length, so just the first n bytes are compared; for empty input either
    // result passes.
    FUZZ_CHECK(n == 0 || (hexBytes != nullptr && memcmp(hexBytes, inData, inSize) == 0),
               "hex round trip");
    delete[] hexBytes;
    delete[] hexText;
    return 0;
}
