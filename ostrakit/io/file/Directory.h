// Creating and removing folders.
#ifndef OSTRAKIT_DIRECTORY_H
#define OSTRAKIT_DIRECTORY_H

#include "ostrakit/io/file/File.h"

class Directory {
  public:
    // True when the folder was created.
    static bool makeDirectory(const File *inFile);
    // True when the (empty) folder was removed.
    static bool removeDirectory(const File *inFile);
};

#endif
