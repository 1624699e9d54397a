// TGA reading: the three readers (bytes, FILE, stream) must agree on every
// input, and an image that was read writes and reads back unchanged.
#include <string.h>

#include "fuzzSupport.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/graphics/converters/TGAImageConverter.h"
#include "ostrakit/io/InputStream.h"

namespace {

// The bytes as a stream (short reads only at the end, as streams promise).
class MemoryInput : public InputStream {
  public:
    MemoryInput(const uint8_t *inData, size_t inSize) : mData(inData), mSize(inSize) {}
    long read(unsigned char *inBuffer, long inNumBytes) override {
        // mPos never passes mSize, so the subtraction cannot wrap. With 10 bytes and mPos at 8, a
        // request for 4 copies 2, and the next request copies nothing and returns 0.
        size_t left = mSize - mPos;
        size_t n = (size_t)inNumBytes < left ? (size_t)inNumBytes : left;
        memcpy(inBuffer, mData + mPos, n);
        mPos += n;
        return (long)n;
    }

  private:
    const uint8_t *mData;
    size_t mSize;
    size_t mPos = 0;
};

bool sameImage(Image *inA, Image *inB) {
    // Two refusals count as agreement; a null against an image does not.
    if (inA == nullptr || inB == nullptr) {
        return inA == inB;
    }
    // Size and channel count must match first, because the loop below uses inA's counts to read
    // both images.
    if (inA->getWidth() != inB->getWidth() || inA->getHeight() != inB->getHeight() ||
        inA->getNumChannels() != inB->getNumChannels()) {
        return false;
    }
    size_t pixels = (size_t)inA->getWidth() * inA->getHeight();
    for (int c = 0; c < inA->getNumChannels(); c++) {
        // The doubles are compared as bytes, so there is no tolerance for rounding, and even 0.0
        // against -0.0 counts as a difference.
        if (memcmp(inA->getChannel(c), inB->getChannel(c), pixels * sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    TGAImageConverter converter;
    Image *fromBytes = converter.deformatImage(inData, inSize);

    // The FILE reads the same bytes from position 0. fmemopen may refuse a size of 0, so an empty
    // input is left out of the FILE comparison below.
    FILE *file = fmemopen((void *)inData, inSize, "rb");
    Image *fromFile = nullptr;
    if (file != nullptr) {
        fromFile = converter.deformatImage(file);
        fclose(file);
    }
    MemoryInput stream(inData, inSize);
    Image *fromStream = converter.deformatImage(&stream);

    FUZZ_CHECK(inSize == 0 || file == nullptr || sameImage(fromBytes, fromFile),
               "the byte and FILE readers disagree");
    FUZZ_CHECK(sameImage(fromBytes, fromStream), "the byte and stream readers disagree");

    if (fromBytes != nullptr) {
        size_t length = 0;
        // The length comes back separately because the written bytes may contain zeros and cannot
        // be measured as a string.
        unsigned char *written = converter.formatImage(fromBytes, &length);
        FUZZ_CHECK(written != nullptr, "an image that was read cannot be written");
        Image *again = converter.deformatImage(written, length);
        FUZZ_CHECK(sameImage(fromBytes, again), "writing and reading back changed the image");
        delete again;
        delete[] written;
    }
    delete fromBytes;
    delete fromFile;
    delete fromStream;
    return 0;
}
