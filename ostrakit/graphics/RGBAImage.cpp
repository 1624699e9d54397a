/*
 * Fills the four planes of an RGBA image from another image and packs planes of doubles into
 * interleaved bytes, one channel at a time, with missing colours taken as 0 and missing alpha as
 * full.
 */
#include "ostrakit/graphics/RGBAImage.h"

#include <math.h>
#include <string.h>

RGBAImage::RGBAImage(int inWidth, int inHeight, char inStartBlank)
    : Image(inWidth, inHeight, 4, inStartBlank) {}

RGBAImage::RGBAImage(Image *inImage) : Image(inImage->getWidth(), inImage->getHeight(), 4, false) {
    int sourceChannels = inImage->getNumChannels();
    for (int c = 0; c < 4; c++) {
        if (c < sourceChannels) {
            memcpy(mChannels[c], inImage->getChannel(c), sizeof(double) * (size_t)mNumPixels);
        } else {
            double fill = (c == 3) ? 1.0 : 0.0;
            for (int i = 0; i < mNumPixels; i++) {
                mChannels[c][i] = fill;
            }
        }
    }
}

void RGBAImage::filter(ChannelFilter *inFilter) {
    for (int c = 0; c < mNumChannels - 1; c++) {
        Image::filter(inFilter, c);
    }
}

static inline unsigned char toByte(double inValue) {
    // Written as a negation so that NaN also becomes 0, since comparing with NaN is false. In
    // range, 0.5 becomes 127.5 and rounds to 128.
    if (!(inValue > 0.0)) {
        return 0;
    }
    if (inValue >= 1.0) {
        return 255;
    }
    return (unsigned char)lround(inValue * 255.0);
}

unsigned char *RGBAImage::getRGBABytes() { return getRGBABytes(this); }

unsigned char *RGBAImage::getRGBABytes(Image *inImage) {
    int w = inImage->getWidth();
    int h = inImage->getHeight();
    // Widened before multiplying, so the product is not computed in int.
    size_t numPixels = (size_t)w * (size_t)h;
    unsigned char *bytes = new unsigned char[numPixels * 4];
    int channels = inImage->getNumChannels();
    for (int c = 0; c < 4; c++) {
        double *plane = c < channels ? inImage->getChannel(c) : nullptr;
        for (size_t i = 0; i < numPixels; i++) {
            unsigned char v;
            if (plane != nullptr) {
                v = toByte(plane[i]);
            } else {
                v = (c == 3) ? 255 : 0;
            }
            // Pixel i starts at byte 4 * i, so green of pixel 2 lands in byte 9.
            bytes[i * 4 + c] = v;
        }
    }
    return bytes;
}
