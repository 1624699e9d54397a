/*
 * Averages 3 x 3 neighbourhoods in place, reading from a temporary copy of the plane while writing
 * the results into the caller's array.
 */
#include "ostrakit/graphics/filters/FastBlurFilter.h"

#include <string.h>

void FastBlurFilter::apply(double *inChannel, int inWidth, int inHeight) {
    // With a side below 3 there is no interior pixel.
    if (inChannel == nullptr || inWidth < 3 || inHeight < 3) {
        return;
    }
    size_t numPixels = (size_t)inWidth * (size_t)inHeight;
    double *source = new double[numPixels];
    // Later sums need the old values; reading inChannel itself would mix in already blurred
    // neighbours.
    memcpy(source, inChannel, sizeof(double) * numPixels);
    const double ninth = 1.0 / 9.0;
    for (int y = 1; y < inHeight - 1; y++) {
        const double *above = source + (size_t)(y - 1) * inWidth;
        const double *row = above + inWidth;
        const double *below = row + inWidth;
        double *out = inChannel + (size_t)y * inWidth;
        for (int x = 1; x < inWidth - 1; x++) {
            double sum = above[x - 1] + above[x] + above[x + 1] + row[x - 1] + row[x] + row[x + 1] +
                         below[x - 1] + below[x] + below[x + 1];
            out[x] = sum * ninth;
        }
    }
    delete[] source;
}
