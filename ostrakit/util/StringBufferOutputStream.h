// An output stream that collects everything written to it in memory.
#ifndef OSTRAKIT_STRING_BUFFER_OUTPUT_STREAM_H
#define OSTRAKIT_STRING_BUFFER_OUTPUT_STREAM_H

#include "ostrakit/io/OutputStream.h"
#include "ostrakit/util/SimpleVector.h"

class StringBufferOutputStream : public OutputStream {
  public:
    StringBufferOutputStream();
    virtual ~StringBufferOutputStream();

    // Appends the bytes; never fails.
    virtual long write(const unsigned char *inBuffer, long inNumBytes) override;

    // A new NUL-terminated copy of everything written.
    char *getString() const;

    // A new array holding a copy of everything written.
    unsigned char *getBytes(int *outNumBytes) const;

    int getNumBytes() const { return mCharacterVector->size(); }

  protected:
    SimpleVector<unsigned char> *mCharacterVector;
};

#endif
