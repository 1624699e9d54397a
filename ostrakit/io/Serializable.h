// Something that writes itself to a stream and reads itself back.
#ifndef OSTRAKIT_SERIALIZABLE_H
#define OSTRAKIT_SERIALIZABLE_H

#include "ostrakit/io/InputStream.h"
#include "ostrakit/io/OutputStream.h"

class Serializable {
  public:
    // Both return the number of bytes moved, or -1 on failure.
    virtual int serialize(OutputStream *inOutputStream) = 0;
    virtual int deserialize(InputStream *inInputStream) = 0;

    virtual ~Serializable() {}
};

#endif
