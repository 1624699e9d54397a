/*
 * Holds a raster as separate planes of doubles and filters, pastes, copies and serializes them.
 * The constructor or deserialize sets the size, and the other methods rely on every plane holding
 * mNumPixels values. When a selection of matching size is set, filter and paste blend new values
 * with old ones by its weights; filter does so by working on a copy from copyChannel and merging
 * it with pasteChannel. Returned images and plane copies belong to the caller, while getChannel
 * exposes the stored plane itself.
 */
#include "ostrakit/graphics/Image.h"

#include <limits.h>
#include <string.h>

Image::Image(int inWidth, int inHeight, int inNumChannels, char inStartBlank)
    : mWide(inWidth),
      mHigh(inHeight),
      mNumPixels(0),
      mNumChannels(inNumChannels),
      mChannels(nullptr),
      mSelection(nullptr) {
    // Dividing avoids the overflow that multiplying could cause: for 65536 x 65536, INT_MAX /
    // 65536 is 32767, which is less than the width, so the image becomes empty. The mHigh > 0 test
    // also guards the division.
    if (mWide < 0 || mHigh < 0 || (mHigh > 0 && mWide > INT_MAX / mHigh)) {
        mWide = 0;
        mHigh = 0;
    }
    if (mNumChannels < 0) {
        mNumChannels = 0;
    }
    mNumPixels = mWide * mHigh;
    mChannels = new double *[mNumChannels > 0 ? mNumChannels : 1];
    for (int c = 0; c < mNumChannels; c++) {
        if (inStartBlank) {
            mChannels[c] = new double[mNumPixels]();
        } else {
            // These values are indeterminate until written, so a caller passing false must fill
            // every plane before reading it.
            mChannels[c] = new double[mNumPixels];
        }
    }
}

Image::~Image() {
    for (int c = 0; c < mNumChannels; c++) {
        delete[] mChannels[c];
    }
    delete[] mChannels;
}

double *Image::getChannel(int inChannel) {
    if (inChannel < 0 || inChannel >= mNumChannels) {
        return nullptr;
    }
    return mChannels[inChannel];
}

Color Image::getColor(int inPixelIndex) {
    // Supplies the values for missing channels: a one-channel pixel of 0.5 reads as (0.5, 0, 0,
    // 1).
    Color c(0, 0, 0, 1);
    if (inPixelIndex < 0 || inPixelIndex >= mNumPixels) {
        return c;
    }
    for (int i = 0; i < mNumChannels && i < 4; i++) {
        c[i] = (float)mChannels[i][inPixelIndex];
    }
    return c;
}

void Image::setColor(int inPixelIndex, Color inColor) {
    if (inPixelIndex < 0 || inPixelIndex >= mNumPixels) {
        return;
    }
    for (int i = 0; i < mNumChannels && i < 4; i++) {
        mChannels[i][inPixelIndex] = inColor[i];
    }
}

// A selection of another size, or without channels, counts as none. This is tested at each use
// because either image can change size through deserialize after setSelection; a match lets the
// weights share this image's pixel index.
bool Image::selectionUsable() {
    return mSelection != nullptr && mSelection->getWidth() == mWide &&
           mSelection->getHeight() == mHigh && mSelection->getNumChannels() > 0;
}

void Image::filter(ChannelFilter *inFilter, int inChannel) {
    if (inFilter == nullptr || inChannel < 0 || inChannel >= mNumChannels) {
        return;
    }
    if (!selectionUsable()) {
        inFilter->apply(mChannels[inChannel], mWide, mHigh);
        return;
    }
    // The filter runs over the whole plane in a copy, so it also sees pixels outside the
    // selection, and the old values remain for the blend. With weight 0.25, old 0.8 and new 0.4
    // the result is 0.1 + 0.6 = 0.7.
    double *filtered = copyChannel(inChannel);
    inFilter->apply(filtered, mWide, mHigh);
    pasteChannel(filtered, mSelection->getChannel(0), inChannel);
    delete[] filtered;
}

void Image::filter(ChannelFilter *inFilter) {
    for (int c = 0; c < mNumChannels; c++) {
        filter(inFilter, c);
    }
}

void Image::paste(Image *inImage) {
    if (inImage == nullptr || inImage == this) {
        return;
    }
    int w = inImage->getWidth() < mWide ? inImage->getWidth() : mWide;
    int h = inImage->getHeight() < mHigh ? inImage->getHeight() : mHigh;
    int channels =
        inImage->getNumChannels() < mNumChannels ? inImage->getNumChannels() : mNumChannels;
    // The weights follow this image's layout, not that of inImage, so they are indexed by d below.
    double *weights = selectionUsable() ? mSelection->getChannel(0) : nullptr;
    for (int c = 0; c < channels; c++) {
        double *source = inImage->getChannel(c);
        double *dest = mChannels[c];
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                // The two images may have different row lengths: at x = 1, y = 1, with widths 4
                // here and 2 in the source, d is 5 and the source index is 3.
                int d = y * mWide + x;
                double v = source[y * inImage->getWidth() + x];
                if (weights != nullptr) {
                    dest[d] = weights[d] * v + (1 - weights[d]) * dest[d];
                } else {
                    dest[d] = v;
                }
            }
        }
    }
}

double *Image::copyChannel(int inChannel) {
    if (inChannel < 0 || inChannel >= mNumChannels) {
        return nullptr;
    }
    double *copy = new double[mNumPixels];
    memcpy(copy, mChannels[inChannel], sizeof(double) * (size_t)mNumPixels);
    return copy;
}

void Image::pasteChannel(double *inValues, int inChannel) {
    if (inValues == nullptr || inChannel < 0 || inChannel >= mNumChannels) {
        return;
    }
    // A caller may pass the plane it got from getChannel; memcpy must not be given overlapping
    // memory, and there would be nothing to change.
    if (inValues != mChannels[inChannel]) {
        memcpy(mChannels[inChannel], inValues, sizeof(double) * (size_t)mNumPixels);
    }
}

double *Image::getChannelSelection(int inChannel) {
    if (inChannel < 0 || inChannel >= mNumChannels || !selectionUsable()) {
        return nullptr;
    }
    // Takes the selection plane with the same number if there is one, else the first. filter and
    // paste use the first plane for every channel.
    int selectionChannel = inChannel < mSelection->getNumChannels() ? inChannel : 0;
    double *copy = new double[mNumPixels];
    memcpy(copy, mSelection->getChannel(selectionChannel), sizeof(double) * (size_t)mNumPixels);
    return copy;
}

// Null weights mean a plain overwrite. Otherwise both arrays must hold mNumPixels values, laid out
// like the plane.
void Image::pasteChannel(double *inValues, double *inWeights, int inChannel) {
    if (inWeights == nullptr) {
        pasteChannel(inValues, inChannel);
        return;
    }
    if (inValues == nullptr || inChannel < 0 || inChannel >= mNumChannels) {
        return;
    }
    double *dest = mChannels[inChannel];
    for (int i = 0; i < mNumPixels; i++) {
        dest[i] = inWeights[i] * inValues[i] + (1 - inWeights[i]) * dest[i];
    }
}

Image *Image::copy() {
    // Left uninitialized because every plane is overwritten at once. The selection is not carried
    // over to the copy.
    Image *copy = new Image(mWide, mHigh, mNumChannels, false);
    for (int c = 0; c < mNumChannels; c++) {
        memcpy(copy->mChannels[c], mChannels[c], sizeof(double) * (size_t)mNumPixels);
    }
    return copy;
}

Image *Image::getSubImage(int inStartX, int inStartY, int inWidth, int inHeight) {
    // Must start blank, since pixels outside this image are skipped below and keep their 0. The
    // size is then read back from sub because the constructor may have reduced it to 0 x 0.
    Image *sub = new Image(inWidth, inHeight, mNumChannels, true);
    int w = sub->getWidth();
    int h = sub->getHeight();
    for (int y = 0; y < h; y++) {
        long long sy = (long long)inStartY + y;
        if (sy < 0 || sy >= mHigh) {
            continue;
        }
        for (int x = 0; x < w; x++) {
            // Wider arithmetic keeps a start near the int limits from overflowing. With inStartX =
            // -1 and width 3, column 0 stays 0 and columns 1 and 2 take source columns 0 and 1, if
            // they exist.
            long long sx = (long long)inStartX + x;
            if (sx < 0 || sx >= mWide) {
                continue;
            }
            int s = (int)(sy * mWide + sx);
            for (int c = 0; c < mNumChannels; c++) {
                sub->mChannels[c][y * w + x] = mChannels[c][s];
            }
        }
    }
    return sub;
}

Image *Image::generateAlphaChannel() {
    Image *result = new Image(mWide, mHigh, 4, true);
    // An existing fourth channel is not copied, as alpha is computed afresh; missing colour planes
    // stay 0 and so match everywhere.
    int copied = mNumChannels < 3 ? mNumChannels : 3;
    for (int c = 0; c < copied; c++) {
        memcpy(result->mChannels[c], mChannels[c], sizeof(double) * (size_t)mNumPixels);
    }
    // An empty image has no lower-left pixel, and with height 0 the index below could be negative.
    if (mNumPixels == 0) {
        return result;
    }
    double *alpha = result->mChannels[3];
    // First pixel of the last row: 8 for a 4 x 3 image.
    int keyIndex = mWide * (mHigh - 1);
    double key[3];
    for (int c = 0; c < 3; c++) {
        key[c] = result->mChannels[c][keyIndex];
    }
    for (int i = 0; i < mNumPixels; i++) {
        bool matches = result->mChannels[0][i] == key[0] && result->mChannels[1][i] == key[1] &&
                       result->mChannels[2][i] == key[2];
        alpha[i] = matches ? 0.0 : 1.0;
    }
    return result;
}

// The header goes first because deserialize needs it to size the planes. A failed write gives -1
// but leaves the bytes already written in the stream; the selection is not written.
int Image::serialize(OutputStream *inOutputStream) {
    if (inOutputStream == nullptr) {
        return -1;
    }
    long total = 0;
    long header[3] = {mWide, mHigh, mNumChannels};
    for (long value : header) {
        if (inOutputStream->writeLong(value) != 4) {
            return -1;
        }
        total += 4;
    }
    for (int c = 0; c < mNumChannels; c++) {
        for (int i = 0; i < mNumPixels; i++) {
            if (inOutputStream->writeDouble(mChannels[c][i]) != 8) {
                return -1;
            }
        }
        total += 8L * mNumPixels;
    }
    // A count too large for int is reported as INT_MAX.
    return total > INT_MAX ? INT_MAX : (int)total;
}

int Image::deserialize(InputStream *inInputStream) {
    if (inInputStream == nullptr) {
        return -1;
    }
    long width, height, channels;
    if (inInputStream->readLong(&width) != 4 || inInputStream->readLong(&height) != 4 ||
        inInputStream->readLong(&channels) != 4) {
        return -1;
    }
    // Checked before anything is allocated or narrowed to 32 bits. The division avoids overflow:
    // for 5000 x 4000, 16777216 / 4000 is 4194, less than 5000, so the header is refused.
    if (width < 0 || height < 0 || channels < 0 || channels > kMaxSerializedChannels ||
        (height > 0 && width > kMaxSerializedPixels / height)) {
        return -1;
    }
    int numPixels = (int)(width * height);
    // Planes are allocated one at a time as their data arrives.
    double **planes = new double *[channels > 0 ? channels : 1];
    int filled = 0;
    bool ok = true;
    // The increment also runs after a failed read, so filled includes the partly read plane and
    // the clean-up below frees that one too.
    for (; filled < channels && ok; filled++) {
        planes[filled] = new double[numPixels > 0 ? numPixels : 1];
        for (int i = 0; i < numPixels; i++) {
            if (inInputStream->readDouble(&planes[filled][i]) != 8) {
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        for (int c = 0; c < filled; c++) {
            delete[] planes[c];
        }
        delete[] planes;
        return -1;
    }
    // The old planes are given up only now that all data has been read, which is what keeps the
    // image intact on failure. Pointers obtained earlier from getChannel are invalid from here on.
    for (int c = 0; c < mNumChannels; c++) {
        delete[] mChannels[c];
    }
    delete[] mChannels;
    mChannels = planes;
    mWide = (int32_t)width;
    mHigh = (int32_t)height;
    mNumPixels = numPixels;
    mNumChannels = (int32_t)channels;
    // Twelve header bytes plus 8 per value: 2 x 2 with 4 channels gives 12 + 128 = 140.
    long total = 12 + 8L * numPixels * channels;
    return total > INT_MAX ? INT_MAX : (int)total;
}
