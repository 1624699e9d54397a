/*
 * Exercises the growable SimpleVector and the C string helpers, which hand back new[] memory. The
 * take functions turn such results into std::string values and free them on the way, so a test can
 * compare a result in one expression without leaking it. Vectors of tokens and arrays of parts are
 * released at both levels, strings first and container last. Expected values concentrate on edges:
 * empty input, adjacent separators, indexes just outside the range and replacements that create or
 * contain their own target.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ostrakit/util/SimpleVector.h"
#include "ostrakit/util/stringUtils.h"

namespace {

// Takes ownership of a new[] string and returns it as std::string.
std::string take(char *inString) {
    // Building a std::string from a null pointer is undefined, so null becomes a visible marker
    // that makes the comparison fail with a readable message.
    std::string copy = inString != nullptr ? inString : "<null>";
    delete[] inString;
    return copy;
}

// Takes over the vector and its strings. The elements are plain pointers, so each string is freed
// through take before the vector itself is deleted; getElement returns the address of an element,
// hence the dereference.
std::vector<std::string> takeTokens(SimpleVector<char *> *inTokens) {
    std::vector<std::string> out;
    for (int i = 0; i < inTokens->size(); i++) {
        out.push_back(take(*inTokens->getElement(i)));
    }
    delete inTokens;
    return out;
}

// Frees the two levels that split allocates: each part, then the array that held them. inCount
// must be the count split reported.
std::vector<std::string> takeParts(char **inParts, int inCount) {
    std::vector<std::string> out;
    for (int i = 0; i < inCount; i++) {
        out.push_back(take(inParts[i]));
    }
    delete[] inParts;
    return out;
}

}  // namespace

TEST(SimpleVector, GrowsByDoublingAndReportsGrowth) {
    SimpleVector<int> v;
    EXPECT_EQ(v.getMaxSize(), 2);
    v.setPrintMessageOnVectorExpansion(true, "numbers");
    testing::internal::CaptureStdout();
    v.push_back(1);
    v.push_back(2);
    // Two elements fill the initial capacity exactly, so no growth message may appear until the
    // third push.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    v.push_back(3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SimpleVector \"numbers\" is expanding itself from 2 to 4 max elements\n");
    EXPECT_EQ(v.getMaxSize(), 4);
    v.setPrintMessageOnVectorExpansion(false);
    v.push_back(4);
    v.push_back(5);
    // The fifth element doubles the capacity from 4 to 8, this time with the message switched off.
    EXPECT_EQ(v.getMaxSize(), 8);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(*v.getElement(i), i + 1);
    }
    // Clearing also gives up the grown capacity: it falls from 8 back to the initial 2.
    v.deleteAll();
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.getMaxSize(), 2);
}

TEST(SimpleVector, IndexingDeletionAndFront) {
    SimpleVector<char> v;
    v.push_back('a');
    v.push_back('b');
    v.push_front('x');
    EXPECT_EQ(take(v.getElementString()), "xab");
    EXPECT_EQ(v.getElement(-1), nullptr);
    // An index equal to the size is already out of range, and the lookup answers null instead of
    // an address past the last element.
    EXPECT_EQ(v.getElement(v.size()), nullptr);
    EXPECT_FALSE(v.deleteElement(v.size()));
    EXPECT_FALSE(v.deleteElement(-1));
    EXPECT_EQ(v.size(), 3);
    EXPECT_TRUE(v.deleteElement(0));
    EXPECT_EQ(take(v.getElementString()), "ab");
    EXPECT_EQ(v.getElementIndex('b'), 1);
    EXPECT_EQ(v.getElementIndex('z'), -1);
    EXPECT_TRUE(v.deleteElementEqualTo('a'));
    // The single 'a' is gone after the first call, so the second finds nothing. That leaves "b",
    // which the next step extends to "bcd".
    EXPECT_FALSE(v.deleteElementEqualTo('a'));
    v.appendElementString("cd");
    char *array = v.getElementArray();
    // The array is read with an explicit length of 3, so the check does not depend on a terminator
    // after the last element.
    EXPECT_EQ(std::string(array, 3), "bcd");
    delete[] array;

    SimpleVector<int> small;
    small.push_back(7);
    small.deleteAll();
    EXPECT_EQ(small.getMaxSize(), 2);
    SimpleVector<int> empty;
    int *none = empty.getElementArray();
    delete[] none;
}

// Adjacent and trailing separators produce empty parts, so three separators in "a##b#" give four
// parts. Empty input still gives one empty part, and an empty separator leaves the text whole.
TEST(StringUtils, SplitCases) {
    struct Case {
        const char *input;
        const char *separator;
        std::vector<std::string> parts;
    } cases[] = {
        {"a##b#", "#", {"a", "", "b", ""}}, {"abc", "#", {"abc"}}, {"", "#", {""}},
        {"x::y", "::", {"x", "y"}},         {"abc", "", {"abc"}},
    };
    for (const Case &c : cases) {
        int count = -1;
        char **parts = split(c.input, c.separator, &count);
        EXPECT_EQ(takeParts(parts, count), c.parts) << c.input;
    }
}

TEST(StringUtils, JoinAndConcatenate) {
    // Writable arrays are used because join receives char pointers, to which string literals do
    // not convert.
    char a[] = "a", b[] = "b", c[] = "c";
    char *three[] = {a, b, c};
    EXPECT_EQ(take(join(three, 3, ", ")), "a, b, c");
    EXPECT_EQ(take(join(three, 1, ", ")), "a");
    EXPECT_EQ(take(join(three, 0, ", ")), "");
    EXPECT_EQ(take(concatonate("ab", "cd")), "abcd");
}

TEST(StringUtils, TokenizeAndTrim) {
    // Unlike split, a run of mixed whitespace counts as one gap, so no empty tokens come out and
    // blank input gives an empty vector.
    EXPECT_EQ(takeTokens(tokenizeString("  a\tbc \r\n d ")),
              (std::vector<std::string>{"a", "bc", "d"}));
    EXPECT_TRUE(takeTokens(tokenizeString("")).empty());
    EXPECT_TRUE(takeTokens(tokenizeString(" \t\r\n ")).empty());
    EXPECT_EQ(take(trimWhitespace(" \t  \t")), "");
    EXPECT_EQ(take(trimWhitespace("")), "");
    EXPECT_EQ(take(trimWhitespace("\r\n x y \n")), "x y");
}

// When the substitute does not contain the target, new matches count too: "aab" becomes "ab" and
// then "b". When it does contain the target, each original match is replaced once, so the two
// underscores of "a_b_c" become four and the call ends.
TEST(StringUtils, Replace) {
    char found = 7;
    EXPECT_EQ(take(replaceAll("a__b", "_", " ", &found)), "a  b");
    EXPECT_TRUE(found);
    EXPECT_EQ(take(replaceOnce("abc", "z", "y", &found)), "abc");
    EXPECT_FALSE(found);
    EXPECT_EQ(take(replaceOnce("a_b_c", "_", "--", &found)), "a--b_c");
    EXPECT_TRUE(found);
    // Rescanning from the start: a replacement that forms a new target is
    // replaced too.
    EXPECT_EQ(take(replaceAll("aab", "ab", "b", &found)), "b");
    // The target is the CR LF pair, so the lone CR before z stays.
    EXPECT_EQ(take(replaceAll("x\r\ny\rz", "\r\n", "\n", &found)), "x\ny\rz");
    // An empty target replaces nothing.
    EXPECT_EQ(take(replaceAll("abc", "", "x", &found)), "abc");
    EXPECT_FALSE(found);
    // A substitute holding the target must not loop forever.
    EXPECT_EQ(take(replaceAll("a_b_c", "_", "__", &found)), "a__b__c");
    EXPECT_TRUE(found);

    // The two lists are paired by index: underscore becomes space and CR becomes LF. The vectors
    // hold pointers to local arrays, so the strings are not freed here.
    SimpleVector<char *> targets, substitutes;
    char t1[] = "_", t2[] = "\r", s1[] = " ", s2[] = "\n";
    targets.push_back(t1);
    targets.push_back(t2);
    substitutes.push_back(s1);
    substitutes.push_back(s2);
    EXPECT_EQ(take(replaceTargetListWithSubstituteList("a_b\rc", &targets, &substitutes)),
              "a b\nc");
}

TEST(StringUtils, CaseFunctionsCoverHighBytes) {
    std::string all;
    // The loop starts at 1 because a zero byte would end the C string, which is why 255 characters
    // are expected.
    for (int c = 1; c < 256; c++) {
        all.push_back((char)c);
    }
    std::string lower = take(stringToLowerCase(all.c_str()));
    std::string upper = take(stringToUpperCase(all.c_str()));
    ASSERT_EQ(lower.size(), 255u);
    ASSERT_EQ(upper.size(), 255u);
    for (int c = 1; c < 256; c++) {
        // Just the ASCII letters move, by 32. Bytes from 128 up must come back unchanged, even
        // where some character set has letters there.
        char expectedLower = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : (char)c;
        char expectedUpper = (c >= 'a' && c <= 'z') ? (char)(c - 32) : (char)c;
        EXPECT_EQ(lower[c - 1], expectedLower) << c;
        EXPECT_EQ(upper[c - 1], expectedUpper) << c;
    }

    const char *haystack = "Hello World";
    // The result points into the haystack itself, not into a copy: offset 6 is the W.
    EXPECT_EQ(stringLocateIgnoreCase(haystack, "wORLD"), haystack + 6);
    EXPECT_EQ(stringLocateIgnoreCase(haystack, "planet"), nullptr);
    EXPECT_EQ(stringCompareIgnoreCase("ABC", "abc"), 0);
    // Ignoring case, c sorts before D. A plain byte comparison would give the opposite sign, since
    // 'a' is 97 and 'A' is 65.
    EXPECT_LT(stringCompareIgnoreCase("abc", "ABD"), 0);
    EXPECT_TRUE(stringStartsWith("http://x", "http://"));
    EXPECT_FALSE(stringStartsWith("http", "http://"));
    EXPECT_TRUE(stringStartsWith("abc", ""));
}

TEST(StringUtils, AutoSprintfLengths) {
    // The lengths run from empty through a close group around 50 up to 5000, and none may be cut
    // short.
    for (int length : {0, 1, 48, 49, 50, 51, 200, 5000}) {
        std::string expected(length, 'q');
        EXPECT_EQ(take(autoSprintf("%s", expected.c_str())), expected) << length;
    }
    // 3.25 is exact in binary, so rounding to one decimal is a tie that goes to the even digit:
    // 3.2, then zero-padded to width five.
    EXPECT_EQ(take(autoSprintf("%d-%s-%05.1f", 42, "x", 3.25)), "42-x-003.2");
}
