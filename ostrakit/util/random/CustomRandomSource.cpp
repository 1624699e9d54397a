/*
 * Advances a 32-bit state by a fixed integer mix and derives each result from the new state. Every
 * getter takes exactly one draw, so the same seed and the same order of calls repeat the same
 * results.
 */
#include "ostrakit/util/random/CustomRandomSource.h"

#include "ostrakit/system/Time.h"

CustomRandomSource::CustomRandomSource() : CustomRandomSource((uint32_t)Time::getCurrentTime()) {}

CustomRandomSource::CustomRandomSource(uint32_t inSeed)
    : mInvMAXPlusOne(1.0 / 4294967296.0), mState(inSeed), mSavedState(inSeed) {}

uint32_t CustomRandomSource::genRand32() {
    uint32_t s = mState;
    // Unsigned arithmetic wraps modulo 2^32, which the mix depends on.
    uint32_t a = 2618463505U * (s ^ (1U - 23028835U * s)) + 1U;
    uint32_t b = (3097266325U * (s ^ (621989816U * s + 1U)) + 1U) >> 11;
    uint32_t c = (1U - 3020332351U * (s ^ (1811505857U * s + 1U))) >> 22;
    mState = a ^ b ^ c;
    return mState;
}

float CustomRandomSource::getRandomFloat() { return (float)genRand32() * invMAX; }

double CustomRandomSource::getRandomDouble() { return (double)genRand32() * invDMAX; }

unsigned int CustomRandomSource::getRandomInt() { return genRand32(); }

int CustomRandomSource::getRandomBoundedInt(int inLow, int inHigh) {
    // Exact integer form of the formula; a reversed range still yields a
    // value between the two bounds instead of overflowing.
    int64_t range = (int64_t)inHigh - (int64_t)inLow + 1;
    // A full int range times a 32-bit draw can exceed 64 bits, hence the wider type. For bounds 1
    // and 6 the range is 6; a draw of 2147483648 gives offset 3 and result 4.
    __int128 scaled = (__int128)range * (__int128)genRand32();
    int64_t offset = (int64_t)(scaled >> 32);
    return (int)((int64_t)inLow + offset);
}

double CustomRandomSource::getRandomBoundedDouble(double inLow, double inHigh) {
    return inLow + (inHigh - inLow) * getRandomDouble();
}

bool CustomRandomSource::getRandomBoolean() { return getRandomFloat() < 0.5f; }
