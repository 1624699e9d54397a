// Uncompressed true-colour TGA (image type 2, 24 or 32 bits per pixel).
//
// Reading accepts either row order (descriptor bit 5) and skips the image
// ID; everything else is refused with one line on standard output.  Writing
// always gives a top-left-origin file without ID or footer.
#ifndef OSTRAKIT_TGA_IMAGE_CONVERTER_H
#define OSTRAKIT_TGA_IMAGE_CONVERTER_H

#include <stddef.h>
#include <stdio.h>

#include "ostrakit/graphics/Image.h"
#include "ostrakit/io/InputStream.h"
#include "ostrakit/io/OutputStream.h"

class TGAImageConverter {
  public:
    // Largest pixel count accepted from a file; larger headers are refused
    // before anything is allocated.
    static const long kMaxPixels = 4096L * 4096L;

    // A new 3- or 4-channel image from the bytes of a whole file, or null.
    Image *deformatImage(const unsigned char *inData, size_t inLength);

    // Reads the header first and the pixels only when the file is long
    // enough to hold them.
    Image *deformatImage(FILE *inFile);

    // From a stream; the pixel data is gathered in chunks, so memory grows
    // only with what the stream really delivers.
    Image *deformatImage(InputStream *inStream);

    // A new byte array (caller deletes[]) holding the whole file, or null
    // for an image that cannot be written (not 3 or 4 channels, or a side
    // outside 1..32767).
    unsigned char *formatImage(Image *inImage, size_t *outLength);

    // True when every byte reached the file or stream.
    bool formatImage(Image *inImage, FILE *inFile);
    bool formatImage(Image *inImage, OutputStream *inStream);
};

#endif
