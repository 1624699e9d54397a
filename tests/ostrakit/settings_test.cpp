/*
 * Checks how SettingsManager reads, converts and writes settings, each kept in a small file of its
 * own. The fixture gives every test a fresh folder and points SettingsManager at it; since that
 * folder name is process-wide, it is set back afterwards. Reading tests plant raw file contents
 * with put and query them through the typed getters, while writing tests call setSetting and
 * inspect the file directly, so neither side is checked only against the other. Permissions and a
 * writer killed halfway are covered as well.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ostrakit/system/Thread.h"
#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/stringUtils.h"
#include "testFiles.h"

using testfiles::pathExists;
using testfiles::readFile;
using testfiles::ScratchDir;
using testfiles::take;
using testfiles::writeFile;

namespace {

// Read while this file's static objects are built, before main: the
// settings statics must already be usable from other initialisers.
const std::string gDirectoryAtStaticInit = take(SettingsManager::getDirectoryName());
// No file exists for this name, so the default of 31 must come back even this early.
const int gIntAtStaticInit = SettingsManager::getIntSetting("noSuchSettingAtAll", 31);

class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        mFolder = mScratch / "settings";
        // The folder has to be made here because writing a setting never creates it.
        ASSERT_EQ(mkdir(mFolder.c_str(), 0777), 0);
        SettingsManager::setDirectoryName(mFolder.c_str());
    }
    // The name would otherwise carry over into later tests and point to a scratch folder that is
    // no longer in use.
    void TearDown() override { SettingsManager::setDirectoryName("settings"); }

    // Builds the path independently of SettingsManager, so the tests also pin down the
    // folder/name.ini layout.
    std::string file(const std::string &inName) { return mFolder + "/" + inName + ".ini"; }
    // Writes around SettingsManager, so contents it would never produce can be tested. A failed
    // assertion here leaves only this helper, and the calling test runs on.
    void put(const std::string &inName, const std::string &inContents) {
        ASSERT_TRUE(writeFile(file(inName), inContents));
    }

    // The list is used without a null check: an absent setting must give an empty list, not null.
    // The caller owns the list and deletes it, after each string has been passed to take.
    std::vector<std::string> words(const char *inName) {
        SimpleVector<char *> *list = SettingsManager::getSetting(inName);
        std::vector<std::string> out;
        for (int i = 0; i < list->size(); i++) {
            out.push_back(take(*list->getElement(i)));
        }
        delete list;
        return out;
    }

    ScratchDir mScratch;
    std::string mFolder;
};

}  // namespace

TEST(SettingsStatics, UsableFromStaticInitialisers) {
    EXPECT_EQ(gDirectoryAtStaticInit, "settings");
    EXPECT_EQ(gIntAtStaticInit, 31);
}

TEST_F(Settings, FileNamesAndFolder) {
    EXPECT_EQ(take(SettingsManager::getDirectoryName()), mFolder);
    EXPECT_EQ(take(SettingsManager::getSettingsFileName("email")), mFolder + "/email.ini");
    // The second argument replaces the usual "ini" extension.
    EXPECT_EQ(take(SettingsManager::getSettingsFileName("email", "bak")), mFolder + "/email.bak");
    put("opened", "x");
    // The caller gets an open stream and has to close it. A missing file gives null in read mode.
    FILE *opened = SettingsManager::getSettingsFile("opened", "r");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(fgetc(opened), 'x');
    fclose(opened);
    EXPECT_EQ(SettingsManager::getSettingsFile("missing", "r"), nullptr);
}

TEST_F(Settings, MissingFileIsAbsent) {
    EXPECT_EQ(SettingsManager::getStringSetting("missing"), nullptr);
    EXPECT_EQ(SettingsManager::getIntSetting("missing", 7), 7);
    EXPECT_EQ(SettingsManager::getFloatSetting("missing", 2.5f), 2.5f);
    // Starts as true so that the check fails if the call leaves the flag alone.
    bool found = true;
    SettingsManager::getIntSetting("missing", &found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(words("missing").empty());
}

TEST_F(Settings, WordsAreSplitAtAnyWhitespace) {
    put("two", "a\nb");
    EXPECT_EQ(words("two"), (std::vector<std::string>{"a", "b"}));
    // The string getter returns just the first word, "a", even though the file holds two.
    EXPECT_EQ(take(SettingsManager::getStringSetting("two")), "a");
    put("mixed", "  one\t two\r\n\nthree  ");
    EXPECT_EQ(words("mixed"), (std::vector<std::string>{"one", "two", "three"}));
    // A file with nothing but whitespace reads like a missing one: no words and a null string.
    put("blank", " \t\r\n \n");
    EXPECT_TRUE(words("blank").empty());
    EXPECT_EQ(SettingsManager::getStringSetting("blank"), nullptr);
    put("empty", "");
    EXPECT_EQ(SettingsManager::getStringSetting("empty"), nullptr);
}

// A number is taken from the start of the first word and trailing text is ignored, so "12abc"
// gives 12 and "3 4" gives 3. Text without digits, or a value outside the int range, counts as not
// found and is never clamped or wrapped: 2147483647 is accepted and 2147483648 is refused.
TEST_F(Settings, IntegersAreCheckedConversions) {
    struct Case {
        const char *contents;
        bool found;
        int value;
    };
    const Case cases[] = {
        {"12abc", true, 12},
        {"abc", false, 0},
        {"  42\n", true, 42},
        {"-7", true, -7},
        {"+5", true, 5},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {" \n\t ", false, 0},
        {"3 4", true, 3},
        {"-", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("contents '") + c.contents + "'");
        put("number", c.contents);
        // Starts as the opposite of the expected answer, so the getter has to write the flag in
        // both cases.
        bool found = !c.found;
        int value = SettingsManager::getIntSetting("number", &found);
        EXPECT_EQ(found, c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
        // The form with a default must agree with the flag. No case contains -99, so getting it
        // back can only mean the default was used.
        EXPECT_EQ(SettingsManager::getIntSetting("number", -99), c.found ? c.value : -99);
    }
}

// "nan" and "inf" are refused although C's own parsers accept them, and 1e100 is refused because a
// float ends near 3.4e38. The accepted values are exact in binary, so they can be compared with
// plain equality.
TEST_F(Settings, FloatsRefuseTextAndNonFiniteValues) {
    struct Case {
        const char *contents;
        bool found;
        float value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5f}, {"2.25x", true, 2.25f}, {"-0.5", true, -0.5f}, {"abc", false, 0},
        {"nan", false, 0},   {"inf", false, 0},      {"1e100", false, 0},   {"", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("contents '") + c.contents + "'");
        put("speed", c.contents);
        bool found = !c.found;
        float value = SettingsManager::getFloatSetting("speed", &found);
        EXPECT_EQ(found, c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(Settings, JunkAndHugeFilesReadWithoutTrouble) {
    // One word of 3 MiB, to show that no fixed buffer limits the length of a value.
    std::string huge(3 * 1024 * 1024, 'z');
    put("huge", huge);
    EXPECT_EQ(take(SettingsManager::getStringSetting("huge")), huge);
    bool found = true;
    SettingsManager::getIntSetting("huge", &found);
    EXPECT_FALSE(found);

    std::string manyWords;
    for (int i = 0; i < 50000; i++) {
        manyWords += std::to_string(i) + " ";
    }
    put("many", manyWords);
    std::vector<std::string> list = words("many");
    ASSERT_EQ(list.size(), 50000u);
    EXPECT_EQ(list.back(), "49999");

    std::string junk;
    for (int i = 0; i < 4096; i++) {
        // Because 131 is odd, the formula runs through all 256 byte values before repeating, so
        // the file contains zero bytes, whitespace and bytes above 127.
        junk.push_back((char)((i * 131 + 7) % 256));
    }
    // A letter in front makes sure the first word can never parse as a number, so the default of 3
    // is the only right answer.
    junk[0] = 'q';
    put("junk", junk);
    EXPECT_EQ(SettingsManager::getIntSetting("junk", 3), 3);
    EXPECT_FALSE(words("junk").empty());

    // A folder where the file should be reads as absent.
    ASSERT_EQ(mkdir(file("folder").c_str(), 0777), 0);
    EXPECT_EQ(SettingsManager::getStringSetting("folder"), nullptr);
    EXPECT_EQ(SettingsManager::getIntSetting("folder", 8), 8);
}

TEST_F(Settings, WritingFormatsValuesExactly) {
    EXPECT_TRUE(SettingsManager::setSetting("five", 5));
    EXPECT_EQ(readFile(file("five")), "5");
    EXPECT_TRUE(SettingsManager::setSetting("negative", -12));
    EXPECT_EQ(readFile(file("negative")), "-12");
    EXPECT_TRUE(SettingsManager::setSetting("ratio", 0.25f));
    // Floats are written with six decimals. 0.25 is exact in binary, so it survives the round trip
    // below unchanged.
    EXPECT_EQ(readFile(file("ratio")), "0.250000");
    EXPECT_TRUE(SettingsManager::setSetting("name", "someone@example.org"));
    EXPECT_EQ(readFile(file("name")), "someone@example.org");

    SimpleVector<char *> values;
    // The casts are there because the list holds char pointers. These are string literals, so they
    // must not be changed or freed.
    values.push_back((char *)"w");
    values.push_back((char *)"a");
    values.push_back((char *)"s");
    EXPECT_TRUE(SettingsManager::setSetting("keys", &values));
    // List entries are joined by newlines, with none after the last.
    EXPECT_EQ(readFile(file("keys")), "w\na\ns");
    EXPECT_EQ(words("keys"), (std::vector<std::string>{"w", "a", "s"}));

    // A value holding whitespace reads back as several words.
    EXPECT_TRUE(SettingsManager::setSetting("spaced", "two words"));
    EXPECT_EQ(take(SettingsManager::getStringSetting("spaced")), "two");

    // Round trips through the typed readers.
    EXPECT_EQ(SettingsManager::getIntSetting("negative", 0), -12);
    EXPECT_EQ(SettingsManager::getFloatSetting("ratio", 0.0f), 0.25f);
    // Replacing leaves no temporary files behind.
    EXPECT_TRUE(SettingsManager::setSetting("five", 6));
    EXPECT_EQ(readFile(file("five")), "6");
    for (const std::string &name : testfiles::listFolder(mFolder)) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

TEST_F(Settings, WritingNeverCreatesTheFolder) {
    // Replaces the folder chosen in SetUp with one that does not exist. Both kinds of write must
    // report failure and leave it that way.
    std::string missing = mScratch / "notThere";
    SettingsManager::setDirectoryName(missing.c_str());
    EXPECT_FALSE(SettingsManager::setSetting("musicOff", 1));
    EXPECT_FALSE(SettingsManager::setPrivateSetting("downloadCode", "secret"));
    EXPECT_FALSE(pathExists(missing));
    EXPECT_EQ(SettingsManager::getIntSetting("musicOff", 0), 0);
}

TEST_F(Settings, PrivateSettingsAreOwnerOnly) {
    put("downloadCode", "stale");
    // The old file is readable by others, so replacing it must tighten the mode and not inherit
    // 0644.
    ASSERT_EQ(chmod(file("downloadCode").c_str(), 0644), 0);
    mode_t oldMask = umask(0);
    bool replaced = SettingsManager::setPrivateSetting("downloadCode", "ABCD1234");
    bool created = SettingsManager::setPrivateSetting("otherSecret", "xyz");
    // The mask is restored before the assertions, since a failing one would leave the test with
    // the mask still at 0.
    umask(oldMask);
    ASSERT_TRUE(replaced);
    ASSERT_TRUE(created);
    for (const char *name : {"downloadCode", "otherSecret"}) {
        struct stat status;
        ASSERT_EQ(stat(file(name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
    }
    EXPECT_EQ(take(SettingsManager::getStringSetting("downloadCode")), "ABCD1234");
    // An ordinary write of a new setting is not made private.
    umask(0);
    SettingsManager::setSetting("public", 1);
    umask(oldMask);
    struct stat status;
    ASSERT_EQ(stat(file("public").c_str(), &status), 0);
    // With an empty umask an ordinary new file gets the full 0666, which shows that the 0600 above
    // belongs to private settings only.
    EXPECT_EQ(status.st_mode & 0777, 0666u);
}

// A writer killed at an arbitrary moment must leave the old or the new value
// whole, never an empty or partial file.
TEST_F(Settings, AKilledWriterLeavesAWholeValue) {
    // The two values differ in both letter and length, so a mixed, cut or empty file equals
    // neither of them.
    const std::string a(200000, 'a');
    const std::string b(100000, 'b');
    ASSERT_TRUE(SettingsManager::setSetting("big", a.c_str()));
    // The wait grows from 5 to 54 in steps of 7, so the kill lands at a different point of the
    // write in each round.
    for (int round = 0; round < 8; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot return into gtest and run the
            // remaining tests a second time.
            for (;;) {
                SettingsManager::setSetting("big", b.c_str());
                SettingsManager::setSetting("big", a.c_str());
            }
        }
        Thread::staticSleep(5 + round * 7);
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a write.
        kill(child, SIGKILL);
        int status;
        // Waits until the child is really gone, so that nothing is still writing when the file is
        // read.
        waitpid(child, &status, 0);
        std::string contents = readFile(file("big"));
        ASSERT_TRUE(contents == a || contents == b)
            << "round " << round << ": " << contents.size() << " bytes";
    }
}
