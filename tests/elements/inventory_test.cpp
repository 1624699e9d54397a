/*
 * Checks the text form of quantity lists, records like 5:2 joined by #, and the arithmetic on
 * them. fromString() appends parsed records to a list, addToQuantity() and subtractFromQuantity()
 * change it in place, and toString() writes it back. records() and written() turn a list into
 * plain values, so a test compares order, duplicates and quantities at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "elements/inventory.h"

namespace {

std::vector<std::pair<int, int>> records(SimpleVector<QuantityRecord> &inList) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < inList.size(); i++) {
        out.emplace_back(inList.getElement(i)->objectID, inList.getElement(i)->quantity);
    }
    return out;
}

std::string written(SimpleVector<QuantityRecord> &inList) {
    // toString() hands over an array, which is copied here and then freed with delete[].
    char *text = toString(&inList);
    std::string out = text;
    delete[] text;
    return out;
}

using Records = std::vector<std::pair<int, int>>;

}  // namespace

TEST(QuantityList, ReadsRecordsInOrderSkippingBadParts) {
    struct Case {
        const char *text;
        Records expected;
    };
    // In " 4: 5x" the trailing x is ignored, whereas "6 :7" fails at the blank before the colon.
    // One number too large for an int drops its whole record. The lowest int is written as a
    // subtraction because 2147483648 alone doesn't fit an int.
    const Case cases[] = {
        {"#", {}},
        {"", {}},
        {"5:2", {{5, 2}}},
        {"5:2#5:1", {{5, 2}, {5, 1}}},   // equal ids are kept apart
        {"3:1##7:4", {{3, 1}, {7, 4}}},  // empty part skipped
        {"3:1#junk#7", {{3, 1}}},        // non-records skipped
        {"-1:4#12345:-3", {{-1, 4}, {12345, -3}}},
        {"#9:9#", {{9, 9}}},
        {" 4: 5x#6 :7", {{4, 5}}},                      // as "%d:%d" reads: no blank before ":"
        {"99999999999:1#2:99999999999#3:3", {{3, 3}}},  // numbers beyond an int skipped
        {"-2147483648:2147483647", {{-2147483647 - 1, 2147483647}}},
    };
    for (const Case &c : cases) {
        SimpleVector<QuantityRecord> list;
        fromString(c.text, &list);
        EXPECT_EQ(records(list), c.expected) << c.text;
    }
}

TEST(QuantityList, AppendsToAnExistingList) {
    SimpleVector<QuantityRecord> list;
    fromString("1:1", &list);
    fromString("2:2", &list);
    EXPECT_EQ(records(list), (Records{{1, 1}, {2, 2}}));
}

TEST(QuantityList, WritesHashForEmptyAndRoundTrips) {
    SimpleVector<QuantityRecord> list;
    EXPECT_EQ(written(list), "#");
    const char *text = "300:2#301:1#999999:15";
    fromString(text, &list);
    EXPECT_EQ(written(list), text);
}

TEST(QuantityList, UnknownIdsAreKeptUnchanged) {
    // Ids the client has no element for still travel back to the server.
    SimpleVector<QuantityRecord> list;
    fromString("424242:3", &list);
    addToQuantity(&list, 424242, 1);
    EXPECT_EQ(written(list), "424242:4");
}

TEST(QuantityList, AddMergesIntoFirstRecordOrAppends) {
    SimpleVector<QuantityRecord> list;
    fromString("5:2#5:1", &list);
    // Only the first record grows, 2 + 3 = 5, and the second 5 keeps its 1. Id 8 is not in the
    // list yet, so it goes to the end.
    addToQuantity(&list, 5, 3);
    addToQuantity(&list, 8, 1);
    EXPECT_EQ(records(list), (Records{{5, 5}, {5, 1}, {8, 1}}));
}

TEST(QuantityList, SubtractRemovesAtZeroKeepsNegativesAndReportsAbsence) {
    SimpleVector<QuantityRecord> list;
    fromString("5:2#6:1", &list);
    EXPECT_TRUE(subtractFromQuantity(&list, 5, 2));
    EXPECT_EQ(records(list), (Records{{6, 1}}));

    // The list holds just 6:1 by now, so the new 5:2 lands behind it. Taking 3 from 2 leaves -1,
    // and that record stays.
    fromString("5:2", &list);
    EXPECT_TRUE(subtractFromQuantity(&list, 5, 3));
    EXPECT_EQ(records(list), (Records{{6, 1}, {5, -1}}));

    EXPECT_FALSE(subtractFromQuantity(&list, 77, 1));
    EXPECT_EQ(records(list), (Records{{6, 1}, {5, -1}}));
}

TEST(QuantityList, ArithmeticSaturatesInsteadOfOverflowing) {
    SimpleVector<QuantityRecord> list;
    fromString("5:2147483600", &list);
    // 2147483600 + 1000 is past the int limit of 2147483647, so the quantity stops there.
    addToQuantity(&list, 5, 1000);
    EXPECT_EQ(records(list), (Records{{5, 2147483647}}));
}
