/*
 * Runs the game's element loaders for the command line tool and supplies the file helpers its
 * commands share. Opening the data validates the key and the folder, then resets two file-wide
 * collectors and starts the loaders, which report back through the callbacks defined here. The
 * collected results stay readable after the data is freed, until the next load clears them. The
 * path, picture and writing helpers do not touch that state.
 */
#include "toolSupport.h"

#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"

namespace {

// loaderProblems hands out a reference to this vector, so a caller that needs the list beyond the
// next loadElements must copy it.
std::vector<std::string> problems;
int failures = 0;

void collectProblem(const char *inPath, const char *inProblem) {
    problems.push_back(std::string(inPath) + ": " + inProblem);
}

}  // namespace

// The platform services the loaders call.  Failure messages are collected
// as problems (each also reaches collectProblem with its path).
const char *translate(const char *inKey) { return inKey; }

void loadingFailed(const char *) { failures++; }

bool loadSignatureKey(const std::string &inKeyFile, std::string *outKey) {
    std::string content;
    if (!readWholeFile(inKeyFile, &content)) {
        fprintf(stderr, "%s: cannot read the signature key file\n", inKeyFile.c_str());
        return false;
    }
    std::istringstream words(content);
    std::string key;
    words >> key;
    // Only the first word counts, so a trailing newline or later text does no harm, while an empty
    // file gives length 0 and is refused.
    if (key.size() != 28) {
        fprintf(stderr, "%s: the signature key must be 28 printable characters (found %d)\n",
                inKeyFile.c_str(), (int)key.size());
        return false;
    }
    for (char c : key) {
        // Catches bytes above 0x7E whether char is signed or not: they are either negative, and so
        // below 0x21, or too large.
        if (c < 0x21 || c > 0x7E) {
            fprintf(stderr, "%s: the signature key holds a character that is not printable\n",
                    inKeyFile.c_str());
            return false;
        }
    }
    *outKey = key;
    return true;
}

bool requireElementFolder(const ToolOptions &inOptions) {
    if (!isFolder(inOptions.elements)) {
        fprintf(stderr, "%s: not a folder\n", inOptions.elements.c_str());
        return false;
    }
    return true;
}

bool openElements(const ToolOptions &inOptions) {
    std::string key;
    // The key is checked first and || stops there, so only one reason is printed.
    if (!loadSignatureKey(inOptions.keyFile, &key) || !requireElementFolder(inOptions)) {
        return false;
    }
    loadElements(inOptions.elements, key);
    return true;
}

std::string graphicsFolder(const ToolOptions &inOptions) {
    if (!inOptions.graphics.empty()) {
        return inOptions.graphics;
    }
    std::string elements = inOptions.elements;
    // Without this, "data/gameElements/" would be cut at its last slash and give
    // "data/gameElements/graphics" instead of "data/graphics". The size test keeps a lone "/".
    while (elements.size() > 1 && elements.back() == '/') {
        elements.pop_back();
    }
    size_t slash = elements.rfind('/');
    return slash == std::string::npos ? "graphics"
                                      : joinPath(elements.substr(0, slash), "graphics");
}

std::string lastPicture(const std::string &inFolder, bool inSkipShadeMaps) {
    std::string picture;
    for (const std::string &file : listFolder(inFolder)) {
        if (file.find(".tga") != std::string::npos &&
            (!inSkipShadeMaps || file.find("_shadeMap.tga") == std::string::npos)) {
            picture = joinPath(inFolder, file);
        }
    }
    return picture;
}

void loadElements(const std::string &inElements, const std::string &inKey) {
    problems.clear();
    failures = 0;
    // Folder, key and problem handler must be in place before the first loader runs, or its
    // reports would not reach the collector.
    setGameElementsFolder(inElements.c_str());
    setElementSignatureKey(inKey.c_str());
    setElementProblemHandler(collectProblem);
    initHouseObjects();
    initTools();
    initGalleryObjects();
    initHouseTransitions();
}

const std::vector<std::string> &loaderProblems() { return problems; }

int loaderFailureCount() { return failures; }

void freeElements() {
    // Frees in the reverse of the loading order.
    freeHouseTransitions();
    freeGalleryObjects();
    freeTools();
    freeHouseObjects();
    setElementProblemHandler(nullptr);
}

// outFailed is only ever set to true, so the caller must start it at false.
bool writeIfChanged(const std::string &inPath, const std::string &inContent, bool *outFailed) {
    std::string old;
    if (readWholeFile(inPath, &old) && old == inContent) {
        return false;
    }
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out << inContent;
    // Buffered output may reach the disk only on close, so the stream is tested afterwards to
    // catch a late write error.
    out.close();
    if (!out) {
        *outFailed = true;
        return false;
    }
    return true;
}

// Size fields may already be filled in when a later test fails, so callers must look at readable
// first.
TGAInfo readTGAInfo(const std::string &inPath) {
    TGAInfo info;
    std::string bytes;
    if (!readWholeFile(inPath, &bytes)) {
        info.problem = "cannot be read";
        return info;
    }
    if (bytes.size() < 18) {
        info.problem = "too short for a TGA header";
        return info;
    }
    const unsigned char *b = (const unsigned char *)bytes.data();
    if (b[1] != 0) {
        info.problem = "TGA with a colour map";
        return info;
    }
    if (b[2] != 2) {
        info.problem = "TGA is not uncompressed true-colour (type 2)";
        return info;
    }
    // Sizes are stored low byte first: bytes 0x40 and 0x01 give 64 + 256 = 320.
    info.width = b[12] | (b[13] << 8);
    info.height = b[14] | (b[15] << 8);
    info.bitsPerPixel = b[16];
    if (info.bitsPerPixel != 24 && info.bitsPerPixel != 32) {
        info.problem = "TGA is not 24 or 32 bits per pixel";
        return info;
    }
    // Header, then an ID field of b[0] bytes, then the pixels: 32 x 32 at 32 bits with no ID needs
    // 18 + 4096 = 4114 bytes. The size_t cast keeps large sizes from overflowing int. Extra bytes
    // at the end are accepted.
    size_t needed = 18 + b[0] + (size_t)info.width * info.height * (info.bitsPerPixel / 8);
    if (bytes.size() < needed) {
        info.problem = "TGA is shorter than its pixels";
        return info;
    }
    // A zero width or height needs no pixel bytes and so passes the length test above.
    if (info.width <= 0 || info.height <= 0) {
        info.problem = "TGA has no pixels";
        return info;
    }
    info.readable = true;
    return info;
}

std::vector<int> stateFolderNumbers(const std::string &inObjectFolder) {
    std::vector<int> numbers;
    for (const std::string &name : listFolder(inObjectFolder)) {
        int number;
        // The name test comes first because it fills in number, which the last test reads.
        if (isPlainDecimalName(name.c_str(), &number) && isFolder(joinPath(inObjectFolder, name)) &&
            number <= maxElementStateNumber) {
            numbers.push_back(number);
        }
    }
    // Sorts by value, so 2 comes before 10 whatever the listing order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
