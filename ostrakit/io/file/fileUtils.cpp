/*
 * Answers file questions for std::string paths, mostly through a short-lived File with a null
 * Path, so the whole string is used as the name. Raw arrays and strings that File returns are
 * copied into standard containers and freed here, leaving callers nothing to delete. fileExists
 * and openOwnerOnly go to the system directly.
 */
#include "ostrakit/io/file/fileUtils.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "ostrakit/io/file/File.h"

bool readWholeFile(const std::string &inPath, std::string *outContent) {
    File file(nullptr, inPath.c_str());
    int length = 0;
    unsigned char *bytes = file.readFileContents(&length);
    if (bytes == nullptr) {
        return false;
    }
    // Passing the length keeps zero bytes inside the content, where a plain C string would end at
    // the first.
    outContent->assign(reinterpret_cast<char *>(bytes), (size_t)length);
    delete[] bytes;
    return true;
}

bool isFolder(const std::string &inPath) {
    File file(nullptr, inPath.c_str());
    return file.isDirectory();
}

bool fileExists(const std::string &inPath) {
    // File tells folders from everything else only.
    struct stat status;
    return stat(inPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<std::string> listFolder(const std::string &inPath) {
    std::vector<std::string> names;
    File folder(nullptr, inPath.c_str());
    int count = 0;
    // On failure or for an empty folder this is null with count 0: the loop is skipped and
    // delete[] accepts the null.
    File **children = folder.getChildFiles(&count);
    for (int i = 0; i < count; i++) {
        char *name = children[i]->getFileName();
        names.push_back(name);
        delete[] name;
        delete children[i];
    }
    delete[] children;
    return names;
}

std::string joinPath(const std::string &inFolder, const std::string &inName) {
    if (inFolder.empty() || inFolder.back() == '/') {
        return inFolder + inName;
    }
    return inFolder + "/" + inName;
}

FILE *openOwnerOnly(const std::string &inPath, const char *inMode) {
    bool append = strcmp(inMode, "a") == 0 || strcmp(inMode, "ab") == 0;
    // The mode is checked before open, so an unsupported one neither creates nor empties a file.
    if (!append && strcmp(inMode, "w") != 0 && strcmp(inMode, "wb") != 0) {
        return nullptr;
    }
    int descriptor =
        open(inPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0600);
    if (descriptor < 0) {
        return nullptr;
    }
    // A file left by an older version may still be readable by others.
    FILE *file = fchmod(descriptor, 0600) == 0 ? fdopen(descriptor, inMode) : nullptr;
    if (file == nullptr) {
        // close may overwrite errno, so the cause of the failure is kept for the caller.
        int saved = errno;
        close(descriptor);
        errno = saved;
    }
    return file;
}
