// Reads a file from its start.
#ifndef OSTRAKIT_FILE_INPUT_STREAM_H
#define OSTRAKIT_FILE_INPUT_STREAM_H

#include <stdio.h>

#include "ostrakit/io/InputStream.h"
#include "ostrakit/io/file/File.h"

class FileInputStream : public InputStream {
  public:
    // inFile is not owned and must outlive the stream.  When the file cannot
    // be opened, the last error says so and every read returns -1.
    explicit FileInputStream(File *inFile, bool inTextMode = false);
    virtual ~FileInputStream();

    virtual long read(unsigned char *inBuffer, long inNumBytes) override;

    bool isOpen() const { return mUnderlyingFile != nullptr; }
    File *getFile() const { return mFile; }

  protected:
    File *mFile;
    FILE *mUnderlyingFile;
};

#endif
