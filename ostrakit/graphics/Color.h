// A colour with float components 0..1 and an optional packed ARGB form.
#ifndef OSTRAKIT_COLOR_H
#define OSTRAKIT_COLOR_H

#include <stdint.h>

class Color {
  public:
    float r, g, b, a;
    bool mCompositeBuilt;
    uint32_t composite;

    // Opaque black, no composite.
    Color() : r(0), g(0), b(0), a(1), mCompositeBuilt(false), composite(0) {}

    Color(float inR, float inG, float inB, float inA = 1.0f, char inBuildComposite = false)
        : r(inR), g(inG), b(inB), a(inA), mCompositeBuilt(false), composite(0) {
        if (inBuildComposite) {
            buildComposite();
        }
    }

    // A in bits 24-31, R 16-23, G 8-15, B 0-7; components clamped to 0..1.
    void buildComposite();

    // 0 r, 1 g, 2 b, 3 a; any other index reads (and writes) a.
    float &operator[](int inIndex);
    float operator[](int inIndex) const;

    bool equals(const Color &inOther) const {
        return r == inOther.r && g == inOther.g && b == inOther.b && a == inOther.a;
    }

    Color *copy() const { return new Color(r, g, b, a, mCompositeBuilt); }
};

#endif
