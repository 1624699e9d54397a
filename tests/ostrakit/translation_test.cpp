/*
 * Drives TranslationManager, whose table, language name and folder name are shared by the whole
 * process, with text handed over directly and with language files in a scratch folder. Three
 * static strings are filled before main and judged later by a plain test. The other tests use a
 * fixture that puts the folder and language back afterwards, so one test's table does not reach
 * the next. Because looking up an unknown key adds an entry, the tests that count entries read the
 * count before they ask for absent keys.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ostrakit/util/TranslationManager.h"
#include "testFiles.h"

using testfiles::ScratchDir;
using testfiles::take;
using testfiles::writeFile;

namespace {

// Translated while this file's static objects are built, before main.
const std::string gTranslatedAtStaticInit = TranslationManager::translate("staticKey");
// Statics of one file are built in the order they are written, so the translate call above runs
// before these two. Both getters hand out new[] strings, which take copies and deletes.
const std::string gLanguageAtStaticInit = take(TranslationManager::getLanguage());
const std::string gFolderAtStaticInit = take(TranslationManager::getDirectoryName());

// Gives each test an empty language folder. The manager is not pointed at it until a test calls
// setDirectoryName, so tests that only use load do not depend on files there.
class Translations : public ::testing::Test {
  protected:
    void SetUp() override {
        mFolder = mScratch / "languages";
        ASSERT_EQ(mkdir(mFolder.c_str(), 0777), 0);
    }
    // Runs before the members are destroyed, so the manager has stopped using the scratch folder
    // by the time mScratch deletes it. The values are the same two that the static initialisers
    // expect as defaults.
    void TearDown() override {
        TranslationManager::setDirectoryName("languages");
        TranslationManager::setLanguage("English");
    }

    // Replaces the whole table, including entries that earlier lookups added. The text goes over
    // as a C string, so a zero byte would end it.
    void load(const std::string &inData) { TranslationManager::setLanguageData(inData.c_str()); }
    std::string tr(const char *inKey) { return TranslationManager::translate(inKey); }

    ScratchDir mScratch;
    std::string mFolder;
};

}  // namespace

TEST(TranslationStatics, UsableFromStaticInitialisers) {
    EXPECT_EQ(gTranslatedAtStaticInit, "staticKey");
    EXPECT_EQ(gLanguageAtStaticInit, "English");
    EXPECT_EQ(gFolderAtStaticInit, "languages");
}

TEST_F(Translations, EntriesWithOneAndSeveralLines) {
    // The third entry has no space before its quote: the quote itself ends the key. The second
    // shows that a line break inside the quotes belongs to the text.
    load(
        "greeting \"Hello there\"\n"
        "farewell\n  \"Good\nbye\"\n"
        "tight\"No space before the quote\"\n");
    EXPECT_EQ(TranslationManager::getNumTranslations(), 3);
    EXPECT_EQ(tr("greeting"), "Hello there");
    EXPECT_EQ(tr("farewell"), "Good\nbye");
    EXPECT_EQ(tr("tight"), "No space before the quote");
}

TEST_F(Translations, MissingKeysShowThemselvesAndAreAddedOnce) {
    load("known \"yes\"");
    EXPECT_EQ(tr("Unknown"), "Unknown");
    const char *first = TranslationManager::translate("Unknown");
    EXPECT_EQ(TranslationManager::getNumTranslations(), 2);
    // Compares the two addresses, not the texts: the second lookup must return the entry that the
    // first one added instead of storing another.
    EXPECT_EQ(TranslationManager::translate("Unknown"), first);
    EXPECT_EQ(TranslationManager::getNumTranslations(), 2);
    // Keys are case-sensitive.
    EXPECT_EQ(tr("KNOWN"), "KNOWN");
}

TEST_F(Translations, FirstOfTwoEqualKeysWins) {
    load("k \"first\" k \"second\"");
    EXPECT_EQ(tr("k"), "first");
}

TEST_F(Translations, MalformedInputEndsTheParseKeepingWhatCameBefore) {
    struct Case {
        const char *name;
        std::string data;
        std::vector<std::pair<std::string, std::string>> present;
        std::vector<std::string> absent;
    };
    // In the first case the empty text of b ends the parse, so c is lost although it is well
    // formed, and the count is 1. Text still open at the end of the input is kept, unless it has
    // no characters at all.
    const Case cases[] = {
        {"empty text stops", "a \"1\" b \"\" c \"3\"", {{"a", "1"}}, {"b", "c"}},
        {"no closing quote keeps the last text",
         "a \"1\" b \"open to the end",
         {{"a", "1"}, {"b", "open to the end"}},
         {}},
        {"key without quote", "a \"1\" dangling", {{"a", "1"}}, {"dangling"}},
        {"quote at the very end", "a \"1\" b \"", {{"a", "1"}}, {"b"}},
        {"only whitespace", " \n\t\r\n ", {}, {"a"}},
        {"empty", "", {}, {"a"}},
        {"truncated after key", "a", {}, {"a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.data);
        // Must come before the lookups of absent keys, since each of those adds an entry and would
        // raise the count.
        EXPECT_EQ(TranslationManager::getNumTranslations(), (int)c.present.size());
        for (const auto &entry : c.present) {
            EXPECT_EQ(tr(entry.first.c_str()), entry.second);
        }
        for (const std::string &key : c.absent) {
            // Absent keys translate to themselves.
            EXPECT_EQ(tr(key.c_str()), key);
        }
    }
}

TEST_F(Translations, OverlongTextsAndKeysAreCutAndTheNextEntryStillRead) {
    std::string longText(1200, 'x');
    // The marks sit on both sides of the limit: indices 0 to 998 make 999 kept characters, so the
    // stored text must end in E.
    longText[998] = 'E';  // last kept character
    longText[999] = 'F';  // first dropped one
    load("long \"" + longText + "\" after \"still here\"");
    std::string stored = tr("long");
    EXPECT_EQ(stored.size(), 999u);
    EXPECT_EQ(stored, longText.substr(0, 999));
    EXPECT_EQ(tr("after"), "still here");

    std::string longKey(150, 'k');
    load(longKey + " \"text\" next \"value\"");
    // The key is cut to 99 of its 150 letters. The other 51 must be skipped; read as a key of
    // their own, they would take the text away from the cut key.
    EXPECT_EQ(tr(longKey.substr(0, 99).c_str()), "text");
    EXPECT_EQ(tr("next"), "value");
}

TEST_F(Translations, NamesThatLeaveTheLanguageFolderFallBackToEnglish) {
    // A file beside the folder (and one deeper) that a crafted name would reach.
    ASSERT_TRUE(writeFile(mScratch / "outside.txt", "title \"escaped\""));
    ASSERT_TRUE(writeFile(mFolder + "/English.txt", "title \"Bricklore\""));
    ASSERT_TRUE(writeFile(mFolder + "/Deutsch.txt", "title \"Ziegelkunde\""));
    TranslationManager::setDirectoryName(mFolder.c_str());
    for (const char *name :
         {"../outside", "..\\outside", "sub/Deutsch", "..", "a..b", "/etc/passwd", "\\Deutsch"}) {
        SCOPED_TRACE(name);
        // Starts every round from Deutsch, so that English afterwards can only come from the
        // fallback and not from the round before.
        TranslationManager::setLanguage("Deutsch");
        testing::internal::CaptureStdout();
        TranslationManager::setLanguage(name);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(take(TranslationManager::getLanguage()), "English");
        EXPECT_EQ(tr("title"), "Bricklore");
        EXPECT_NE(out.find("holds a path part, using English instead"), std::string::npos) << out;
    }
    // Dots inside a plain name are fine.
    ASSERT_TRUE(writeFile(mFolder + "/Pt.BR.txt", "title \"Tijolo\""));
    TranslationManager::setLanguage("Pt.BR");
    EXPECT_EQ(tr("title"), "Tijolo");
}

TEST_F(Translations, LoadsFilesFromTheFolderAndListsLanguages) {
    ASSERT_TRUE(
        writeFile(mFolder + "/English.txt", "title \"Bricklore\"\r\nbody \"two\r\nlines\"\r\n"));
    ASSERT_TRUE(writeFile(mFolder + "/Deutsch.txt", "title \"Ziegelkunde\""));
    ASSERT_TRUE(writeFile(mFolder + "/notes.md", "not a language"));
    // Changing the folder reloads the current language, which is still English, so the title can
    // be read without a call to setLanguage.
    TranslationManager::setDirectoryName(mFolder.c_str());
    EXPECT_EQ(take(TranslationManager::getDirectoryName()), mFolder);
    EXPECT_EQ(tr("title"), "Bricklore");
    // Text-mode reading folds CR LF inside texts into LF.
    EXPECT_EQ(tr("body"), "two\nlines");
    TranslationManager::setLanguage("Deutsch");
    EXPECT_EQ(take(TranslationManager::getLanguage()), "Deutsch");
    EXPECT_EQ(tr("title"), "Ziegelkunde");

    // Starts at -1 so that a count of 0 in the later calls shows that the call really wrote it.
    int count = -1;
    char **languages = TranslationManager::getAvailableLanguages(&count);
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) {
        // The caller owns both levels: take deletes each name, then the array itself is deleted.
        names.push_back(take(languages[i]));
    }
    delete[] languages;
    // A folder's entries come in no fixed order, so the names are sorted before comparing. The
    // file notes.md must not appear among them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Deutsch", "English"}));

    // A language without a file, or a missing folder, gives an empty table.
    TranslationManager::setLanguage("Klingon");
    EXPECT_EQ(TranslationManager::getNumTranslations(), 0);
    EXPECT_EQ(tr("title"), "title");
    TranslationManager::setDirectoryName((mScratch / "nowhere").c_str());
    EXPECT_EQ(TranslationManager::getNumTranslations(), 0);
    count = -1;
    languages = TranslationManager::getAvailableLanguages(&count);
    EXPECT_EQ(count, 0);
    delete[] languages;

    // A file, not a folder, lists nothing either.
    TranslationManager::setDirectoryName((mFolder + "/English.txt").c_str());
    count = -1;
    languages = TranslationManager::getAvailableLanguages(&count);
    EXPECT_EQ(count, 0);
    delete[] languages;
}

TEST_F(Translations, ALanguageFileThatIsAFolderGivesAnEmptyTable) {
    // A folder can carry the name of a language file. On Linux fopen can open a folder for reading
    // and only the reads fail, so a successful open does not mean there is text.
    ASSERT_EQ(mkdir((mFolder + "/English.txt").c_str(), 0777), 0);
    TranslationManager::setDirectoryName(mFolder.c_str());
    EXPECT_EQ(TranslationManager::getNumTranslations(), 0);
    EXPECT_EQ(tr("x"), "x");
}

// Arbitrary bytes, heavy in quotes, whitespace and runs past the limits,
// never overrun the parser (checked under the sanitizers), and no entry is
// made without a quote to open its text.
TEST_F(Translations, RandomInputNeverOverrunsTheParser) {
    // The quote is listed twice to double its share. The two bytes above 0x7f are negative where
    // char is signed.
    const char alphabet[] = {'"', '"', ' ', '\n', '\r', '\t', 'k', 'x', '\x80', '\xff', '%'};
    // A fixed seed gives the same 300 inputs on every run, so a failure can be repeated.
    unsigned int state = 20261221;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after short periods, so they are shifted
        // out. The unsigned arithmetic wraps, which is well defined.
        return state >> 8;
    };
    for (int round = 0; round < 300; round++) {
        std::string data;
        // Counts steps, not bytes: one step may append a run of up to 1499 characters.
        int length = (int)(next() % 3000);
        for (int i = 0; i < length; i++) {
            if (next() % 50 == 0) {
                // Long runs to cross the key and text limits.
                data.append(next() % 1500, (next() % 2) ? 'k' : ' ');
            } else {
                data.push_back(alphabet[next() % sizeof(alphabet)]);
            }
        }
        load(data);
        int count = TranslationManager::getNumTranslations();
        // Each entry needs at least a quote and one text character.
        ASSERT_LE(count, (int)data.size() / 2 + 1);
        int quotes = (int)std::count(data.begin(), data.end(), '"');
        ASSERT_LE(count, quotes);
    }
}
