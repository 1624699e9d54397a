// Interface of every random number generator.
#ifndef OSTRAKIT_RANDOM_SOURCE_H
#define OSTRAKIT_RANDOM_SOURCE_H

// Leaves the drawing of numbers to subclasses and gives them the largest 32-bit value with its
// reciprocals, for scaling integers into the range from 0 to 1.
class RandomSource {
  public:
    RandomSource() : MAX(4294967295U), invMAX(1.0f / 4294967295.0f), invDMAX(1.0 / 4294967295.0) {}

    virtual float getRandomFloat() = 0;
    virtual double getRandomDouble() = 0;
    virtual unsigned int getRandomInt() = 0;
    virtual unsigned int getIntMax() = 0;
    // Every integer from inLow to inHigh inclusive.
    virtual int getRandomBoundedInt(int inLow, int inHigh) = 0;
    virtual double getRandomBoundedDouble(double inLow, double inHigh) = 0;
    virtual bool getRandomBoolean() = 0;

    virtual ~RandomSource() {}

  protected:
    unsigned int MAX;
    // The float literal 4294967295.0f rounds to 2^32, so this is exactly 2^-32, slightly less than
    // invDMAX.
    float invMAX;
    double invDMAX;
};

#endif
