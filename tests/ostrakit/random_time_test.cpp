/*
 * Checks CustomRandomSource and Time. Two of the generator tests run a pair of sources from the
 * same seed: one supplies the raw 32-bit values, the other the derived ints, doubles and booleans,
 * which are then recomputed from the raw ones. This works only while a derived call uses up
 * exactly one raw value, so both sources have to be called in step. Time is held against the
 * system's own clock.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <time.h>

#include <set>

#include "ostrakit/system/Thread.h"
#include "ostrakit/system/Time.h"
#include "ostrakit/util/random/CustomRandomSource.h"

TEST(CustomRandomSource, FirstValuesFromKnownStates) {
    struct Case {
        uint32_t seed;
        unsigned int first;
    };
    // Fixed results pin the generator's arithmetic. Seed 0 is included because a zero state must
    // not get stuck at zero.
    for (Case c : {Case{0, 2617608108U}, Case{1, 946285881U}, Case{12345, 1351602545U}}) {
        CustomRandomSource source(c.seed);
        EXPECT_EQ(source.getRandomInt(), c.first) << "seed " << c.seed;
    }
}

TEST(CustomRandomSource, EachValueIsTheNextStateSoReseedingContinuesTheSequence) {
    CustomRandomSource a(12345);
    unsigned int first = a.getRandomInt();
    unsigned int second = a.getRandomInt();
    CustomRandomSource b(first);
    EXPECT_EQ(b.getRandomInt(), second);

    a.reseed(12345);
    EXPECT_EQ(a.getRandomInt(), first);
    a.saveState();
    unsigned int afterSave = a.getRandomInt();
    a.restoreState();
    EXPECT_EQ(a.getRandomInt(), afterSave);
}

TEST(CustomRandomSource, BoundedIntsFollowTheScaledValueAndStayInRange) {
    CustomRandomSource raw(777), bounded(777);
    bool sawZero = false, sawNine = false;
    for (int i = 0; i < 20000; i++) {
        unsigned long long next = raw.getRandomInt();
        int value = bounded.getRandomBoundedInt(0, 9);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 9);
        // The raw value is scaled, not reduced by remainder: the largest, 4294967295, times 10 and
        // divided by 2^32 gives 9.99..., cut to 9. The product needs 64 bits.
        EXPECT_EQ(value, (int)(next * 10ULL / 4294967296ULL));
        // Below 2^32 / 10 means zero.
        EXPECT_EQ(value == 0, next * 10ULL < 4294967296ULL);
        sawZero |= value == 0;
        sawNine |= value == 9;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawNine);

    CustomRandomSource source(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; i++) {
        int value = source.getRandomBoundedInt(-8, 8);
        ASSERT_GE(value, -8);
        ASSERT_LE(value, 8);
        seen.insert(value);
        // This range has 2^32 possible values, one more than a 32-bit count can hold.
        int wide = source.getRandomBoundedInt(INT_MIN, INT_MAX);
        (void)wide;  // any int is in range; must not overflow (UBSan)
        ASSERT_EQ(source.getRandomBoundedInt(5, 5), 5);
    }
    // From -8 to 8 is 17 values, both ends included.
    EXPECT_EQ(seen.size(), 17u);
}

TEST(CustomRandomSource, FloatsDoublesAndBooleansComeFromTheSameSequence) {
    CustomRandomSource raw(4242), source(4242);
    for (int i = 0; i < 1000; i++) {
        unsigned int next = raw.getRandomInt();
        double d = source.getRandomDouble();
        // Dividing by 2^32 - 1 makes 1.0 reachable, so the range includes both ends.
        EXPECT_DOUBLE_EQ(d, next / 4294967295.0);
        ASSERT_GE(d, 0.0);
        ASSERT_LE(d, 1.0);
    }
    for (int i = 0; i < 1000; i++) {
        unsigned int next = raw.getRandomInt();
        double bounded = source.getRandomBoundedDouble(-2.0, 6.0);
        EXPECT_NEAR(bounded, -2.0 + 8.0 * (next / 4294967295.0), 1e-12);
    }
    int trues = 0;
    for (int i = 0; i < 1000; i++) {
        unsigned int next = raw.getRandomInt();
        bool b = source.getRandomBoolean();
        // 2147483647 is just below half and gives true; 2147483648 is just above and gives false.
        EXPECT_EQ(b, next / 4294967295.0 < 0.5) << next;
        trues += b;
    }
    EXPECT_GT(trues, 400);
    EXPECT_LT(trues, 600);
}

TEST(Time, CurrentTimeMatchesTheSystemClock) {
    time_t before = time(nullptr);
    time_t seconds = 0;
    // Out of range on purpose, so a value below 1000 shows that the call wrote it.
    unsigned long milliseconds = 5000;
    Time::getCurrentTime(&seconds, &milliseconds);
    time_t after = time(nullptr);
    // time() reads the coarse clock, which may trail the precise one by a
    // tick: just past a second's turn it can still say the last second.
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after + 1);
    EXPECT_LT(milliseconds, 1000u);
    double precise = Time::getCurrentTimeDouble();
    EXPECT_GE(precise, (double)before);
    EXPECT_LE(precise, (double)after + 1.0);

    Time::getCurrentTime(&seconds, &milliseconds);
    Thread::staticSleep(30);
    EXPECT_GE(Time::getMillisecondsSince(seconds, milliseconds), 30);
}
