/*
 * Answers simple file questions for std::string paths, mostly through a temporary File with a null
 * Path and the whole string as its name, so the string reaches the system unchanged. Buffers and
 * child Files that File hands back are freed here.
 */
#include "ostrakit/io/file/fileUtils.h"

#include <sys/stat.h>

#include "ostrakit/io/file/File.h"

bool readWholeFile(const std::string &inPath, std::string *outContent) {
    File file(nullptr, inPath.c_str());
    int length = 0;
    unsigned char *bytes = file.readFileContents(&length);
    if (bytes == nullptr) {
        return false;
    }
    // The length comes from the read, so zero bytes inside the file survive.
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
    // "a" and "b" give "a/b"; an empty folder must not give "/b", which would be absolute.
    if (inFolder.empty() || inFolder.back() == '/') {
        return inFolder + inName;
    }
    return inFolder + "/" + inName;
}
