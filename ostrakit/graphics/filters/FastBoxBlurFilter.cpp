/*
 * Blurs a whole plane of doubles by passing it to a FastBlurFilter, or only listed pixels of a
 * byte plane by averaging them from a private copy.
 */
#include "ostrakit/graphics/filters/FastBoxBlurFilter.h"

#include <string.h>

#include "ostrakit/graphics/filters/FastBlurFilter.h"

void FastBoxBlurFilter::apply(double *inChannel, int inWidth, int inHeight) {
    FastBlurFilter plain;
    plain.apply(inChannel, inWidth, inHeight);
}

void FastBoxBlurFilter::applySubRegion(unsigned char *inChannel, const int *inTouchPixelIndices,
                                       int inNumTouchPixels, int inWidth, int inHeight) {
    if (inChannel == nullptr || inTouchPixelIndices == nullptr || inNumTouchPixels <= 0 ||
        inWidth < 3 || inHeight < 3) {
        return;
    }
    size_t numPixels = (size_t)inWidth * (size_t)inHeight;
    // Sums come from this copy, so a pixel already blurred does not feed into its neighbours, and
    // an index listed twice gets the same value twice.
    unsigned char *source = new unsigned char[numPixels];
    memcpy(source, inChannel, numPixels);
    for (int i = 0; i < inNumTouchPixels; i++) {
        int index = inTouchPixelIndices[i];
        if (index < 0 || (size_t)index >= numPixels) {
            continue;
        }
        int x = index % inWidth;
        int y = index / inWidth;
        if (x < 1 || y < 1 || x > inWidth - 2 || y > inHeight - 2) {
            continue;
        }
        const unsigned char *above = source + (size_t)(y - 1) * inWidth + x;
        const unsigned char *row = above + inWidth;
        const unsigned char *below = row + inWidth;
        int sum = above[-1] + above[0] + above[1] + row[-1] + row[0] + row[1] + below[-1] +
                  below[0] + below[1];
        // Nine bytes sum to at most 2295, so the quotient fits a byte; a lone 255 among zeros
        // becomes 28.
        inChannel[index] = (unsigned char)(sum / 9);
    }
    delete[] source;
}
