// Helpers shared by the tests of files, settings, translations and logs:
// a scratch folder under the test's working directory, removed afterwards.
#ifndef BRICKLORE_TEST_FILES_H
#define BRICKLORE_TEST_FILES_H

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testfiles {

// Plain POSIX calls rather than the library's File: these helpers are how
// the tests check File.
inline std::vector<std::string> listFolder(const std::string &inPath) {
    std::vector<std::string> names;
    DIR *directory = opendir(inPath.c_str());
    if (directory == nullptr) {
        return names;
    }
    while (struct dirent *entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(directory);
    return names;
}

inline void removeTree(const std::string &inPath) {
    struct stat status;
    if (lstat(inPath.c_str(), &status) != 0) {
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        for (const std::string &name : listFolder(inPath)) {
            removeTree(inPath + "/" + name);
        }
        rmdir(inPath.c_str());
    } else {
        unlink(inPath.c_str());
    }
}

// Everything left in an open file or pipe.
inline std::string readAll(FILE *inFile) {
    std::string contents;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), inFile)) > 0) {
        contents.append(buffer, got);
    }
    return contents;
}

// A fresh folder "scratch_XXXXXX" in the working directory (unique, since
// ctest runs test cases in parallel from the same folder).
class ScratchDir {
  public:
    ScratchDir() {
        char pattern[] = "scratch_XXXXXX";
        char *made = mkdtemp(pattern);
        mPath = made != nullptr ? made : "";
    }
    ~ScratchDir() {
        if (!mPath.empty()) {
            removeTree(mPath);
        }
    }
    const std::string &path() const { return mPath; }
    std::string operator/(const std::string &inName) const { return mPath + "/" + inName; }

  private:
    std::string mPath;
};

// Runs a test body inside a scratch folder as the working directory.
class InsideScratchDir {
  public:
    InsideScratchDir() {
        char *here = getcwd(nullptr, 0);
        mOldDirectory = here != nullptr ? here : ".";
        free(here);
        mOk = chdir(mScratch.path().c_str()) == 0;
    }
    ~InsideScratchDir() {
        if (chdir(mOldDirectory.c_str()) != 0) {
            perror("chdir back");
        }
    }
    bool ok() const { return mOk; }

  private:
    ScratchDir mScratch;
    std::string mOldDirectory;
    bool mOk;
};

inline bool writeFile(const std::string &inPath, const std::string &inContents) {
    FILE *file = fopen(inPath.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    size_t written = fwrite(inContents.data(), 1, inContents.size(), file);
    return fclose(file) == 0 && written == inContents.size();
}

// The file's bytes, or "<missing>".
inline std::string readFile(const std::string &inPath) {
    FILE *file = fopen(inPath.c_str(), "rb");
    if (file == nullptr) {
        return "<missing>";
    }
    std::string contents = readAll(file);
    fclose(file);
    return contents;
}

inline bool pathExists(const std::string &inPath) {
    struct stat status;
    return lstat(inPath.c_str(), &status) == 0;
}

// Takes ownership of a new[] string.
inline std::string take(char *inString) {
    std::string copy = inString != nullptr ? inString : "<null>";
    delete[] inString;
    return copy;
}

}  // namespace testfiles

#endif
