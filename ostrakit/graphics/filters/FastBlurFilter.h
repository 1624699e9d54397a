// 3 x 3 mean of every interior pixel; the outer border keeps its values.
#ifndef OSTRAKIT_FAST_BLUR_FILTER_H
#define OSTRAKIT_FAST_BLUR_FILTER_H

#include "ostrakit/graphics/ChannelFilter.h"

class FastBlurFilter : public ChannelFilter {
  public:
    void apply(double *inChannel, int inWidth, int inHeight) override;
};

#endif
