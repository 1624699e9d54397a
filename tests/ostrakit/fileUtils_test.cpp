/*
 * Checks the file helpers on real files made inside a ScratchDir: whole-file reading, telling
 * files from folders and pipes, listing, joining paths and opening files for their owner alone.
 * Fixtures are written and read back by the separate testfiles helpers, so the functions under
 * test are not used to judge themselves. File modes are read from the system with stat, and the
 * umask is cleared for the permission checks so that it cannot hide a mode that is too wide.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ostrakit/io/file/fileUtils.h"
#include "testFiles.h"

using testfiles::ScratchDir;
using testfiles::writeFile;

TEST(FileUtils, ReadsEveryByteAndRefusesWhatIsNoFile) {
    ScratchDir dir;
    // The length is given because the text contains a zero byte, at which a plain literal would be
    // cut.
    std::string bytes("a\0b\r\nc", 6);
    ASSERT_TRUE(writeFile(dir / "data", bytes));
    ASSERT_TRUE(writeFile(dir / "empty", ""));

    // Old text is put in first to show that a successful read replaces the string and does not
    // append to it.
    std::string content = "old";
    ASSERT_TRUE(readWholeFile(dir / "data", &content));
    EXPECT_EQ(content, bytes);
    ASSERT_TRUE(readWholeFile(dir / "empty", &content));
    EXPECT_EQ(content, "");

    content = "kept";
    EXPECT_FALSE(readWholeFile(dir / "missing", &content));
    // A failed read, of a missing file or of a folder, must leave the caller's string as it was.
    EXPECT_FALSE(readWholeFile(dir.path(), &content));
    EXPECT_EQ(content, "kept");
}

TEST(FileUtils, TellsFilesFromFoldersAndPipes) {
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir / "file", "x"));
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

    EXPECT_TRUE(fileExists(dir / "file"));
    EXPECT_FALSE(fileExists(dir.path()));
    // A pipe has a name in the folder but does not count as a file. Opening one to read would
    // normally wait until a writer appears.
    EXPECT_FALSE(fileExists(dir / "pipe"));
    EXPECT_FALSE(fileExists(dir / "missing"));

    EXPECT_TRUE(isFolder(dir.path()));
    EXPECT_FALSE(isFolder(dir / "file"));
    EXPECT_FALSE(isFolder(dir / "missing"));
}

TEST(FileUtils, ListsFolderNamesInSystemOrder) {
    ScratchDir dir;
    for (const char *name : {"b", "a10", "A", "a2"}) {
        ASSERT_TRUE(writeFile(dir / name, ""));
    }
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    // The system's order, as File and the element loaders see it.
    EXPECT_EQ(listFolder(dir.path()), testfiles::listFolder(dir.path()));
    std::vector<std::string> names = listFolder(dir.path());
    // The listing order depends on the file system, so the names are sorted before being compared.
    // The exact match also shows that the entries . and .. are left out.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a10", "a2", "b", "sub"}));
    EXPECT_TRUE(listFolder(dir / "sub").empty());
    // A plain file and a missing path give the same empty list as an empty folder, so callers
    // cannot tell these apart by the result.
    EXPECT_TRUE(listFolder(dir / "b").empty());
    EXPECT_TRUE(listFolder(dir / "missing").empty());
}

TEST(FileUtils, JoinsWithOneSlash) {
    EXPECT_EQ(joinPath("a", "b"), "a/b");
    EXPECT_EQ(joinPath("a/", "b"), "a/b");
    EXPECT_EQ(joinPath("/", "b"), "/b");
    // An empty folder adds no slash, otherwise a relative name would turn into one at the root.
    EXPECT_EQ(joinPath("", "b"), "b");
}

namespace {
// Returns the permission bits, or 0 when the path cannot be examined. The last check of the next
// test uses that 0 to show that no file was created.
mode_t modeOf(const std::string &inPath) {
    struct stat status;
    return stat(inPath.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}
}  // namespace

TEST(FileUtils, OpensFilesOnlyTheirOwnerMayRead) {
    struct Case {
        const char *mode;
        const char *before;  // nullptr: no file yet
        const char *after;   // the file once "new" is written
    };
    const Case cases[] = {
        {"a", nullptr, "new"}, {"ab", "old ", "old new"}, {"a", "old ", "old new"},
        {"w", "old ", "new"},  {"wb", nullptr, "new"},
    };
    // Even under a permissive umask, and over a file others could read.
    mode_t saved = umask(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.before != nullptr ? " over a 0644 file" : ""));
        ScratchDir dir;
        std::string path = dir / "requestLog.txt";
        if (c.before != nullptr) {
            ASSERT_TRUE(writeFile(path, c.before));
            ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        }
        FILE *file = openOwnerOnly(path, c.mode);
        ASSERT_NE(file, nullptr);
        // The mode is checked before anything is written, so an existing 0644 file must already be
        // narrowed by the time the handle is returned.
        EXPECT_EQ(modeOf(path), 0600u);
        fputs("new", file);
        fclose(file);
        EXPECT_EQ(testfiles::readFile(path), c.after);
        EXPECT_EQ(modeOf(path), 0600u);
    }
    // The umask belongs to the whole process, so the earlier value is put back for the code that
    // runs afterwards.
    umask(saved);
    ScratchDir dir;
    EXPECT_EQ(openOwnerOnly(dir / "f", "r"), nullptr);
    // Modes that read are refused, "a+" as well as "r", and the refusal must come before the file
    // is created.
    EXPECT_EQ(openOwnerOnly(dir / "f", "a+"), nullptr);
    EXPECT_EQ(openOwnerOnly(dir / "missing/f", "w"), nullptr);
    EXPECT_EQ(modeOf(dir / "f"), 0u);
}
