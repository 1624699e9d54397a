// 3 x 3 box blur of chosen pixels of a byte plane (alpha masks, shadows).
#ifndef OSTRAKIT_FAST_BOX_BLUR_FILTER_H
#define OSTRAKIT_FAST_BOX_BLUR_FILTER_H

#include "ostrakit/graphics/ChannelFilter.h"

class FastBoxBlurFilter : public ChannelFilter {
  public:
    // Every interior pixel of a plane of doubles becomes the mean of its
    // 3 x 3 neighbourhood; border pixels keep their values.
    void apply(double *inChannel, int inWidth, int inHeight) override;

    // Rewrites only the listed pixels, each to the integer quotient of its
    // 3 x 3 sum by 9, read from the plane as it was before this call.
    // Indices on the border or outside the plane are left alone, so the
    // blur never reads outside the plane.
    void applySubRegion(unsigned char *inChannel, const int *inTouchPixelIndices,
                        int inNumTouchPixels, int inWidth, int inHeight);
};

#endif
