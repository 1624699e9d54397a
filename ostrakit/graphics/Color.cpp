/*
 * Packs float components into one 32-bit ARGB value and gives access to them by index; writing
 * through the returned reference does not update composite, so buildComposite must run again
 * afterwards.
 */
#include "ostrakit/graphics/Color.h"

#include <math.h>

static uint32_t componentByte(float inValue) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(inValue > 0.0f)) {
        return 0;
    }
    if (inValue >= 1.0f) {
        return 255;
    }
    // Rounds to nearest: 0.5 gives 127.5, which becomes 128.
    return (uint32_t)lroundf(inValue * 255.0f);
}

void Color::buildComposite() {
    composite = (componentByte(a) << 24) | (componentByte(r) << 16) | (componentByte(g) << 8) |
                componentByte(b);
    mCompositeBuilt = true;
}

float &Color::operator[](int inIndex) {
    switch (inIndex) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        default:
            return a;
    }
}

float Color::operator[](int inIndex) const {
    switch (inIndex) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        default:
            return a;
    }
}
