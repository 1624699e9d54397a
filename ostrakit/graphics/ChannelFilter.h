// A filter that rewrites one plane of doubles (row-major, row 0 on top) in place.
#ifndef OSTRAKIT_CHANNEL_FILTER_H
#define OSTRAKIT_CHANNEL_FILTER_H

class ChannelFilter {
  public:
    virtual ~ChannelFilter() {}
    virtual void apply(double *inChannel, int inWidth, int inHeight) = 0;
};

#endif
