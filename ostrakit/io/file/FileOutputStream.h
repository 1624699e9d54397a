// Writes a file, replacing it or appending to it.
#ifndef OSTRAKIT_FILE_OUTPUT_STREAM_H
#define OSTRAKIT_FILE_OUTPUT_STREAM_H

#include <stdio.h>

#include "ostrakit/io/OutputStream.h"
#include "ostrakit/io/file/File.h"

class FileOutputStream : public OutputStream {
  public:
    // inFile is not owned and must outlive the stream.  When the file cannot
    // be opened, the last error says so and every write returns -1.
    explicit FileOutputStream(File *inFile, bool inAppend = false);
    virtual ~FileOutputStream();

    virtual long write(const unsigned char *inBuffer, long inNumBytes) override;
    virtual void flush() override;

    bool isOpen() const { return mUnderlyingFile != nullptr; }
    File *getFile() const { return mFile; }

  protected:
    File *mFile;
    FILE *mUnderlyingFile;
};

#endif
