// A 4-channel image (R, G, B, A) with a byte view for texture upload.
#ifndef OSTRAKIT_RGBA_IMAGE_H
#define OSTRAKIT_RGBA_IMAGE_H

#include "ostrakit/graphics/Image.h"

class RGBAImage : public Image {
  public:
    RGBAImage(int inWidth, int inHeight, char inStartBlank = true);

    // Copies channels 0..3 of the source; alpha is 1 when the source has
    // three channels or fewer.
    explicit RGBAImage(Image *inImage);

    // Alpha is left alone.
    void filter(ChannelFilter *inFilter) override;
    using Image::filter;

    // New array of width * height * 4 bytes, R G B A, top row first; each
    // channel value is clamped to 0..1 and rounded to the nearest of 0..255.
    virtual unsigned char *getRGBABytes();

    // The same for any image without copying it first; alpha 255 when the
    // image has fewer than four channels.
    static unsigned char *getRGBABytes(Image *inImage);
};

#endif
