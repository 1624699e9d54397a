// Small helpers shared by the fuzz targets.
#ifndef BRICKLORE_FUZZ_SUPPORT_H
#define BRICKLORE_FUZZ_SUPPORT_H

#include <dirent.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

// A finding that no sanitizer reports by itself (two readers disagree, a
// round trip changes the value): print it and abort so libFuzzer keeps the
// input as a crash.
#define FUZZ_CHECK(cond, ...)                                                               \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            fprintf(stderr, "FUZZ_CHECK failed at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
            fprintf(stderr, __VA_ARGS__);                                                   \
            fprintf(stderr, "\n");                                                          \
            abort();                                                                        \
        }                                                                                   \
    } while (0)

// Splits the input into parts at the first inCount - 1 NUL bytes; missing
// parts are empty.  Targets that take several texts read them this way, so
// a seed is the texts joined by NUL.
inline std::vector<std::string> splitInput(const uint8_t *inData, size_t inSize, int inCount) {
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < inSize; i++) {
        if (inData[i] == 0 && (int)parts.size() < inCount - 1) {
            parts.push_back(current);
            current.clear();
        } else {
            current += (char)inData[i];
        }
    }
    parts.push_back(current);
    while ((int)parts.size() < inCount) {
        parts.push_back(std::string());
    }
    return parts;
}

// The text up to its first NUL (what a C-string reader sees).
inline std::string cText(const std::string &inText) { return std::string(inText.c_str()); }

// Where two texts part, with some context, for check messages.
inline std::string firstDifference(const std::string &inA, const std::string &inB) {
    size_t at = 0;
    while (at < inA.size() && at < inB.size() && inA[at] == inB[at]) {
        at++;
    }
    size_t from = at > 60 ? at - 60 : 0;
    return "at byte " + std::to_string(at) + ":\n  " + inA.substr(from, 120) + "\n  " +
           inB.substr(from, 120);
}

// The first line of a file (a secret the fuzz deployment keeps beside the
// targets), "" when it cannot be read.
inline std::string readFirstLine(const char *inPath) {
    std::string line;
    FILE *f = fopen(inPath, "r");
    if (f == nullptr) return line;
    int c;
    while ((c = fgetc(f)) != EOF && c != '\n' && c != '\r') line += (char)c;
    fclose(f);
    return line;
}

// Removes a file or a folder with everything in it.
inline void removeTree(const std::string &inPath) {
    DIR *dir = opendir(inPath.c_str());
    if (dir == nullptr) {
        unlink(inPath.c_str());
        return;
    }
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        removeTree(inPath + "/" + name);
    }
    closedir(dir);
    rmdir(inPath.c_str());
}

// A new private folder for a target's files, in memory where the machine
// has /dev/shm (targets write files for every input), removed with all it
// holds when the process exits normally.
inline std::string makeScratchFolder(const char *inName) {
    static std::vector<std::string> *folders = nullptr;
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    pattern += std::string("/bricklore-fuzz-") + inName + "-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) abort();
    if (folders == nullptr) {
        folders = new std::vector<std::string>();
        atexit([] {
            for (const std::string &f : *folders) removeTree(f);
            delete folders;
            folders = nullptr;
        });
    }
    folders->push_back(pattern);
    return pattern;
}

#endif
