// A file or folder named by an optional path and a name.  Nothing is opened
// or created until an operation asks for it; every operation reports failure
// by its result (null, false, 0) and never prints.
#ifndef OSTRAKIT_FILE_H
#define OSTRAKIT_FILE_H

#include <time.h>

#include "ostrakit/io/file/Path.h"

class File {
  public:
    // Takes ownership of inPath (null: the name is relative to the working
    // directory, and may itself hold delimiters).  inNameLength -1 means the
    // whole string.
    File(Path *inPath, const char *inName, int inNameLength = -1);
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // A new File naming the same thing.
    File *copy() const;

    // The stored path (not a copy), or null.
    Path *getPath() const { return mPath; }

    // New strings: the path string followed by the name / the name alone.
    char *getFullFileName(int *outLength = nullptr) const;
    char *getFileName(int *outLength = nullptr) const;

    bool exists() const;
    bool isDirectory() const;
    // 0 when the status cannot be read.
    long getLength() const;
    // 0 when the status cannot be read.
    time_t getModificationTime() const;

    // Null unless this is a folder; otherwise a new File for the name inside.
    File *getChildFile(const char *inChildName) const;

    // A new array of new Files for every entry except "." and "..", in the
    // order the system lists them; null with count 0 when this is not a
    // readable folder or it is empty.
    File **getChildFiles(int *outNumFiles) const;

    // The whole file, or null when it is missing, unreadable, a folder,
    // larger than an int can count, or (byte mode) shorter than its
    // reported length.  The array has one extra byte holding 0.  Text mode
    // turns CR LF into LF so files written on any system read alike.
    unsigned char *readFileContents(int *outLength, bool inTextMode = false) const;

    // The whole file in text mode as a new NUL-terminated string, or null.
    char *readFileContents() const;

    // Create or replace the file; true when every byte was written.
    bool writeToFile(const char *inString) const;
    bool writeToFile(const unsigned char *inBytes, int inLength) const;

    // Replaces the file as a whole: writes a temporary file in the same
    // folder, flushes it to disk and renames it over this one, so readers
    // and crashes see either the old or the new content, never a part.
    // inOwnerOnly creates it readable and writable by the owner alone
    // (mode 0600) from the first moment; otherwise a file being replaced
    // keeps its permission bits.  Never creates the folder.
    bool writeToFileAtomically(const unsigned char *inBytes, int inLength,
                               bool inOwnerOnly = false) const;

    // Byte copy in chunks; true when everything was copied.
    bool copy(const File *inDestination, int inChunkSize = 5000) const;

    // Creates the folder unless something of that name exists; true when a
    // folder of that name exists afterwards.
    bool makeDirectory() const;

    // Removes a file (not a folder); true on success.
    bool remove() const;

  protected:
    Path *mPath;
    char *mName;
    int mNameLength;
};

#endif
