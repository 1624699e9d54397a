/*
 * Converts between uncompressed TGA bytes and Image planes. The readers for memory, files and
 * streams share parseHeader, checkHeader and decodePixels, and differ in how they make sure the
 * pixel bytes are present before decodePixels allocates the image. The writers for files and
 * streams call the array version, write its result in one call and delete it. Bytes 0..255 map to
 * doubles 0..1, and each pixel is stored blue first.
 */
#include "ostrakit/graphics/converters/TGAImageConverter.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

const size_t kHeaderLength = 18;

struct TGAHeader {
    int idLength;
    int colorMapType;
    int imageType;
    int width;
    int height;
    int bitsPerPixel;
    int descriptor;
};

int readSigned16(const unsigned char *inBytes) {
    // The low byte comes first, so 0x80 0x02 gives 128 + 512 = 640. Going through int16_t turns
    // sizes from 32768 up into negative numbers, which checkHeader refuses.
    return (int16_t)(uint16_t)(inBytes[0] | (inBytes[1] << 8));
}

// Needs kHeaderLength readable bytes. Bytes 3 to 11, the colour map details and the origin, are
// passed over.
void parseHeader(const unsigned char *inBytes, TGAHeader *outHeader) {
    outHeader->idLength = inBytes[0];
    outHeader->colorMapType = inBytes[1];
    outHeader->imageType = inBytes[2];
    outHeader->width = readSigned16(inBytes + 12);
    outHeader->height = readSigned16(inBytes + 14);
    outHeader->bitsPerPixel = inBytes[16];
    outHeader->descriptor = inBytes[17];
}

// Checks the header; on success gives the number of pixel bytes that must
// follow the ID.
bool checkHeader(const TGAHeader &inHeader, size_t *outPixelBytes) {
    if (inHeader.colorMapType != 0) {
        printf("Only TGA files without colormaps can be read.\n");
        return false;
    }
    if (inHeader.imageType != 2) {
        printf("Only TGA files containing unmapped RGB images can be read.\n");
        return false;
    }
    if (inHeader.bitsPerPixel != 24 && inHeader.bitsPerPixel != 32) {
        printf("Only 24- and 32-bit TGA files can be read.\n");
        return false;
    }
    if (inHeader.width <= 0 || inHeader.height <= 0) {
        printf("TGA image size %d x %d is not valid.\n", inHeader.width, inHeader.height);
        return false;
    }
    // Both sides are at most 32767 here, so the product stays below 2^31 and fits even a 32-bit
    // long.
    long numPixels = (long)inHeader.width * (long)inHeader.height;
    if (numPixels > TGAImageConverter::kMaxPixels) {
        printf("TGA image size %d x %d is too large.\n", inHeader.width, inHeader.height);
        return false;
    }
    *outPixelBytes = (size_t)numPixels * (size_t)(inHeader.bitsPerPixel / 8);
    return true;
}

Image *decodePixels(const TGAHeader &inHeader, const unsigned char *inPixels) {
    int w = inHeader.width;
    int h = inHeader.height;
    int channels = inHeader.bitsPerPixel / 8;
    bool topFirst = (inHeader.descriptor & 0x20) != 0;
    Image *image = new Image(w, h, channels, false);
    double *red = image->getChannel(0);
    double *green = image->getChannel(1);
    double *blue = image->getChannel(2);
    double *alpha = channels == 4 ? image->getChannel(3) : nullptr;
    const double inv = 1.0 / 255.0;
    const unsigned char *p = inPixels;
    for (int fileRow = 0; fileRow < h; fileRow++) {
        // Without the descriptor bit the file runs bottom up, so in a 3-row image file row 0 lands
        // on y = 2.
        int y = topFirst ? fileRow : h - 1 - fileRow;
        size_t rowStart = (size_t)y * (size_t)w;
        for (int x = 0; x < w; x++) {
            size_t i = rowStart + x;
            blue[i] = p[0] * inv;
            green[i] = p[1] * inv;
            red[i] = p[2] * inv;
            if (alpha != nullptr) {
                alpha[i] = p[3] * inv;
            }
            // Steps 3 or 4 bytes, which relies on the rows following each other without padding.
            p += channels;
        }
    }
    return image;
}

void writeUnsigned16(unsigned char *outBytes, int inValue) {
    outBytes[0] = (unsigned char)(inValue & 0xFF);
    outBytes[1] = (unsigned char)((inValue >> 8) & 0xFF);
}

unsigned char toByte(double inValue) {
    // Written as a negation so that NaN becomes 0 instead of reaching lround.
    if (!(inValue > 0.0)) {
        return 0;
    }
    if (inValue >= 1.0) {
        return 255;
    }
    return (unsigned char)lround(inValue * 255.0);
}

}  // namespace

Image *TGAImageConverter::deformatImage(const unsigned char *inData, size_t inLength) {
    if (inData == nullptr || inLength < kHeaderLength) {
        printf("TGA file is shorter than its header.\n");
        return nullptr;
    }
    TGAHeader header;
    parseHeader(inData, &header);
    size_t pixelBytes;
    if (!checkHeader(header, &pixelBytes)) {
        return nullptr;
    }
    size_t pixelStart = kHeaderLength + (size_t)header.idLength;
    // The first test protects the subtraction, which would wrap to a huge size_t if the ID ran
    // past the end of the data.
    if (inLength < pixelStart || inLength - pixelStart < pixelBytes) {
        printf("TGA file is truncated: %lu bytes of pixel data expected.\n",
               (unsigned long)pixelBytes);
        return nullptr;
    }
    return decodePixels(header, inData + pixelStart);
}

Image *TGAImageConverter::deformatImage(FILE *inFile) {
    if (inFile == nullptr) {
        return nullptr;
    }
    unsigned char headerBytes[kHeaderLength];
    if (fread(headerBytes, 1, kHeaderLength, inFile) != kHeaderLength) {
        printf("TGA file is shorter than its header.\n");
        return nullptr;
    }
    TGAHeader header;
    parseHeader(headerBytes, &header);
    size_t pixelBytes;
    if (!checkHeader(header, &pixelBytes)) {
        return nullptr;
    }
    // Measure what the file really holds before allocating for its header.
    long here = ftell(inFile);
    // Stays true unless the measuring succeeds, so input that cannot seek, such as a pipe, is
    // refused as truncated.
    bool truncated = true;
    if (here >= 0 && fseek(inFile, 0, SEEK_END) == 0) {
        long end = ftell(inFile);
        // The ID counts too: a 10-byte ID and a 2 x 2 image at 24 bits need 10 + 12 = 22 bytes
        // after the header.
        size_t needed = (size_t)header.idLength + pixelBytes;
        truncated = end < here || (size_t)(end - here) < needed;
        // Returns from the end of the file to the first pixel byte, stepping over the ID.
        if (fseek(inFile, here + header.idLength, SEEK_SET) != 0) {
            truncated = true;
        }
    }
    if (truncated) {
        printf("TGA file is truncated: %lu bytes of pixel data expected.\n",
               (unsigned long)pixelBytes);
        return nullptr;
    }
    unsigned char *pixels = new unsigned char[pixelBytes];
    Image *image = nullptr;
    // Checked again because a read can still fail after the size was found sufficient; the buffer
    // is freed either way.
    if (fread(pixels, 1, pixelBytes, inFile) == pixelBytes) {
        image = decodePixels(header, pixels);
    } else {
        printf("TGA file is truncated: %lu bytes of pixel data expected.\n",
               (unsigned long)pixelBytes);
    }
    delete[] pixels;
    return image;
}

// outLength must point to a real size_t and is set only on success.
unsigned char *TGAImageConverter::formatImage(Image *inImage, size_t *outLength) {
    if (inImage == nullptr) {
        return nullptr;
    }
    int channels = inImage->getNumChannels();
    if (channels != 3 && channels != 4) {
        printf("Only 3- and 4-channel images can be converted to the TGA format.\n");
        return nullptr;
    }
    int w = inImage->getWidth();
    int h = inImage->getHeight();
    if (w < 1 || h < 1 || w > 32767 || h > 32767) {
        printf("TGA files cannot hold an image of %d x %d pixels.\n", w, h);
        return nullptr;
    }
    size_t numPixels = (size_t)w * (size_t)h;
    size_t length = kHeaderLength + numPixels * (size_t)channels;
    unsigned char *bytes = new unsigned char[length];
    // The zeros stand for no ID, no colour map and an origin of 0, so the pixels follow the header
    // directly.
    memset(bytes, 0, kHeaderLength);
    bytes[2] = 2;
    writeUnsigned16(bytes + 12, w);
    writeUnsigned16(bytes + 14, h);
    bytes[16] = (unsigned char)(channels * 8);
    // 0x20 says that the first row is the top one, matching the planes. 0x28 adds 8 in the low
    // four bits, the number of alpha bits per pixel.
    bytes[17] = channels == 3 ? 0x20 : 0x28;

    double *red = inImage->getChannel(0);
    double *green = inImage->getChannel(1);
    double *blue = inImage->getChannel(2);
    double *alpha = channels == 4 ? inImage->getChannel(3) : nullptr;
    unsigned char *p = bytes + kHeaderLength;
    // Planes and file share the same row order, so one running index covers the image without a
    // flip.
    for (size_t i = 0; i < numPixels; i++) {
        p[0] = toByte(blue[i]);
        p[1] = toByte(green[i]);
        p[2] = toByte(red[i]);
        if (alpha != nullptr) {
            p[3] = toByte(alpha[i]);
        }
        p += channels;
    }
    *outLength = length;
    return bytes;
}

bool TGAImageConverter::formatImage(Image *inImage, FILE *inFile) {
    if (inFile == nullptr) {
        return false;
    }
    size_t length = 0;
    unsigned char *bytes = formatImage(inImage, &length);
    if (bytes == nullptr) {
        return false;
    }
    // On false, part of the data may already be in the file.
    bool ok = fwrite(bytes, 1, length, inFile) == length;
    delete[] bytes;
    return ok;
}

Image *TGAImageConverter::deformatImage(InputStream *inStream) {
    if (inStream == nullptr) {
        return nullptr;
    }
    unsigned char headerBytes[kHeaderLength];
    if (inStream->read(headerBytes, (long)kHeaderLength) != (long)kHeaderLength) {
        printf("TGA file is shorter than its header.\n");
        return nullptr;
    }
    TGAHeader header;
    parseHeader(headerBytes, &header);
    size_t pixelBytes;
    if (!checkHeader(header, &pixelBytes)) {
        return nullptr;
    }
    size_t needed = (size_t)header.idLength + pixelBytes;
    const size_t chunk = 1 << 20;
    std::vector<unsigned char> data;
    while (data.size() < needed) {
        // A header can claim up to 64 MiB of pixels, so the buffer is extended by at most 1 MiB
        // before the stream has to deliver that much. A need of 2.5 MiB is read as 1, 1 and 0.5
        // MiB.
        size_t want = needed - data.size();
        if (want > chunk) {
            want = chunk;
        }
        size_t at = data.size();
        data.resize(at + want);
        // data() is fetched anew after each resize because growing may move the buffer; at still
        // marks where the new bytes start.
        long got = inStream->read(data.data() + at, (long)want);
        // A short read is final here: it is not retried, and what was gathered is dropped.
        if (got != (long)want) {
            printf("TGA file is truncated: %lu bytes of pixel data expected.\n",
                   (unsigned long)pixelBytes);
            return nullptr;
        }
    }
    // The ID was gathered together with the pixels, so it is skipped only now.
    return decodePixels(header, data.data() + header.idLength);
}

bool TGAImageConverter::formatImage(Image *inImage, OutputStream *inStream) {
    if (inStream == nullptr) {
        return false;
    }
    size_t length = 0;
    unsigned char *bytes = formatImage(inImage, &length);
    if (bytes == nullptr) {
        return false;
    }
    bool ok = inStream->write(bytes, (long)length) == (long)length;
    delete[] bytes;
    return ok;
}
