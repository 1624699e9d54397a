/*
 * Tests hex, Base64 and URL encoding together with the joining of two byte arrays, mostly by
 * comparing with fixed texts and by round trips. Small wrappers adapt the pointer-and-length
 * functions to std::string and free the new[] results. The pseudo-random data is computed from a
 * seed, so a failing length can be reproduced. Across the decoders, null stands for refused input
 * in hex, whereas Base64 skips unknown characters and gives an empty result when nothing usable
 * remains.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ostrakit/formats/encodingUtils.h"
#include "ostrakit/network/web/URLUtils.h"

namespace {

std::string take(char *inString) {
    std::string copy = inString != nullptr ? inString : "<null>";
    delete[] inString;
    return copy;
}

// The pointer borrows the string's storage and is good only while that string lives. A temporary
// lasts to the end of the full expression, which is enough for the calls here.
const unsigned char *bytes(const std::string &inText) {
    return reinterpret_cast<const unsigned char *>(inText.data());
}

std::string encode64(const std::string &inData, bool inBreakLines) {
    return take(base64Encode(bytes(inData), (int)inData.size(), inBreakLines));
}

// EXPECT is used in place of ASSERT because ASSERT returns without a value, which a function
// returning a string cannot do. The explicit test afterwards stops the code from reading a bad
// result.
std::string decode64(const char *inText) {
    int length = -1;
    unsigned char *data = base64Decode(inText, &length);
    EXPECT_NE(data, nullptr);
    EXPECT_GE(length, 0);
    if (data == nullptr || length < 0) {
        return "<null>";
    }
    // This reads one byte past the decoded data, so the decoder must allocate at least length + 1
    // bytes.
    EXPECT_EQ(data[length], 0) << "decoded bytes are not zero-terminated";
    std::string out(reinterpret_cast<char *>(data), (size_t)length);
    delete[] data;
    return out;
}

// Deterministic pseudo-random bytes covering the whole byte range.
std::string pseudoRandom(size_t inLength, unsigned int inSeed) {
    std::string out(inLength, '\0');
    unsigned int x = inSeed * 2654435761u + 1;
    for (size_t i = 0; i < inLength; i++) {
        x = x * 1103515245u + 12345u;
        // The middle bits are taken because the low bits of such a generator repeat after very
        // short periods. Unsigned overflow wraps by definition, so the data is the same on every
        // run.
        out[i] = (char)(x >> 16);
    }
    return out;
}

}  // namespace

TEST(Hex, NibbleDigitsBothWays) {
    const char digits[] = "0123456789ABCDEF";
    for (int v = 0; v < 16; v++) {
        EXPECT_EQ(fourBitIntToHex(v), digits[v]);
        EXPECT_EQ(hexToFourBitInt(digits[v]), v);
        EXPECT_EQ(hexToFourBitInt((char)tolower(digits[v])), v);
    }
    // These are the direct neighbours of the valid ranges: '/' and ':' around the digits, '@' and
    // 'G' around the upper-case letters, '`' and 'g' around the lower-case ones. 0xC1 is 'A' with
    // the high bit set and must not pass as a letter.
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xC1', '\xFF'}) {
        EXPECT_EQ(hexToFourBitInt(c), -1) << (int)c;
    }
}

TEST(Hex, EncodesUpperCaseHighNibbleFirstAndDecodesEitherCase) {
    const unsigned char data[] = {0x00, 0xAB};
    EXPECT_EQ(take(hexEncode(data, 2)), "00AB");

    for (const char *text : {"00AB", "00ab", "00aB"}) {
        unsigned char *decoded = hexDecode(text);
        ASSERT_NE(decoded, nullptr) << text;
        EXPECT_EQ(decoded[0], 0x00);
        EXPECT_EQ(decoded[1], 0xAB);
        delete[] decoded;
    }

    std::string all;
    for (int i = 0; i < 256; i++) {
        all += (char)i;
    }
    // The 256 bytes include zero, so the length is given explicitly, and two digits a byte make
    // 512.
    std::string hex = take(hexEncode(bytes(all), 256));
    ASSERT_EQ(hex.size(), 512u);
    unsigned char *back = hexDecode(hex.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(memcmp(back, all.data(), 256), 0);
    delete[] back;

    EXPECT_EQ(take(hexEncode(nullptr, 0)), "");
    unsigned char *empty = hexDecode("");
    // Decoding an empty text succeeds with a non-null array, which keeps null free to mean bad
    // input.
    EXPECT_NE(empty, nullptr);
    delete[] empty;
}

TEST(Hex, DecodeRejectsOddLengthAndNonDigits) {
    // "0" and "ABC" fail on odd length. The others have even length and fail on a character: a
    // space, a sign or a letter past F, in either half of a pair.
    for (const char *bad : {"0", "ABC", "0G", "G0", "00 1", "1x", "+1", "\xC1\xC1"}) {
        EXPECT_EQ(hexDecode(bad), nullptr) << bad;
    }
    EXPECT_EQ(hexDecode(nullptr), nullptr);
    EXPECT_EQ(hexEncode(bytes("ab"), -1), nullptr);
}

TEST(DataConcat, HoldsAThenB) {
    const unsigned char a[] = {1, 2, 3};
    const unsigned char b[] = {0, 9};
    // The second array starts with a zero byte, so the lengths and not a terminator must decide
    // how much is copied.
    unsigned char *both = dataConcat(a, 3, b, 2);
    ASSERT_NE(both, nullptr);
    const unsigned char expected[] = {1, 2, 3, 0, 9};
    EXPECT_EQ(memcmp(both, expected, 5), 0);
    delete[] both;

    // A null array is accepted when its length is zero, but refused further down when a length of
    // 2 goes with it.
    unsigned char *onlyB = dataConcat(nullptr, 0, b, 2);
    ASSERT_NE(onlyB, nullptr);
    EXPECT_EQ(memcmp(onlyB, b, 2), 0);
    delete[] onlyB;

    EXPECT_EQ(dataConcat(a, -1, b, 2), nullptr);
    EXPECT_EQ(dataConcat(a, 3, nullptr, 2), nullptr);
}

TEST(Base64, PublishedVectors) {
    const char *cases[][2] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(encode64(c[0], false), c[1]);
        // None of these texts reaches 76 characters, so asking for line breaks changes nothing.
        EXPECT_EQ(encode64(c[0], true), c[1]);
        EXPECT_EQ(decode64(c[1]), c[0]);
    }
    // Bytes that use the last two alphabet characters.
    EXPECT_EQ(encode64("\xFB\xFF\xBF", false), "+/+/");
    // The 24 bits of FB FF BF split into the six-bit values 62, 63, 62 and 63, which are the
    // characters + and / in turn.
    EXPECT_EQ(decode64("+/+/"), "\xFB\xFF\xBF");
}

TEST(Base64, LineBreaksOnlyAfterFullGroups) {
    std::string data57 = pseudoRandom(57, 1);
    std::string broken57 = encode64(data57, true);
    // 57 bytes are 19 groups of three and give 76 characters, one full line. The break is written
    // even though nothing follows it, hence 78.
    ASSERT_EQ(broken57.size(), 78u);
    EXPECT_EQ(broken57.substr(76), "\r\n");
    EXPECT_EQ(broken57.substr(0, 76), encode64(data57, false));

    std::string data58 = pseudoRandom(58, 2);
    std::string broken58 = encode64(data58, true);
    std::string plain58 = encode64(data58, false);
    // The one byte left over adds a padded group of four: 76 + 2 + 4 = 82.
    ASSERT_EQ(broken58.size(), 82u);
    EXPECT_EQ(broken58.substr(76, 2), "\r\n");
    EXPECT_EQ(broken58.substr(78), plain58.substr(76));
    EXPECT_EQ(broken58.substr(80), "==");

    // Two full lines and a one-group tail: exactly two breaks.
    std::string data117 = pseudoRandom(117, 3);
    std::string broken117 = encode64(data117, true);
    std::string plain117 = encode64(data117, false);
    // 117 bytes are two lines of 57 and one group of three. The short last line gets no break
    // after it.
    EXPECT_EQ(broken117, plain117.substr(0, 76) + "\r\n" + plain117.substr(76, 76) + "\r\n" +
                             plain117.substr(152));

    EXPECT_EQ(plain58.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(encode64(pseudoRandom(5000, 4), false).find_first_of("\r\n"), std::string::npos);
}

TEST(Base64, RoundTripsEveryLengthWithAndWithoutBreaks) {
    for (size_t length = 0; length <= 240; length++) {
        std::string data = pseudoRandom(length, (unsigned int)length);
        for (bool breakLines : {false, true}) {
            // Length and flag are packed into one number for the failure message: 115 means length
            // 57 with line breaks.
            SCOPED_TRACE(length * 2 + breakLines);
            std::string text = encode64(data, breakLines);
            ASSERT_EQ(decode64(text.c_str()), data);
        }
    }
}

TEST(Base64, DecodeSkipsEverythingOutsideTheAlphabet) {
    std::string data = pseudoRandom(100, 9);
    std::string clean = encode64(data, false);
    std::string junky;
    for (size_t i = 0; i < clean.size(); i++) {
        junky += clean[i];
        if (i % 3 == 0) junky += " \r\n";
        // An equals sign in the middle must be skipped like other junk and must not end the
        // decoding.
        if (i % 7 == 0) junky += "=\t*";
        if (i % 11 == 0) junky += "\xE9\x80\xFF";
    }
    EXPECT_EQ(decode64(junky.c_str()), data);
    EXPECT_EQ(decode64(encode64(data, true).c_str()), data);
}

TEST(Base64, DecodeOfShortFinalGroups) {
    // Final group of one character: nothing; of two: one byte; of three:
    // two bytes.
    EXPECT_EQ(decode64("Zm9vY"), "foo");
    // Two characters carry 12 bits: the first eight are the byte, and the last four are dropped.
    EXPECT_EQ(decode64("Zm9vYg"), "foob");
    EXPECT_EQ(decode64("Zm9vYmE"), "fooba");
    EXPECT_EQ(decode64("Z"), "");
    EXPECT_EQ(decode64(" \r\n==="), "");

    int length = -1;
    // Null input is treated as empty text: the result is an array that must still be freed, with
    // length 0.
    unsigned char *none = base64Decode(nullptr, &length);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(length, 0);
    delete[] none;
}

TEST(URLEncode, KeepsLettersAndThreeMarksEncodesTheRest) {
    // A space becomes a plus sign, so a real plus has to be escaped as %2B. Digits are escaped
    // too, 1 as %31, and bytes above 127 are escaped one at a time.
    const char *cases[][2] = {
        {"a b-1", "a+b-%31"},     {"", ""},
        {"AZaz-_.", "AZaz-_."},   {"0189", "%30%31%38%39"},
        {"x@y.com", "x%40y.com"}, {"~*'()!+=&%/?", "%7E%2A%27%28%29%21%2B%3D%26%25%2F%3F"},
        {"\t\r\n", "%09%0D%0A"},  {"caf\xC3\xA9\xFF", "caf%C3%A9%FF"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(take(URLUtils::urlEncode(c[0])), c[1]) << c[0];
    }
    EXPECT_EQ(URLUtils::urlEncode(nullptr), nullptr);
}
