/*
 * Checks how a reply body is cut into tokens and how the questions asked of it are answered from
 * those tokens. Each test builds a ServerResponse from a literal body and reads it back by count,
 * index, number or substring. No network or shared state is involved, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "protocol/serverResponse.h"

namespace {

// OK counts as a whole token in exact case. The HTML page splits into three tokens, but its last
// is "OK.</body></html>", so a matching count alone does not make it well formed.
TEST(ServerResponseTest, TokensCountAndFinalOK) {
    struct Case {
        const char *body;
        int tokens;
        bool wellFormedFor3;
        bool hasOK;
    } cases[] = {
        {"12 abc OK", 3, true, true},
        {"12\tabc\r\nOK\n", 3, true, true},
        {"  12   abc OK  ", 3, true, true},
        {"12 abc OK extra", 4, false, true},
        {"12 OK", 2, false, true},
        {"12 abc BROKEN", 3, false, false},
        {"12 abc NOT_OK", 3, false, false},
        {"12 abc OKAY", 3, false, false},
        {"12 abc ok", 3, false, false},
        {"<html><body>Error: not OK.</body></html>", 3, false, false},
        {"", 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        ServerResponse response(c.body);
        EXPECT_EQ(c.tokens, response.getNumTokens());
        EXPECT_EQ(c.wellFormedFor3, response.isWellFormed(3));
        EXPECT_EQ(c.hasOK, response.hasOK());
    }
    // A null body reads as an empty one.
    ServerResponse none(nullptr);
    EXPECT_EQ(0, none.getNumTokens());
    EXPECT_FALSE(none.endsWithOK());
    EXPECT_EQ(nullptr, none.getToken(0));
    EXPECT_FALSE(none.isDenied());
}

TEST(ServerResponseTest, NumbersDefaultToZero) {
    ServerResponse response("42 -7 12abc abc 2147483647 OK");
    EXPECT_EQ(42, response.getInt(0));
    EXPECT_EQ(-7, response.getInt(1));
    // Leading digits are enough: "12abc" gives 12, while the token keeps its full text.
    EXPECT_EQ(12, response.getInt(2));
    EXPECT_EQ(0, response.getInt(3));
    EXPECT_EQ(2147483647, response.getInt(4));
    EXPECT_EQ(0, response.getInt(5));  // "OK"
    EXPECT_EQ(0, response.getInt(6));  // past the end
    EXPECT_EQ(0, response.getInt(-1));
    EXPECT_STREQ("12abc", response.getToken(2));
}

TEST(ServerResponseTest, KeywordsAreSubstrings) {
    ServerResponse denied("ACCESS_DENIED_NOW");
    EXPECT_TRUE(denied.isDenied());
    ServerResponse late("5 OUT_OF_TIME");
    EXPECT_TRUE(late.contains("OUT_OF_TIME"));
    EXPECT_FALSE(late.contains("CHILLING"));
    EXPECT_FALSE(late.isDenied());
    EXPECT_FALSE(late.contains(nullptr));
}

TEST(ServerResponseTest, LinesMode) {
    // With true, blanks stay inside a token and newlines separate.
    ServerResponse lines("house one 5\nhouse two 7\n3 9\nOK", true);
    ASSERT_EQ(4, lines.getNumTokens());
    EXPECT_STREQ("house two 7", lines.getToken(1));
    EXPECT_TRUE(lines.isWellFormed(4));
    EXPECT_EQ(3, lines.getInt(2));
}

}  // namespace
