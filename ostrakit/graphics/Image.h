// A floating-point raster: one plane of doubles (0..1) per channel,
// pixel index = y * width + x, row 0 at the top.
#ifndef OSTRAKIT_IMAGE_H
#define OSTRAKIT_IMAGE_H

#include <stdint.h>

#include "ostrakit/graphics/ChannelFilter.h"
#include "ostrakit/graphics/Color.h"
#include "ostrakit/io/Serializable.h"

class Image : public Serializable {
  public:
    // Largest pixel count deserialize accepts.
    static const int kMaxSerializedPixels = 4096 * 4096;
    static const int kMaxSerializedChannels = 16;

    // Width, height and channel count (4 bytes each, big-endian), then
    // every plane in order, 8 bytes per value.  Returns the byte count or
    // -1.
    int serialize(OutputStream *inOutputStream) override;

    // Replaces this image's size and planes with what the stream holds.  A
    // short stream or an implausible header gives -1 and leaves the image
    // as it was.
    int deserialize(InputStream *inInputStream) override;

    // Negative sizes, and sizes whose pixel count does not fit in 32 bits,
    // give an empty 0 x 0 image rather than a bogus allocation.  With
    // inStartBlank every plane starts at 0.
    Image(int inWidth, int inHeight, int inNumChannels, char inStartBlank = true);
    virtual ~Image();

    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    virtual int getWidth() { return mWide; }
    virtual int getHeight() { return mHigh; }
    virtual int getNumChannels() { return mNumChannels; }

    // The stored plane (not a copy); null for an index out of range.
    virtual double *getChannel(int inChannel);

    // Channels past the fourth are ignored; missing ones read as 0 (alpha 1).
    virtual Color getColor(int inPixelIndex);
    virtual void setColor(int inPixelIndex, Color inColor);

    // The selection is a mask (its first channel, same size) that limits
    // filtering and pasting; it is not owned.
    virtual void setSelection(Image *inSelection) { mSelection = inSelection; }
    virtual Image *getSelection() { return mSelection; }
    virtual void clearSelection() { mSelection = nullptr; }

    virtual void filter(ChannelFilter *inFilter, int inChannel);
    virtual void filter(ChannelFilter *inFilter);

    // Copies the overlapping top-left area of every shared channel.
    virtual void paste(Image *inImage);

    // New copy of a plane (caller deletes[]); null when out of range.
    virtual double *copyChannel(int inChannel);
    virtual void pasteChannel(double *inValues, int inChannel);

    // New copy of the selection's weights for a plane, or null without a
    // usable selection.
    virtual double *getChannelSelection(int inChannel);
    // channel = weight * value + (1 - weight) * channel.
    virtual void pasteChannel(double *inValues, double *inWeights, int inChannel);

    Image *copy();

    // The rectangle of every channel; pixels outside this image read as 0.
    Image *getSubImage(int inStartX, int inStartY, int inWidth, int inHeight);

    // A 4-channel copy whose alpha is 0 wherever the RGB equals the
    // lower-left pixel's exactly and 1 elsewhere.
    Image *generateAlphaChannel();

  protected:
    int32_t mWide;
    int32_t mHigh;
    int32_t mNumPixels;
    int32_t mNumChannels;
    double **mChannels;
    Image *mSelection;

  private:
    bool selectionUsable();
};

#endif
