/*
 * Feeds small text files to the element loaders' readers and compares what they accept, reject and
 * return. Several tests are tables of cases: a file in a temporary folder is overwritten for each
 * row, read, and checked against that row. The info and plural readers hand back text in an array
 * the caller must delete[], and set the pointer to null when the file is missing. Folder names are
 * checked directly, without files.
 */
#include <gtest/gtest.h>

#include <string>

#include "elementTestSupport.h"
#include "elements/gameElements.h"

namespace {

struct InfoResult {
    bool ok;
    int id;
    std::string description;
};

InfoResult readInfo(const TempFolder &inFolder, const std::string &inContent) {
    inFolder.write("info.txt", inContent);
    // No case expects an id of -99, so a reader that accepts a file without setting the id is
    // caught.
    InfoResult result = {false, -99, ""};
    char *description = nullptr;
    std::string path = inFolder.path() + "/info.txt";
    result.ok = readInfoFile(path.c_str(), &result.id, &description);
    // The text is copied before its array is freed. A null pointer leaves the description empty.
    if (description != nullptr) {
        result.description = description;
        delete[] description;
    }
    return result;
}

}  // namespace

TEST(InfoFile, ReadsIdAndQuotedDescription) {
    TempFolder folder;
    struct Case {
        const char *content;
        bool ok;
        int id;
        const char *description;
    };
    const Case cases[] = {
        {"12 \"brick wall\"", true, 12, "brick wall"},
        {"  \n 7\"x\"", true, 7, "x"},                  // leading white space
        {"40abc \"text\" trailing", true, 40, "text"},  // number ends at a non-digit
        {"3 \"unterminated to the end", true, 3, "unterminated to the end"},
        {"-5 \"negative\"", true, -5, "negative"},
        {"12", false, 0, ""},       // number alone
        {"12 \"\"", false, 0, ""},  // empty description
        {"\"no id\"", false, 0, ""},
        {"", false, 0, ""},
        {"99999999999999 \"huge\"", true, 2147483647, "huge"},  // saturates, never wraps
    };
    for (const Case &c : cases) {
        InfoResult r = readInfo(folder, c.content);
        EXPECT_EQ(r.ok, c.ok) << c.content;
        // Id and text of a rejected row are fillers and not compared. Testing r.ok as well keeps
        // one wrong verdict from causing follow-up failures.
        if (c.ok && r.ok) {
            EXPECT_EQ(r.id, c.id) << c.content;
            EXPECT_EQ(r.description, c.description) << c.content;
        }
    }
}

TEST(InfoFile, MissingFileIsRejected) {
    TempFolder folder;
    int id = 0;
    // A deliberately invalid start value, so the null check below proves that the reader itself
    // clears the pointer. It must not be dereferenced or freed.
    char *description = reinterpret_cast<char *>(1);
    std::string path = folder.path() + "/absent.txt";
    EXPECT_FALSE(readInfoFile(path.c_str(), &id, &description));
    EXPECT_EQ(description, nullptr);
}

TEST(InfoFile, DescriptionIsCutAt999Characters) {
    TempFolder folder;
    // Too long a text is shortened, not rejected: the last 201 of the 1200 characters are dropped.
    std::string longText(1200, 'q');
    InfoResult r = readInfo(folder, "4 \"" + longText + "\"");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.description, std::string(999, 'q'));
}

TEST(PluralFile, QuotedTextOnly) {
    TempFolder folder;
    folder.write("plural.txt", "\"saws\"\n");
    folder.write("empty.txt", "\"\"");
    char *text = nullptr;
    EXPECT_TRUE(readPluralFile((folder.path() + "/plural.txt").c_str(), &text));
    EXPECT_STREQ(text, "saws");
    delete[] text;
    // After the delete[] above, text still holds the old address, so null at the end proves that a
    // failing read overwrites it.
    EXPECT_FALSE(readPluralFile((folder.path() + "/empty.txt").c_str(), &text));
    EXPECT_FALSE(readPluralFile((folder.path() + "/none.txt").c_str(), &text));
    EXPECT_EQ(text, nullptr);
}

TEST(SignatureFile, TrimmedExactUpperCaseComparison) {
    TempFolder folder;
    std::string digest = digestOf("some signed text");
    std::string lower = digest;
    for (char &c : lower) {
        c = (char)tolower(c);
    }
    struct Case {
        std::string content;
        bool ok;
    };
    // White space around the digest is ignored, but a missing first character, an extra last one
    // or a change of case is not.
    const Case cases[] = {
        {digest, true}, {digest + "\n", true},     {"   \t" + digest + "\r\n", true},
        {lower, false}, {digest.substr(1), false}, {digest + "0", false},
        {"", false},
    };
    std::string path = folder.path() + "/sig.txt";
    for (const Case &c : cases) {
        folder.write("sig.txt", c.content);
        EXPECT_EQ(checkSignatureFile(path.c_str(), digest.c_str()), c.ok) << c.content;
    }
    EXPECT_FALSE(checkSignatureFile((folder.path() + "/missing.txt").c_str(), digest.c_str()));
}

TEST(StateFolderNames, OnlyPlainDecimal) {
    struct Case {
        const char *name;
        bool ok;
        int number;
    };
    // Each number has a single accepted spelling, 7 but not 07 or +7, so two different folder
    // names can't stand for the same state.
    const Case cases[] = {{"0", true, 0},   {"7", true, 7},   {"12", true, 12},
                          {"07", false, 0}, {"+7", false, 0}, {"7a", false, 0},
                          {"", false, 0},   {"-1", false, 0}, {" 7", false, 0}};
    for (const Case &c : cases) {
        int number = -1;
        EXPECT_EQ(isPlainDecimalName(c.name, &number), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
}
