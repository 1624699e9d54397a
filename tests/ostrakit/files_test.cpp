/*
 * Drives Path, File and Directory against real files in a ScratchDir. Path splits a text into
 * steps and joins them again; File combines an optional Path with a name and offers status,
 * reading, writing, copying and listing on the result. Most tests pass a null Path and put the
 * full path in the name, then confirm the effect through the separate testfiles helpers or stat.
 * Strings, arrays, Paths and Files returned as new objects belong to the test, which frees them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ostrakit/io/file/Directory.h"
#include "ostrakit/io/file/File.h"
#include "ostrakit/io/file/Path.h"
#include "testFiles.h"

using testfiles::pathExists;
using testfiles::readFile;
using testfiles::ScratchDir;
using testfiles::take;
using testfiles::writeFile;

namespace {

// The pointers from getPathStep are only lent, so the text is copied and not freed. getLastStep
// differs: it returns a copy that the caller must free.
std::vector<std::string> steps(const Path &inPath) {
    std::vector<std::string> out;
    for (int i = 0; i < inPath.getPathNumSteps(); i++) {
        out.push_back(inPath.getPathStep(i));
    }
    return out;
}

std::string fullName(const File &inFile) { return take(inFile.getFullFileName()); }

}  // namespace

TEST(Path, SplitsAtDelimitersIgnoringRepeatsAndTrailingOnes) {
    struct Case {
        const char *text;
        std::vector<std::string> steps;
        bool absolute;
        const char *joined;
    };
    // Joining ends with a delimiter whenever there is a step, so "single" becomes "single/". "/"
    // has no steps and is told from the empty text only by being absolute.
    const Case cases[] = {
        {"a/b/c", {"a", "b", "c"}, false, "a/b/c/"},
        {"a/b/c///", {"a", "b", "c"}, false, "a/b/c/"},
        {"/usr//lib/", {"usr", "lib"}, true, "/usr/lib/"},
        {"/", {}, true, "/"},
        {"", {}, false, ""},
        {"single", {"single"}, false, "single/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Path path(c.text);
        EXPECT_EQ(steps(path), c.steps);
        EXPECT_EQ(path.isAbsolute(), c.absolute);
        int length = -1;
        std::string joined = take(path.getPathString(&length));
        EXPECT_EQ(joined, c.joined);
        // The reported length counts the characters without the terminator.
        EXPECT_EQ(length, (int)joined.size());
    }
}

TEST(Path, AppendAndTruncateGiveNewPathsLeavingTheOriginal) {
    Path base("/data/games");
    // Both calls allocate a new Path that the caller deletes, so the base can be checked
    // afterwards for having stayed the same.
    Path *longer = base.append("bricklore");
    Path *shorter = base.truncate();
    EXPECT_EQ(take(longer->getPathString()), "/data/games/bricklore/");
    EXPECT_EQ(take(shorter->getPathString()), "/data/");
    EXPECT_EQ(take(base.getPathString()), "/data/games/");
    EXPECT_EQ(take(base.getLastStep()), "games");
    // Two steps have the indexes 0 and 1, so index 2 is the first one out of range and gives null.
    EXPECT_EQ(base.getPathStep(2), nullptr);
    Path empty("");
    EXPECT_EQ(empty.getLastStep(), nullptr);
    // Truncating a path without steps gives another empty Path, not null, and it still has to be
    // deleted.
    Path *stillEmpty = empty.truncate();
    EXPECT_EQ(stillEmpty->getPathNumSteps(), 0);
    delete stillEmpty;
    delete longer;
    delete shorter;
}

TEST(File, NamesJoinPathAndName) {
    // With a null Path the name stands alone, with no delimiter in front.
    File plain(nullptr, "log.txt");
    EXPECT_EQ(fullName(plain), "log.txt");
    // The Path is handed over to the File and is not deleted here.
    File inFolder(new Path("settings"), "email.ini");
    int length = 0;
    EXPECT_EQ(take(inFolder.getFullFileName(&length)), "settings/email.ini");
    // "settings/" and "email.ini" have nine characters each, which makes 18 with the delimiter
    // included.
    EXPECT_EQ(length, 18);
    // The third argument limits how many characters of the name are taken.
    File cut(nullptr, "abcdef", 3);
    EXPECT_EQ(take(cut.getFileName(&length)), "abc");
    EXPECT_EQ(length, 3);
    // A length beyond the string is clamped, not read past the end.
    File overlong(nullptr, "ab", 50);
    EXPECT_EQ(take(overlong.getFileName()), "ab");
}

TEST(File, StatusOfMissingFileAndFolder) {
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir / "f", "12345"));
    File file(nullptr, (dir / "f").c_str());
    File folder(nullptr, dir.path().c_str());
    File missing(nullptr, (dir / "nope").c_str());
    EXPECT_TRUE(file.exists());
    EXPECT_FALSE(file.isDirectory());
    EXPECT_EQ(file.getLength(), 5);
    EXPECT_TRUE(folder.exists());
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.isDirectory());
    // A missing file reports length 0 just as an empty one would, so exists is needed to tell them
    // apart.
    EXPECT_EQ(missing.getLength(), 0);
}

TEST(File, ReadContentsOfEmptyMissingFolderAndBinaryFiles) {
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir / "empty", ""));
    // The explicit length of 7 keeps the bytes after the embedded zero.
    std::string binary("a\0b\xff\r\nc", 7);
    ASSERT_TRUE(writeFile(dir / "binary", binary));
    ASSERT_TRUE(writeFile(dir / "text", "one\r\ntwo\rthree\n"));

    File empty(nullptr, (dir / "empty").c_str());
    char *emptyText = empty.readFileContents();
    // An empty file yields an allocated empty string. Null is reserved for a read that failed, so
    // callers can separate the two.
    ASSERT_NE(emptyText, nullptr);
    EXPECT_STREQ(emptyText, "");
    delete[] emptyText;

    File missing(nullptr, (dir / "missing").c_str());
    EXPECT_EQ(missing.readFileContents(), nullptr);
    int length = 99;
    EXPECT_EQ(missing.readFileContents(&length), nullptr);
    // The earlier 99 must be overwritten, so that a caller looking only at the length sees no data
    // after a failure.
    EXPECT_EQ(length, 0);

    File folder(nullptr, dir.path().c_str());
    EXPECT_EQ(folder.readFileContents(), nullptr);
    EXPECT_EQ(folder.readFileContents(&length, false), nullptr);

    File bytes(nullptr, (dir / "binary").c_str());
    // Passing false turns off the text conversion, so the CR LF in the file has to survive byte
    // for byte.
    unsigned char *data = bytes.readFileContents(&length, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(data), (size_t)length), binary);
    delete[] data;

    // Text mode folds CR LF into LF and leaves a lone CR alone.
    File text(nullptr, (dir / "text").c_str());
    EXPECT_EQ(take(text.readFileContents()), "one\ntwo\rthree\n");
}

TEST(File, ReadsLargeFilesWhole) {
    ScratchDir dir;
    std::string big;
    for (int i = 0; i < 300000; i++) {
        big.push_back((char)('a' + i % 26));
    }
    ASSERT_TRUE(writeFile(dir / "big", big));
    File file(nullptr, (dir / "big").c_str());
    int length = 0;
    unsigned char *data = file.readFileContents(&length, false);
    ASSERT_NE(data, nullptr);
    // The length must equal the full 300000 bytes; a read that stopped after one buffer would show
    // up here.
    EXPECT_EQ(length, (int)big.size());
    EXPECT_EQ(std::string(reinterpret_cast<char *>(data), (size_t)length), big);
    delete[] data;
}

TEST(File, WriteCreatesReplacesAndFailsWithoutFolder) {
    ScratchDir dir;
    File file(nullptr, (dir / "out").c_str());
    EXPECT_TRUE(file.writeToFile("first, longer content"));
    // The second text is shorter on purpose: leftovers of the first would show if the file were
    // not cut to its new size.
    EXPECT_TRUE(file.writeToFile("second"));
    EXPECT_EQ(readFile(dir / "out"), "second");
    const unsigned char bytes[] = {0, 1, 2, 255};
    EXPECT_TRUE(file.writeToFile(bytes, 4));
    // The expected string needs its length because its first byte is zero.
    EXPECT_EQ(readFile(dir / "out"), std::string("\0\1\2\xff", 4));

    File orphan(nullptr, (dir / "no/such/folder/out").c_str());
    EXPECT_FALSE(orphan.writeToFile("x"));
    // A failed write must not create the missing folders on the way.
    EXPECT_FALSE(pathExists(dir / "no"));
}

TEST(File, ChildFilesListEveryEntryOfAFolderOnly) {
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir / "a.txt", "a"));
    ASSERT_TRUE(writeFile(dir / "b.txt", "b"));
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0777), 0);

    File folder(nullptr, dir.path().c_str());
    int count = -1;
    // The result has two levels: an array from new[] and a File object for each entry. Each child
    // is deleted in the loop, and the array afterwards.
    File **children = folder.getChildFiles(&count);
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(count, 3);
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) {
        names.push_back(take(children[i]->getFileName()));
        // Each child names the entry inside the folder.
        EXPECT_TRUE(children[i]->exists()) << fullName(*children[i]);
        delete children[i];
    }
    delete[] children;
    // The order of the entries is left to the system, so the names are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "sub"}));

    File notAFolder(nullptr, (dir / "a.txt").c_str());
    count = -1;
    EXPECT_EQ(notAFolder.getChildFiles(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(notAFolder.getChildFile("x"), nullptr);

    File missing(nullptr, (dir / "missing").c_str());
    count = -1;
    EXPECT_EQ(missing.getChildFiles(&count), nullptr);
    EXPECT_EQ(count, 0);

    File emptyFolder(nullptr, (dir / "sub").c_str());
    count = -1;
    // An empty folder gives null and a count of 0, the same answer as for a plain file or a
    // missing path. Callers must therefore not take null as proof that the folder does not exist.
    EXPECT_EQ(emptyFolder.getChildFiles(&count), nullptr);
    EXPECT_EQ(count, 0);

    File *child = folder.getChildFile("b.txt");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(take(child->readFileContents()), "b");
    delete child;
}

TEST(File, CopyInChunksAndReportFailure) {
    ScratchDir dir;
    std::string contents;
    for (int i = 0; i < 12345; i++) {
        // The cast keeps the low byte, and since 7 is odd the data runs through all 256 values,
        // zero included.
        contents.push_back((char)(i * 7));
    }
    ASSERT_TRUE(writeFile(dir / "src", contents));
    File source(nullptr, (dir / "src").c_str());
    File destination(nullptr, (dir / "dst").c_str());
    // 12345 bytes in chunks of 5000 make two full chunks and a last one of 2345, so a short final
    // read is covered.
    EXPECT_TRUE(source.copy(&destination, 5000));
    EXPECT_EQ(readFile(dir / "dst"), contents);

    File missing(nullptr, (dir / "missing").c_str());
    File other(nullptr, (dir / "other").c_str());
    EXPECT_FALSE(missing.copy(&other));
    // A source that cannot be read must be noticed before the destination is created, or an empty
    // file would be left behind.
    EXPECT_FALSE(pathExists(dir / "other"));
    File intoNowhere(nullptr, (dir / "none/dst").c_str());
    EXPECT_FALSE(source.copy(&intoNowhere));
}

TEST(File, AtomicWriteReplacesWholeAndKeepsNoTemporaryFiles) {
    ScratchDir dir;
    File file(nullptr, (dir / "value").c_str());
    const char *first = "first";
    ASSERT_TRUE(file.writeToFileAtomically(reinterpret_cast<const unsigned char *>(first), 5));
    // The mode is set to 0640 so that the check below can tell permissions that were carried over
    // from ones chosen afresh.
    ASSERT_EQ(chmod((dir / "value").c_str(), 0640), 0);
    const char *second = "2nd";
    ASSERT_TRUE(file.writeToFileAtomically(reinterpret_cast<const unsigned char *>(second), 3));
    EXPECT_EQ(readFile(dir / "value"), "2nd");
    struct stat status;
    ASSERT_EQ(stat((dir / "value").c_str(), &status), 0);
    // A replaced file keeps the permissions it had.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // The folder may hold nothing but the target afterwards. Any helper file used for the
    // replacement must have been renamed or removed.
    EXPECT_EQ(testfiles::listFolder(dir.path()), std::vector<std::string>{"value"});

    File orphan(nullptr, (dir / "none/value").c_str());
    EXPECT_FALSE(orphan.writeToFileAtomically(reinterpret_cast<const unsigned char *>(first), 5));
    EXPECT_FALSE(pathExists(dir / "none"));
}

TEST(File, OwnerOnlyAtomicWriteIsMode0600WhateverTheUmask) {
    ScratchDir dir;
    // With the mask cleared, the resulting mode comes from the code alone and not from the
    // settings of whoever runs the test.
    mode_t oldMask = umask(0);
    ASSERT_TRUE(writeFile(dir / "secret", "old"));
    // The existing file is readable by others. In owner-only mode its permissions are not kept,
    // unlike in a plain atomic replacement, but narrowed to 0600.
    ASSERT_EQ(chmod((dir / "secret").c_str(), 0644), 0);
    File secret(nullptr, (dir / "secret").c_str());
    File fresh(nullptr, (dir / "fresh").c_str());
    const char *value = "code";
    // The results are stored and asserted only after the umask is restored, because a failing
    // ASSERT leaves the test at once.
    bool replaced =
        secret.writeToFileAtomically(reinterpret_cast<const unsigned char *>(value), 4, true);
    bool created =
        fresh.writeToFileAtomically(reinterpret_cast<const unsigned char *>(value), 4, true);
    umask(oldMask);
    ASSERT_TRUE(replaced);
    ASSERT_TRUE(created);
    for (const char *name : {"secret", "fresh"}) {
        struct stat status;
        ASSERT_EQ(stat((dir / name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(readFile(dir / name), "code");
    }
}

TEST(File, MakeAndRemoveDirectories) {
    ScratchDir dir;
    File sub(nullptr, (dir / "sub").c_str());
    EXPECT_TRUE(sub.makeDirectory());
    EXPECT_TRUE(sub.isDirectory());
    EXPECT_TRUE(sub.makeDirectory());  // already there
    // The two ways to make a folder differ: the File method accepts a folder that already exists,
    // while the static function reports failure because it created nothing.
    EXPECT_FALSE(Directory::makeDirectory(&sub));
    EXPECT_TRUE(Directory::removeDirectory(&sub));
    EXPECT_FALSE(sub.exists());
    // Removing a folder that is already gone counts as a failure.
    EXPECT_FALSE(Directory::removeDirectory(&sub));

    ASSERT_TRUE(writeFile(dir / "plain", "x"));
    File plain(nullptr, (dir / "plain").c_str());
    // A plain file of the same name is not accepted as "already there", and it must still exist
    // for the removal that follows.
    EXPECT_FALSE(plain.makeDirectory());
    EXPECT_TRUE(plain.remove());
    EXPECT_FALSE(plain.exists());
}
