/*
 * Wraps a C FILE that the constructor opens and the destructor closes. A failed open leaves
 * mUnderlyingFile null, which read and write test before they touch the file. Error texts come
 * from fileError and pass to setNewLastError, which takes ownership.
 */
#include "ostrakit/io/file/FileInputStream.h"
#include "ostrakit/io/file/FileOutputStream.h"
#include "ostrakit/util/stringUtils.h"

namespace {

// inFormat must hold exactly one %s, which receives the full file name.
char *fileError(const char *inFormat, const File *inFile) {
    char *name = inFile->getFullFileName();
    char *message = autoSprintf(inFormat, name);
    delete[] name;
    return message;
}

}  // namespace

FileInputStream::FileInputStream(File *inFile, bool inTextMode)
    : mFile(inFile), mUnderlyingFile(nullptr) {
    char *name = inFile->getFullFileName();
    // A folder opens for reading on this system but cannot be read.
    if (!inFile->isDirectory()) {
        mUnderlyingFile = fopen(name, inTextMode ? "r" : "rb");
    }
    delete[] name;
    // A folder ends up here as well, because fopen was skipped for it.
    if (mUnderlyingFile == nullptr) {
        setNewLastError(fileError("Opening file %s failed.", inFile));
    }
}

FileInputStream::~FileInputStream() {
    if (mUnderlyingFile != nullptr) {
        fclose(mUnderlyingFile);
    }
}

long FileInputStream::read(unsigned char *inBuffer, long inNumBytes) {
    if (mUnderlyingFile == nullptr) {
        setNewLastError(fileError("File %s was not opened properly before reading.", mFile));
        return -1;
    }
    if (inNumBytes <= 0) {
        return 0;
    }
    size_t got = fread(inBuffer, 1, (size_t)inNumBytes, mUnderlyingFile);
    // A short count is either a failure or the end of the file. With 10 bytes left, a request for
    // 16 returns 10 and sets the error text, and the next one returns 0; a request for exactly 10
    // sets none.
    if (got < (size_t)inNumBytes) {
        if (ferror(mUnderlyingFile)) {
            setNewLastError(fileError("Reading from file %s failed.", mFile));
            return -1;
        }
        setNewLastError(fileError("Reached end of file %s on read.", mFile));
    }
    return (long)got;
}

FileOutputStream::FileOutputStream(File *inFile, bool inAppend)
    : mFile(inFile), mUnderlyingFile(nullptr) {
    char *name = inFile->getFullFileName();
    // "wb" empties an existing file at once, even if nothing is written later; "ab" keeps its
    // content.
    mUnderlyingFile = fopen(name, inAppend ? "ab" : "wb");
    delete[] name;
    if (mUnderlyingFile == nullptr) {
        setNewLastError(fileError("Opening file %s failed.", inFile));
    }
}

FileOutputStream::~FileOutputStream() {
    if (mUnderlyingFile != nullptr) {
        fclose(mUnderlyingFile);
    }
}

long FileOutputStream::write(const unsigned char *inBuffer, long inNumBytes) {
    if (mUnderlyingFile == nullptr) {
        setNewLastError(fileError("File %s was not opened properly before writing.", mFile));
        return -1;
    }
    if (inNumBytes <= 0) {
        return 0;
    }
    // A partial write counts as failure, though some bytes may have gone out. On success they may
    // still wait in the C library's buffer until flush or the destructor.
    size_t written = fwrite(inBuffer, 1, (size_t)inNumBytes, mUnderlyingFile);
    if (written != (size_t)inNumBytes) {
        setNewLastError(fileError("Writing to file %s failed.", mFile));
        return -1;
    }
    return inNumBytes;
}

void FileOutputStream::flush() {
    if (mUnderlyingFile != nullptr) {
        fflush(mUnderlyingFile);
    }
}
