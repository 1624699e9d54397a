/*
 * Loads TGA files into images and saves images as TGA files, leaving the format itself to
 * TGAImageConverter. Both read functions end in readTGAPath and differ only in whether the
 * graphics folder is put in front of the name. Failures are reported through the return value, and
 * those met while finding, decoding or writing a file are logged too.
 */
#include "ostrakit/graphics/tgaFiles.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "ostrakit/graphics/converters/TGAImageConverter.h"
#include "ostrakit/graphics/graphicsLog.h"

namespace {

void logCriticalWithName(const char *inFormat, const char *inName) {
    std::string text = inFormat;
    // Only the first %s is replaced, as plain text, so a percent sign in a file name is not taken
    // as a format here.
    size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, inName);
    }
    graphicsLogCritical(text.c_str());
}

Image *readTGAPath(const char *inPath) {
    struct stat info;
    if (stat(inPath, &info) != 0) {
        logCriticalWithName("CRITICAL ERROR:  TGA file %s does not exist", inPath);
        return nullptr;
    }
    Image *image = nullptr;
    // A directory passes stat, and on some platforms can even be opened for reading, so other
    // kinds of file skip the converter and end in the second message.
    if (S_ISREG(info.st_mode)) {
        FILE *file = fopen(inPath, "rb");
        if (file != nullptr) {
            TGAImageConverter converter;
            image = converter.deformatImage(file);
            fclose(file);
        }
    }
    if (image == nullptr) {
        logCriticalWithName("CRITICAL ERROR:  could not read TGA file %s, wrong format?", inPath);
    }
    return image;
}

}  // namespace

Image *readTGAFile(const char *inTGAFileName) {
    if (inTGAFileName == nullptr) {
        return nullptr;
    }
    std::string path = std::string("graphics/") + inTGAFileName;
    return readTGAPath(path.c_str());
}

Image *readTGAFileBase(const char *inTGAFileName) {
    if (inTGAFileName == nullptr) {
        return nullptr;
    }
    return readTGAPath(inTGAFileName);
}

char writeTGAFile(const char *inTGAFileName, Image *inImage) {
    if (inTGAFileName == nullptr || inImage == nullptr) {
        return false;
    }
    TGAImageConverter converter;
    size_t length = 0;
    // Converting before opening means that an image the converter rejects does not truncate an
    // existing file.
    unsigned char *bytes = converter.formatImage(inImage, &length);
    if (bytes == nullptr) {
        return false;
    }
    FILE *file = fopen(inTGAFileName, "wb");
    bool ok = false;
    if (file != nullptr) {
        ok = fwrite(bytes, 1, length, file) == length;
        // Buffered bytes may reach the disk only on closing, so a full disk can first show here.
        // fclose stands first in the expression so that it runs even after a short write.
        ok = (fclose(file) == 0) && ok;
    }
    delete[] bytes;
    if (!ok) {
        std::string text = std::string("Failed to write TGA file ") + inTGAFileName;
        // The pointer is only compared with null, to tell a failed open, where the system's reason
        // is added, from a failed write or close.
        if (file == nullptr) {
            text += std::string(": ") + strerror(errno);
        }
        graphicsLogError(text.c_str());
    }
    return ok;
}
