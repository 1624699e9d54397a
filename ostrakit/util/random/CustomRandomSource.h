// A small seedable generator whose exact sequence other modules rely on
// (seeded music, house display variation).  Not thread-safe: one user each.
#ifndef OSTRAKIT_CUSTOM_RANDOM_SOURCE_H
#define OSTRAKIT_CUSTOM_RANDOM_SOURCE_H

#include <stdint.h>

#include "ostrakit/util/random/RandomSource.h"

class CustomRandomSource : public RandomSource {
  public:
    // Seeded with the current time in seconds.
    CustomRandomSource();
    explicit CustomRandomSource(uint32_t inSeed);

    void reseed(uint32_t inSeed) { mState = inSeed; }
    void saveState() { mSavedState = mState; }
    // Goes back to the state saved last (or to the construction seed).
    void restoreState() { mState = mSavedState; }
    uint32_t getSavedState() const { return mSavedState; }

    // next × 1 / 4294967295 in single / double precision.
    virtual float getRandomFloat() override;
    virtual double getRandomDouble() override;
    // The next 32-bit value.
    virtual unsigned int getRandomInt() override;
    virtual unsigned int getIntMax() override { return MAX; }
    // inLow + floor((inHigh - inLow + 1) × next / 2^32).
    virtual int getRandomBoundedInt(int inLow, int inHigh) override;
    virtual double getRandomBoundedDouble(double inLow, double inHigh) override;
    virtual bool getRandomBoolean() override;

    virtual ~CustomRandomSource() {}

  protected:
    uint32_t genRand32();

    double mInvMAXPlusOne;
    uint32_t mState;
    uint32_t mSavedState;
};

#endif
