#include <gtest/gtest.h>

#include <string>

#include "elements/formatText.h"
#include "ostrakit/util/stringUtils.h"

namespace {

std::string take(char *inText) {
    std::string out = inText;
    delete[] inText;
    return out;
}

}  // namespace

TEST(FormatText, FillsMatchingConversionsAndCopiesEverythingElse) {
    struct Case {
        const char *text;
        std::string expected;
    };
    // Arguments throughout: "Agnes", 250.
    const Case cases[] = {
        {"%s holds $%d", "Agnes holds $250"},
        {"no placeholders", "no placeholders"},
        {"100% sure %s", "100% sure Agnes"},       // stray "%" stays
        {"50%% off for %s", "50% off for Agnes"},  // printf's "%%" is one "%"
        {"%d first", "%d first"},                  // kind mismatch: nothing filled
        {"%s then %s", "Agnes then %s"},           // second %s has no string left
        {"%s %n %x %5d", "Agnes %n %x %5d"},       // other conversions literal
        {"trailing %", "trailing %"},
        {"%s only", "Agnes only"},  // unused argument ignored
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(take(formatText(c.text, {"Agnes", 250})), c.expected) << c.text;
    }
}

TEST(FormatText, MismatchStopsFillingSoArgumentsAreNeverShifted) {
    // The "%d" does not match the string argument, so the later "%s" must
    // not take the string that was meant for the first slot.
    EXPECT_EQ(take(formatText("%d and %s", {"name", 3})), "%d and %s");
}

TEST(FormatText, NullTextAndNullStringArgument) {
    EXPECT_EQ(take(formatText(nullptr, {"x"})), "");
    EXPECT_EQ(take(formatText("[%s]", {(const char *)nullptr})), "[]");
}

TEST(FormatText, TextWithFormatDirectivesIsNeverInterpretedByPrintf) {
    // A hostile description with many %s must not read stray arguments.
    EXPECT_EQ(take(formatText("%s%s%s%s%s%s", {"a"})), "a%s%s%s%s%s");
}

TEST(FormatText, NegativeAndLargeNumbers) {
    EXPECT_EQ(take(formatText("%d/%d", {-7, 2147483647})), "-7/2147483647");
    size_t count = 12;
    unsigned int small = 3;
    EXPECT_EQ(take(formatText("%d %d %d", {count, small, 5000000000LL})), "12 3 5000000000");
}

TEST(TextPlaceholders, ListsConversionsInOrder) {
    EXPECT_EQ(take(getTextPlaceholders("%s won %d of %d")), "sdd");
    EXPECT_EQ(take(getTextPlaceholders("100%% %s")), "s");
    EXPECT_EQ(take(getTextPlaceholders("odd % here %x")), "??");
    EXPECT_TRUE(textPlaceholdersMatch("Take %d from %s", "ds"));
    EXPECT_FALSE(textPlaceholdersMatch("Take %d from %s", "sd"));
    EXPECT_TRUE(textPlaceholdersMatch("plain", ""));
}

TEST(Possessive, EndsInSGetsApostropheOnly) {
    EXPECT_EQ(take(makePossessive(stringDuplicate("Agnes"))), "Agnes'");
    EXPECT_EQ(take(makePossessive(stringDuplicate("Maria"))), "Maria's");
    EXPECT_EQ(take(makePossessive(nullptr)), "'s");
    // A language's own endings: German writes "Underhills", "Agnes'".
    EXPECT_EQ(take(makePossessive(stringDuplicate("Underhill"), "s", "'")), "Underhills");
    EXPECT_EQ(take(makePossessive(stringDuplicate("Agnes"), "s", "'")), "Agnes'");
}
