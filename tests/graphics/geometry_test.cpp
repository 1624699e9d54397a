// doublePair arithmetic and the Color value type.
#include <gtest/gtest.h>
#include <math.h>

#include "ostrakit/game/doublePair.h"
#include "ostrakit/graphics/Color.h"

namespace {

// Checks doublePair arithmetic, then its zero-vector and angle edge cases, then Color, each test
// on its own local values. Exact doubles go through EXPECT_DOUBLE_EQ or equal, while rotated
// results get a 1e-12 margin because sine and cosine round.
TEST(DoublePairTest, VectorArithmetic) {
    doublePair a = {3, -4};
    doublePair b = {0.5, 2};
    EXPECT_TRUE(equal(add(a, b), {3.5, -2}));
    EXPECT_TRUE(equal(add(a, 1.0), {4, -3}));
    EXPECT_TRUE(equal(sub(a, b), {2.5, -6}));
    EXPECT_TRUE(equal(mult(a, -2), {-6, 8}));
    EXPECT_DOUBLE_EQ(length(a), 5);
    EXPECT_DOUBLE_EQ(distance(a, {0, 0}), 5);
    EXPECT_DOUBLE_EQ(dot(a, b), 1.5 - 8);
    // The tolerance of equal must stay below 1e-7, the gap in y here.
    EXPECT_FALSE(equal(a, {3, -4.0000001}));
    doublePair n = normalize(a);
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.y, -0.8);
    doublePair f = forceLength(a, 10);
    EXPECT_DOUBLE_EQ(f.x, 6);
    EXPECT_DOUBLE_EQ(f.y, -8);
}

TEST(DoublePairTest, DegenerateAndAngularCases) {
    // A zero vector has no direction, so normalize falls back to straight up, and forceLength
    // scales that same fallback to 3.
    EXPECT_TRUE(equal(normalize({0, 0}), {0, 1}));
    EXPECT_TRUE(equal(forceLength({0, 0}, 3), {0, 3}));
    EXPECT_DOUBLE_EQ(angle({0, -1}), 3 * M_PI / 2);
    EXPECT_DOUBLE_EQ(angle({1, 0}), 0);
    EXPECT_DOUBLE_EQ(angle({-1, 0}), M_PI);
    // A direction just below the positive x axis must wrap to just under 2 pi, not come out as a
    // small negative angle.
    double a = angle({1, -1e-12});
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 2 * M_PI);
    doublePair r = rotate({1, 0}, M_PI / 2);
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.y, 1, 1e-12);
    doublePair r2 = rotate({2, 1}, M_PI);
    EXPECT_NEAR(r2.x, -2, 1e-12);
    EXPECT_NEAR(r2.y, -1, 1e-12);
}

TEST(ColorTest, DefaultsIndexingAndComposite) {
    Color black;
    EXPECT_EQ(black.r, 0);
    EXPECT_EQ(black.a, 1);
    EXPECT_FALSE(black.mCompositeBuilt);

    Color c(1.0f, 0.5f, 0.0f, 0.2f, true);
    EXPECT_TRUE(c.mCompositeBuilt);
    // A 0.2*255 = 51 -> 0x33, R 0xFF, G 127.5 -> 0x80, B 0.
    EXPECT_EQ(c.composite, 0x33FF8000u);
    // Writing through the index must reach the named field b.
    c[2] = 0.25f;
    EXPECT_EQ(c.b, 0.25f);
    EXPECT_EQ(c[1], 0.5f);
    EXPECT_EQ(c[3], 0.2f);
}

}  // namespace
