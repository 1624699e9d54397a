// Helpers shared by the graphics tests: a scratch working directory, file
// bytes, and running ImageMagick.
#ifndef GRAPHICS_TEST_SUPPORT_H
#define GRAPHICS_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ostrakit/io/InputStream.h"
#include "ostrakit/io/OutputStream.h"

// An index into this vector is a byte offset, so the tests can slice file or stream contents with
// iterators.
typedef std::vector<unsigned char> Bytes;

// Streams over memory.
class BytesInputStream : public InputStream {
  public:
    explicit BytesInputStream(const Bytes &inBytes) : mBytes(inBytes), mAt(0) {}
    // Copies at most what is left, so a request past the end gives a short count and an exhausted
    // stream returns 0. mAt carries the position from one call to the next.
    long read(unsigned char *inBuffer, long inNumBytes) override {
        long left = (long)(mBytes.size() - mAt);
        long n = inNumBytes < left ? inNumBytes : left;
        for (long i = 0; i < n; i++) {
            inBuffer[i] = mBytes[mAt++];
        }
        return n;
    }

  private:
    Bytes mBytes;
    size_t mAt;
};

class BytesOutputStream : public OutputStream {
  public:
    // Appends, so successive writes join up in mBytes, and the full count is returned each time.
    long write(const unsigned char *inBuffer, long inNumBytes) override {
        mBytes.insert(mBytes.end(), inBuffer, inBuffer + inNumBytes);
        return inNumBytes;
    }
    Bytes mBytes;
};

// Every test runs in a fresh directory of its own, with a "graphics" folder.
class ScratchDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old directory is saved before chdir, since TearDown needs it to get back out.
        ASSERT_NE(getcwd(mOldDir, sizeof(mOldDir)), nullptr);
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/bricklore_gfx_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        ASSERT_EQ(chdir(mDir.c_str()), 0);
        ASSERT_EQ(mkdir("graphics", 0755), 0);
    }
    void TearDown() override {
        // Leaves the scratch directory before deleting it. ADD_FAILURE does not return, so the
        // removal below still runs.
        if (chdir(mOldDir) != 0) {
            ADD_FAILURE() << "cannot return to " << mOldDir;
        }
        std::string command = "rm -rf '" + mDir + "'";
        if (system(command.c_str()) != 0) {
            ADD_FAILURE() << "cannot remove " << mDir;
        }
    }
    std::string mDir;
    char mOldDir[PATH_MAX];
};

// A file that cannot be opened gives the same empty result as an empty file; fileExists tells them
// apart.
inline Bytes readFileBytes(const std::string &inPath) {
    Bytes out;
    FILE *f = fopen(inPath.c_str(), "rb");
    if (f == nullptr) {
        return out;
    }
    // An int keeps the byte 0xFF distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF) {
        out.push_back((unsigned char)c);
    }
    fclose(f);
    return out;
}

inline bool writeFileBytes(const std::string &inPath, const Bytes &inBytes) {
    FILE *f = fopen(inPath.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = fwrite(inBytes.data(), 1, inBytes.size(), f) == inBytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write,
    // and because buffered data may fail to reach the disk only then.
    return fclose(f) == 0 && ok;
}

inline bool fileExists(const std::string &inPath) {
    struct stat info;
    return stat(inPath.c_str(), &info) == 0;
}

// Runs ImageMagick's convert with the given arguments; true on exit 0.
inline bool runConvert(const std::string &inArgs) {
    // The string goes through the shell, so inArgs must already be quoted for it.
    std::string command = std::string(IM_CONVERT) + " " + inArgs + " 2>/dev/null";
    return system(command.c_str()) == 0;
}

#endif
