/*
 * Implements File and Directory on POSIX calls. A File holds only names: an operation on the file
 * system joins path and name into a full name, hands it to the system and frees it, so nothing
 * stays open between calls and each answer describes the moment it was asked. The string forms of
 * reading and writing forward to the byte forms, and File::makeDirectory creates through
 * Directory. writeToFileAtomically takes a longer route, filling a temporary file beside the
 * target and renaming it last.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "ostrakit/io/file/Directory.h"
#include "ostrakit/io/file/File.h"
#include "ostrakit/util/SimpleVector.h"
#include "ostrakit/util/stringUtils.h"

File::File(Path *inPath, const char *inName, int inNameLength) : mPath(inPath) {
    if (inName == nullptr) {
        inName = "";
    }
    size_t length = strlen(inName);
    // A length beyond the string is ignored: "abc" with 2 stores "ab", while 9 or -1 stores "abc".
    if (inNameLength >= 0 && (size_t)inNameLength < length) {
        length = (size_t)inNameLength;
    }
    mName = new char[length + 1];
    memcpy(mName, inName, length);
    mName[length] = '\0';
    mNameLength = (int)length;
}

File::~File() {
    delete mPath;
    delete[] mName;
}

File *File::copy() const {
    return new File(mPath != nullptr ? mPath->copy() : nullptr, mName, mNameLength);
}

char *File::getFullFileName(int *outLength) const {
    int pathLength = 0;
    char *pathString = (mPath != nullptr) ? mPath->getPathString(&pathLength) : nullptr;
    char *result = new char[(size_t)pathLength + (size_t)mNameLength + 1];
    if (pathString != nullptr) {
        memcpy(result, pathString, (size_t)pathLength);
        delete[] pathString;
    }
    // No delimiter is inserted, because a non-empty path string already ends with one: "a/" and
    // "b" give "a/b". The extra byte copies the NUL that ends the result.
    memcpy(result + pathLength, mName, (size_t)mNameLength + 1);
    if (outLength != nullptr) {
        *outLength = pathLength + mNameLength;
    }
    return result;
}

char *File::getFileName(int *outLength) const {
    if (outLength != nullptr) {
        *outLength = mNameLength;
    }
    return stringDuplicate(mName);
}

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder and a link whose target is
// gone counts as missing.
bool statFile(const File *inFile, struct stat *outStatus) {
    char *name = inFile->getFullFileName();
    int result = stat(name, outStatus);
    delete[] name;
    return result == 0;
}

// Writes everything, riding out short writes and interruptions.
bool writeAll(int inDescriptor, const unsigned char *inBytes, size_t inLength) {
    while (inLength > 0) {
        ssize_t written = write(inDescriptor, inBytes, inLength);
        if (written < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take fewer bytes than asked; the next round continues after those it took.
        inBytes += written;
        inLength -= (size_t)written;
    }
    return true;
}

}  // namespace

bool File::exists() const {
    struct stat status;
    return statFile(this, &status);
}

bool File::isDirectory() const {
    struct stat status;
    return statFile(this, &status) && S_ISDIR(status.st_mode);
}

long File::getLength() const {
    struct stat status;
    if (!statFile(this, &status)) {
        return 0;
    }
    return (long)status.st_size;
}

time_t File::getModificationTime() const {
    struct stat status;
    if (!statFile(this, &status)) {
        return 0;
    }
    return status.st_mtime;
}

File *File::getChildFile(const char *inChildName) const {
    if (!isDirectory()) {
        return nullptr;
    }
    char *fullName = getFullFileName();
    // The folder's full name is split into steps again, so its own name becomes the last one:
    // folder "a/b" and child "x" give "a/b/x".
    Path *childPath = new Path(fullName);
    delete[] fullName;
    return new File(childPath, inChildName);
}

File **File::getChildFiles(int *outNumFiles) const {
    *outNumFiles = 0;
    char *fullName = getFullFileName();
    // opendir also fails for anything that is not a folder, so no separate check is needed.
    DIR *directory = opendir(fullName);
    if (directory == nullptr) {
        delete[] fullName;
        return nullptr;
    }
    SimpleVector<File *> children;
    struct dirent *entry;
    while ((entry = readdir(directory)) != nullptr) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // Each child needs its own Path, since every File deletes its Path; a shared one would be
        // freed more than once.
        children.push_back(new File(new Path(fullName), entry->d_name));
    }
    closedir(directory);
    delete[] fullName;
    if (children.size() == 0) {
        return nullptr;
    }
    *outNumFiles = children.size();
    // The caller owns the array and each File in it, and frees both as listFolder does.
    return children.getElementArray();
}

unsigned char *File::readFileContents(int *outLength, bool inTextMode) const {
    *outLength = 0;
    char *fullName = getFullFileName();
    FILE *file = fopen(fullName, inTextMode ? "r" : "rb");
    delete[] fullName;
    if (file == nullptr) {
        return nullptr;
    }
    struct stat status;
    // Opening a folder for reading can succeed, so it must be refused here. Asking the open stream
    // rather than the name ensures the status belongs to the file being read.
    if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
        fclose(file);
        return nullptr;
    }
    // Regular files report their length; pipes and devices report 0 and are
    // read until their end.
    size_t expected = S_ISREG(status.st_mode) ? (size_t)status.st_size : 0;
    if (expected > (size_t)INT_MAX - 1) {
        fclose(file);
        return nullptr;
    }
    // The extra byte is for the closing 0.
    size_t capacity = expected + 1;
    if (capacity < 4096 && !S_ISREG(status.st_mode)) {
        capacity = 4096;
    }
    unsigned char *buffer = new unsigned char[capacity];
    size_t filled = 0;
    bool failed = false;
    for (;;) {
        // One byte stays reserved for the closing 0. A 10-byte file starts with capacity 11, fills
        // 10, then grows to 22 so that the next fread can find the end. Without room, fread would
        // be asked for 0 bytes and its 0 would pass for the end of the file.
        if (filled + 1 >= capacity) {
            if (capacity > (size_t)INT_MAX / 2) {
                failed = true;
                break;
            }
            unsigned char *bigger = new unsigned char[capacity * 2];
            memcpy(bigger, buffer, filled);
            delete[] buffer;
            buffer = bigger;
            capacity *= 2;
        }
        size_t got = fread(buffer + filled, 1, capacity - 1 - filled, file);
        filled += got;
        if (got == 0) {
            // fread returns 0 both at the end and on an error; only ferror tells them apart.
            if (ferror(file)) {
                failed = true;
            }
            break;
        }
    }
    fclose(file);
    // In byte mode a file that shrank after its length was taken is refused; one that grew is
    // accepted, because the loop reads to the actual end.
    if (failed || (!inTextMode && filled < expected)) {
        delete[] buffer;
        return nullptr;
    }
    if (inTextMode) {
        // Compacts in place, which works because kept never overtakes i. Only a CR directly before
        // an LF is dropped: a CR LF b CR becomes a LF b CR.
        size_t kept = 0;
        for (size_t i = 0; i < filled; i++) {
            if (buffer[i] == '\r' && i + 1 < filled && buffer[i + 1] == '\n') {
                continue;
            }
            buffer[kept++] = buffer[i];
        }
        filled = kept;
    }
    buffer[filled] = '\0';
    *outLength = (int)filled;
    return buffer;
}

char *File::readFileContents() const {
    // The length is dropped, so a caller sees the text end at the first zero byte, even one from
    // the file itself.
    int length;
    return reinterpret_cast<char *>(readFileContents(&length, true));
}

bool File::writeToFile(const char *inString) const {
    return writeToFile(reinterpret_cast<const unsigned char *>(inString), (int)strlen(inString));
}

bool File::writeToFile(const unsigned char *inBytes, int inLength) const {
    if (inLength < 0) {
        return false;
    }
    char *fullName = getFullFileName();
    FILE *file = fopen(fullName, "wb");
    delete[] fullName;
    if (file == nullptr) {
        return false;
    }
    size_t written = fwrite(inBytes, 1, (size_t)inLength, file);
    // fclose writes out what is still buffered, so a full disk may show only here, after fwrite
    // has reported every byte.
    bool closed = fclose(file) == 0;
    return closed && written == (size_t)inLength;
}

bool File::writeToFileAtomically(const unsigned char *inBytes, int inLength,
                                 bool inOwnerOnly) const {
    if (inLength < 0) {
        return false;
    }
    // Distinct names for writers in other threads of this process.
    static std::atomic<unsigned int> sTemporaryCounter(0);
    char *fullName = getFullFileName();

    struct stat oldStatus;
    // oldStatus holds usable values only when keepMode is true. The mode must be read now, before
    // the rename replaces the file.
    bool keepMode = !inOwnerOnly && stat(fullName, &oldStatus) == 0 && S_ISREG(oldStatus.st_mode);

    char *temporaryName = nullptr;
    int descriptor = -1;
    // O_EXCL refuses a name already in use, such as a leftover from an earlier process with the
    // same id. Only that error is retried, with the next counter value; any other ends the loop at
    // once.
    for (int attempt = 0; attempt < 100 && descriptor < 0; attempt++) {
        delete[] temporaryName;
        temporaryName =
            autoSprintf("%s.tmp.%ld.%u", fullName, (long)getpid(), sTemporaryCounter.fetch_add(1));
        descriptor =
            open(temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, inOwnerOnly ? 0600 : 0666);
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    bool ok = descriptor >= 0;
    if (ok) {
        // The mode given to open is reduced by the umask: with umask 022, 0666 creates 0644, and a
        // replaced 0664 file would lose its group write bit. fchmod is not subject to the umask,
        // and the mask 07777 strips the file type from the old mode.
        if (inOwnerOnly) {
            ok = fchmod(descriptor, 0600) == 0;
        } else if (keepMode) {
            ok = fchmod(descriptor, oldStatus.st_mode & 07777) == 0;
        }
        ok = ok && writeAll(descriptor, inBytes, (size_t)inLength);
        // The data must reach the disk before the rename; otherwise a crash could leave the final
        // name on an incomplete file.
        ok = ok && fsync(descriptor) == 0;
        // close stands first so that the descriptor is released even when an earlier step failed.
        ok = (close(descriptor) == 0) && ok;
        ok = ok && rename(temporaryName, fullName) == 0;
        if (!ok) {
            // The target has not been touched on failure, so only the temporary file needs
            // removing.
            unlink(temporaryName);
        }
    }
    delete[] temporaryName;
    delete[] fullName;
    return ok;
}

bool File::copy(const File *inDestination, int inChunkSize) const {
    if (inChunkSize <= 0) {
        inChunkSize = 5000;
    }
    char *sourceName = getFullFileName();
    char *destinationName = inDestination->getFullFileName();
    FILE *source = fopen(sourceName, "rb");
    FILE *destination = nullptr;
    if (source != nullptr) {
        struct stat status;
        // Opening with "wb" empties the destination, so that waits until the source is open and
        // known not to be a folder.
        if (fstat(fileno(source), &status) == 0 && !S_ISDIR(status.st_mode)) {
            destination = fopen(destinationName, "wb");
        }
    }
    delete[] sourceName;
    delete[] destinationName;
    bool ok = source != nullptr && destination != nullptr;
    if (ok) {
        unsigned char *chunk = new unsigned char[inChunkSize];
        size_t got;
        while ((got = fread(chunk, 1, (size_t)inChunkSize, source)) > 0) {
            if (fwrite(chunk, 1, got, destination) != got) {
                ok = false;
                break;
            }
        }
        // The loop also ends on a read error, which would otherwise look like a complete copy.
        if (ferror(source)) {
            ok = false;
        }
        delete[] chunk;
    }
    if (source != nullptr) {
        fclose(source);
    }
    if (destination != nullptr && fclose(destination) != 0) {
        ok = false;
    }
    return ok;
}

bool File::makeDirectory() const {
    if (exists()) {
        return isDirectory();
    }
    return Directory::makeDirectory(this);
}

bool File::remove() const {
    char *fullName = getFullFileName();
    // For a symbolic link this removes the link itself, not its target.
    int result = unlink(fullName);
    delete[] fullName;
    return result == 0;
}

bool Directory::makeDirectory(const File *inFile) {
    char *fullName = inFile->getFullFileName();
    // Creates the last folder only, failing when a parent is missing; the umask reduces 0777.
    int result = mkdir(fullName, 0777);
    delete[] fullName;
    return result == 0;
}

bool Directory::removeDirectory(const File *inFile) {
    char *fullName = inFile->getFullFileName();
    int result = rmdir(fullName);
    delete[] fullName;
    return result == 0;
}
