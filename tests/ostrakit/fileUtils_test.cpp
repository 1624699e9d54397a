/*
 * Checks the free file helpers against real files, folders and a pipe made in a scratch folder,
 * and joinPath on plain strings. Setup goes through the testfiles helpers or direct system calls,
 * so a fault in the code under test can't hide in the setup. Bad input is expected to come back as
 * false or an empty list.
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
    // The explicit length of 6 keeps the zero byte and what follows it; a plain C string would
    // stop after "a".
    std::string bytes("a\0b\r\nc", 6);
    ASSERT_TRUE(writeFile(dir / "data", bytes));
    ASSERT_TRUE(writeFile(dir / "empty", ""));

    std::string content = "old";
    ASSERT_TRUE(readWholeFile(dir / "data", &content));
    EXPECT_EQ(content, bytes);
    ASSERT_TRUE(readWholeFile(dir / "empty", &content));
    EXPECT_EQ(content, "");

    // A failed read must leave the caller's string alone, so "kept" has to survive both refusals.
    content = "kept";
    EXPECT_FALSE(readWholeFile(dir / "missing", &content));
    EXPECT_FALSE(readWholeFile(dir.path(), &content));
    EXPECT_EQ(content, "kept");
}

TEST(FileUtils, TellsFilesFromFoldersAndPipes) {
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir / "file", "x"));
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

    EXPECT_TRUE(fileExists(dir / "file"));
    EXPECT_FALSE(fileExists(dir.path()));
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
    // The system's order is unspecified, so sort before comparing. By byte value "A" precedes
    // "a10", and "a10" precedes "a2".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a10", "a2", "b", "sub"}));
    EXPECT_TRUE(listFolder(dir / "sub").empty());
    EXPECT_TRUE(listFolder(dir / "b").empty());
    EXPECT_TRUE(listFolder(dir / "missing").empty());
}

TEST(FileUtils, JoinsWithOneSlash) {
    EXPECT_EQ(joinPath("a", "b"), "a/b");
    EXPECT_EQ(joinPath("a/", "b"), "a/b");
    EXPECT_EQ(joinPath("/", "b"), "/b");
    // No slash here, or a relative name would turn into one under the root.
    EXPECT_EQ(joinPath("", "b"), "b");
}
