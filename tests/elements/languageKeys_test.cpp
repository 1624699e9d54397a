// Every language key the program asks for must exist in the shipped English
// file with exactly the placeholders its caller fills.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "elements/formatText.h"
#include "ostrakit/util/TranslationManager.h"

namespace {

// The paths below start at this root, so with an absolute path in the macro the tests don't depend
// on the directory they are started from.
const std::string sourceDir = BRICKLORE_SOURCE_DIR;

// Keys whose texts are filled, with their conversions in order.  Every other
// key must have none.
const std::map<std::string, std::string> placeholderKinds = {
    {"robDescription", "s"},
    {"responseWarning", "d"},
    {"wifeHolding", "sd"},
    {"sellAllTip", "d"},
    {"buyTip", "s"},
    {"backpackMultipleSellUndoTip", "ds"},
    {"backpackSellUndoTip", "s"},
    {"backpackUndoTip", "s"},
    {"buyButtonTip", "sd"},
    {"shortBuyButtonTip", "s"},
    {"auctionBuySucceed", "sd"},
    {"workReport", "d"},
    {"workReportPlural", "d"},
    {"youEarnReport", "d"},
    {"wifeEarnReport", "sd"},
    {"replayPickListBountyTip", "sddd"},
    {"replayPickListTip", "sddd"},
    {"robPickListTip", "dsd"},
    {"robSuccess", "sd"},
    {"robOneItemSuccess", "sd"},
    {"robStuffSuccess", "sd"},
    {"replayDescriptionBounty", "ssd"},
    {"replayDescription", "ssd"},
    {"moreButtonTools", "d"},
    {"moreButtonObjects", "d"},
    {"moreButtonTool", "d"},
    {"moreButtonObject", "d"},
    {"backpackSlotTip", "s"},
    {"vaultSlotTip", "s"},
    {"sellSlotTip", "sd"},
    {"sellHalfSlotTip", "dsd"},
    {"backpackHalfSlotTip", "dsd"},
    {"vaultHalfSlotTip", "dsd"},
    {"loginUnreachable", "s"},
    {"loginNotGameServer", "s"},
    {"waitingForServer", "sd"},
};

// Every key the game's pages, widgets and loaders use, including those
// whose callers are still being written.
const char *requiredKeys[] = {"serverShutdownMessage",
                              "permadeadMessage",
                              "selfTestDescription",
                              "robDescription",
                              "shutdownPendingWarning",
                              "responseWarning",
                              "nameYou",
                              "pauseMessage1",
                              "pauseMessage2",
                              "pauseMessage3",
                              "pauseMessage3b",
                              "loading",
                              "writeFailed",
                              "playbackTag",
                              "playbackToggleMessage",
                              "playbackEndMessage",
                              "err_webRequest",
                              "err_badServerResponse",
                              "email",
                              "downloadCode",
                              "atSignTip",
                              "paste",
                              "loginButton",
                              "loginMessage",
                              "loginFailed",
                              "reflectorFailed",
                              "outOfDateClient",
                              "quitMessage",
                              "badObjectSignature",
                              "badPropertiesSignature",
                              "badSpriteSignature",
                              "badReachSignature",
                              "badTransitionSignature",
                              "startTileDescription",
                              "wifeHolding",
                              "safeMoveTip",
                              "leave",
                              "step",
                              "faster",
                              "play",
                              "stop",
                              "restart",
                              "toggleVisibility",
                              "toggleVisibilityTip",
                              "returnMenu",
                              "startOver",
                              "doneStale",
                              "houseBeingRobbed",
                              "houseCheckInFailed",
                              "deathMessage",
                              "houseCheckedIn",
                              "houseStale",
                              "houseStaleOutOfTime",
                              "houseStaleDead",
                              "doneEdit",
                              "loadBackpack",
                              "loadBackpackTip",
                              "openAuctionList",
                              "openAuctionListTip",
                              "undo",
                              "undoTip",
                              "jumpToTapes",
                              "jumpToTapesTip",
                              "suicide",
                              "unconfirmedSuicideTip",
                              "suicideTip",
                              "suicideConfirmTip",
                              "diffHighlightsOff",
                              "diffHighlightsOn",
                              "editDescription",
                              "familyExitMessage",
                              "sellMode",
                              "sellModeTip",
                              "sellHalf",
                              "sellHalfTip",
                              "sellOne",
                              "sellOneTip",
                              "sellAll",
                              "buyMode",
                              "buyModeTip",
                              "moveHalf",
                              "moveHalfTip",
                              "moveOne",
                              "moveOneTip",
                              "loadBackpackSellModeDescription",
                              "loadBackpackDescription",
                              "backpackLabel",
                              "vaultLabel",
                              "sellAllTip",
                              "buyTip",
                              "backpackMultipleSellUndoTip",
                              "backpackSellUndoTip",
                              "backpackUndoTip",
                              "auctionUpdateButton",
                              "auctionUpdateButtonTip",
                              "buyButton",
                              "auctionListFetchFailed",
                              "auctionDescription",
                              "auctionTimeString",
                              "auctionPricesStale",
                              "returnHome",
                              "auctionBuyFailed",
                              "buyButtonTip",
                              "shortBuyButtonTip",
                              "auctionBuySucceed",
                              "galleryLabel",
                              "galleryArchiveLabel",
                              "okay",
                              "workReport",
                              "workReportPlural",
                              "youEarnReport",
                              "wifeEarnReport",
                              "pickerBack",
                              "pickerDescription",
                              "startRobHouse",
                              "listRobberyReplays",
                              "startProofReplay",
                              "nameSearch",
                              "filter",
                              "ignoreHouse",
                              "ignoreTip",
                              "clearIgnoreList",
                              "clearIgnoreListTip",
                              "listFetchFailed",
                              "emptyList",
                              "replayPickListBountyTip",
                              "replayPickListTip",
                              "robPickListTip",
                              "doneRobDead",
                              "musicOn",
                              "musicOff",
                              "safeMoveOn",
                              "safeMoveOff",
                              "houseBeingRobbedOrEdited",
                              "houseReclaimed",
                              "houseChilling",
                              "killedBy",
                              "robBackpack",
                              "robCops",
                              "leaveOutOfTime",
                              "backpackDropVault",
                              "backpackDropLeave",
                              "robSuccess",
                              "robOneItemSuccess",
                              "robStuffSuccess",
                              "startReplay",
                              "robberyLogNotFound",
                              "nameSelf",
                              "replayDescriptionBounty",
                              "replayDescription",
                              "gridViewTools",
                              "gridViewObjects",
                              "moreButtonTools",
                              "moreButtonObjects",
                              "moreButtonTool",
                              "moreButtonObject",
                              "backpackSlotTip",
                              "vaultSlotTip",
                              "sellSlotTip",
                              "sellHalfSlotTip",
                              "backpackHalfSlotTip",
                              "vaultHalfSlotTip",
                              "eyedropperTip",
                              "editBalance"};

// Binary mode keeps the bytes as they are on disk, which the Latin-1 check on the German file
// relies on. A file that can't be opened gives an empty string and no error, so callers have to
// notice missing content themselves.
std::string readFile(const std::string &inPath) {
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Entries of a language file by its grammar: a key word, anything up to a
// double quote, the text up to the next double quote.
std::vector<std::pair<std::string, std::string>> parseLanguageFile(const std::string &inText) {
    // A list of pairs rather than a map, because the tests compare the order of the keys and count
    // duplicates.
    std::vector<std::pair<std::string, std::string>> entries;
    size_t at = 0;
    while (true) {
        // The cast matters for Latin-1 text: where char is signed, a byte such as 0xFC is
        // negative, and isspace() is undefined for negative values other than EOF.
        while (at < inText.size() && isspace((unsigned char)inText[at])) {
            at++;
        }
        if (at >= inText.size()) {
            break;
        }
        size_t keyEnd = at;
        while (keyEnd < inText.size() && !isspace((unsigned char)inText[keyEnd])) {
            keyEnd++;
        }
        std::string key = inText.substr(at, keyEnd - at);
        // The search starts at the key, not at its end, because a key may touch its text. In b"two
        // lines" the word up to the first blank is b"two, and its quote is already the opening
        // one.
        size_t quote = inText.find('"', at);
        if (quote == std::string::npos) {
            break;
        }
        // Without a closing quote the text runs to the end of the input. Otherwise its length is
        // close - quote - 1, which leaves out both quotes: with quotes at 2 and 6, three
        // characters are taken.
        size_t close = inText.find('"', quote + 1);
        std::string text = inText.substr(
            quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1);
        // Cuts off the part of the text that was read along with a touching key, so b"two becomes
        // b. A key followed by white space has no quote in it and stays whole.
        size_t quoteInKey = key.find('"');
        if (quoteInKey != std::string::npos) {
            key = key.substr(0, quoteInKey);
        }
        entries.emplace_back(key, text);
        if (close == std::string::npos) {
            break;
        }
        // Scanning goes on behind the closing quote, so white space or line breaks between two
        // entries make no difference and several entries may share a line.
        at = close + 1;
    }
    return entries;
}

// Walks the folder tree depth first and appends to outFiles, so one list can gather several roots.
// A folder that can't be opened adds nothing and raises no error. The order is whatever readdir()
// delivers, so callers must not rely on it.
void collectSources(const std::string &inFolder, std::vector<std::string> *outFiles) {
    DIR *dir = opendir(inFolder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (struct dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        // Following these two names would send the recursion back into the same folder or up to
        // its parent, without end.
        if (name == "." || name == "..") {
            continue;
        }
        std::string full = inFolder + "/" + name;
        struct stat info;
        // An entry that can't be examined, such as a link whose target is gone, is passed over and
        // the scan continues.
        if (stat(full.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            collectSources(full, outFiles);
        } else if (name.size() > 2 && (name.substr(name.size() - 4) == ".cpp" ||
                                       name.substr(name.size() - 2) == ".h")) {
            outFiles->push_back(full);
        }
    }
    // Reached only after the recursion into subfolders, so one directory handle stays open for
    // each level of depth.
    closedir(dir);
}

// Keys the program's sources ask for: translate("key") and the loaders'
// signature-failure keys.
std::set<std::string> keysUsedInSources() {
    std::vector<std::string> files;
    // The tests' own folder is not among these, so samples such as translate("x") further down
    // don't count as keys in use.
    for (const char *folder : {"gameSource", "ostrakit", "tools", "server"}) {
        collectSources(sourceDir + "/" + folder, &files);
    }
    // Only a key written as a literal directly after the bracket is found; one passed in a
    // variable is not. The word boundary keeps longer names that merely end in translate from
    // matching. The backslash before the last quote is needed by the raw string, which would
    // otherwise end at the bracket and quote there.
    const std::regex use(R"((?:\btranslate|reportSignatureFailure)\s*\(\s*"([^"\\]+)\")");
    std::set<std::string> keys;
    for (const std::string &file : files) {
        // The text needs a name of its own: the regex iterator keeps positions inside it, so it
        // must live until the loop below is done. Group 1 is the key without its quotes.
        std::string content = readFile(file);
        for (auto it = std::sregex_iterator(content.begin(), content.end(), use);
             it != std::sregex_iterator(); ++it) {
            keys.insert((*it)[1].str());
        }
    }
    return keys;
}

std::string kindsOf(const std::string &inText) {
    // The result has one letter for each placeholder in order, so "%s x" gives "s", and a question
    // mark for a percent sign that starts no conversion. The array belongs to the caller, hence
    // the copy and the delete[].
    char *kinds = getTextPlaceholders(inText.c_str());
    std::string out = kinds;
    delete[] kinds;
    return out;
}

// Reads the English file afresh before each test and offers it in three forms: the raw text for
// the translation manager, the entries in file order with duplicates, and a map for lookups by
// key. When a key occurs twice the map keeps the first text, and the first test expects the same
// of the translation manager.
class LanguageFile : public ::testing::Test {
  protected:
    void SetUp() override {
        content = readFile(sourceDir + "/data/languages/English.txt");
        for (const auto &entry : parseLanguageFile(content)) {
            if (texts.count(entry.first) == 0) {
                texts[entry.first] = entry.second;
            }
            entries.push_back(entry);
        }
    }
    std::string content;
    std::vector<std::pair<std::string, std::string>> entries;
    std::map<std::string, std::string> texts;
};

}  // namespace

TEST_F(LanguageFile, EveryEntryIsLoadedByTheTranslationManager) {
    // Stops at once when the file is missing or holds no entry. The loops below would otherwise
    // have nothing to go through and the test would pass without checking a text.
    ASSERT_FALSE(entries.empty());
    // An empty text would end the parse early and lose every later key.
    for (const auto &entry : entries) {
        EXPECT_FALSE(entry.second.empty()) << entry.first;
        // The parser in this file takes keys and texts of any length, so the length limits need
        // checks of their own.
        EXPECT_LE(entry.first.size(), 99u) << entry.first;
        EXPECT_LE(entry.second.size(), 999u) << entry.first;
    }
    // Two separate parsers read the same bytes here and must agree, first on the number of entries
    // and then on each text. The loaded language is shared by the whole program and stays loaded
    // after the test, so a test that needs a language has to set it itself.
    TranslationManager::setLanguageData(content.c_str());
    EXPECT_EQ(TranslationManager::getNumTranslations(), (int)entries.size());
    for (const auto &entry : texts) {
        EXPECT_EQ(TranslationManager::translate(entry.first.c_str()), entry.second) << entry.first;
    }
}

TEST_F(LanguageFile, EveryKeyTheCodeUsesExists) {
    std::set<std::string> used = keysUsedInSources();
    // The scan itself must see the loaders' keys.
    EXPECT_EQ(used.count("badObjectSignature"), 1u);
    // Expectations that don't abort are used in both loops, so a single run names all the missing
    // keys.
    for (const std::string &key : used) {
        EXPECT_EQ(texts.count(key), 1u) << "missing language key " << key;
    }
    // The list covers what the source scan can't see, such as a key that reaches translate()
    // through a variable. A new key of that kind has to be added to it by hand.
    for (const char *key : requiredKeys) {
        EXPECT_EQ(texts.count(key), 1u) << "missing language key " << key;
    }
}

TEST_F(LanguageFile, PlaceholdersMatchWhatTheCallersFill) {
    for (const auto &entry : texts) {
        // A key without an entry in placeholderKinds is held to having no conversions, so a new
        // text with a %d fails until it is listed there. Order counts as well: buyButtonTip needs
        // "sd", and a text naming the number first would give "ds". A listed key that is absent
        // from the file goes unnoticed here, since only existing texts are visited.
        auto expected = placeholderKinds.find(entry.first);
        std::string kinds = expected != placeholderKinds.end() ? expected->second : "";
        std::string found = kindsOf(entry.second);
        // With nothing to fill in, "press %" yields "?" and passes once the mark is removed. A
        // text that does take values keeps its question mark and fails the comparison.
        if (kinds.empty()) {
            // A text nothing is filled into is shown as it stands, so a lone
            // percent sign ("press %") is just a character there.  Where
            // values are filled in, it would stop the filling.
            found.erase(std::remove(found.begin(), found.end(), '?'), found.end());
        }
        EXPECT_EQ(found, kinds) << entry.first << ": \"" << entry.second << "\"";
    }
}

TEST_F(LanguageFile, GermanHasExactlyTheKeysAndPlaceholdersOfEnglish) {
    std::string german = readFile(sourceDir + "/data/languages/German.txt");
    std::vector<std::pair<std::string, std::string>> germanEntries = parseLanguageFile(german);
    std::vector<std::string> englishKeys, germanKeys;
    for (const auto &entry : entries) englishKeys.push_back(entry.first);
    for (const auto &entry : germanEntries) germanKeys.push_back(entry.first);
    // Comparing whole lists also catches a key that is doubled or has moved, not just one that is
    // absent.
    EXPECT_EQ(germanKeys, englishKeys);
    // All of it loads (an empty text would end the parse), and every text
    // fills the same values in the same order as the English one.
    TranslationManager::setLanguageData(german.c_str());
    EXPECT_EQ(TranslationManager::getNumTranslations(), (int)germanEntries.size());
    for (const auto &entry : germanEntries) {
        EXPECT_FALSE(entry.second.empty()) << entry.first;
        auto english = texts.find(entry.first);
        // An unknown key has already failed the list comparison above. Skipping it here avoids
        // reading through the end iterator.
        if (english == texts.end()) continue;
        std::string want = kindsOf(english->second), got = kindsOf(entry.second);
        // The marks for lone percent signs are removed on both sides, leaving the real conversions
        // to compare. English "sd" against German "ds" fails, because callers pass their values in
        // one fixed order.
        want.erase(std::remove(want.begin(), want.end(), '?'), want.end());
        got.erase(std::remove(got.begin(), got.end(), '?'), got.end());
        EXPECT_EQ(got, want) << entry.first << ": \"" << entry.second << "\"";
    }
    // The font draws Latin-1; the file is written in it, never in UTF-8,
    // whose umlauts would show as two wrong glyphs.
    EXPECT_EQ(german.find("\xc3"), std::string::npos);
    // The byte 0xC3 ruled out above begins the UTF-8 form of the umlauts, for example C3 BC for
    // this one. That check alone would also pass for an empty file or one that spells umlauts with
    // two plain letters, so a real Latin-1 umlaut has to be present too.
    EXPECT_NE(german.find("\xfc"), std::string::npos);  // a u with umlaut
}

TEST(SourceScan, NoDataTextIsUsedAsAPrintfFormat) {
    // Texts from language and element files go through formatText; a text
    // handed to a printf-style function as its format could read stray
    // arguments.
    std::vector<std::string> files;
    for (const char *folder : {"gameSource", "ostrakit", "tools", "server"}) {
        collectSources(sourceDir + "/" + folder, &files);
    }
    // The pattern has two branches. In the first the text is the very first argument of a
    // printf-like function or of a name in letters ending in F, such as infoF. In the second it
    // follows a comma in sprintf, snprintf or fprintf, whose format is not the first argument. The
    // part before that comma may hold no semicolon or bracket, which keeps a match from running on
    // into another statement.
    const std::regex misuse(
        R"(\b(printf|autoSprintf|threadPrintF|[a-zA-Z]*F)\s*\(\s*)"
        R"((translate|TranslationManager::translate|getObjectDescription|getToolDescription)"
        R"(|getToolDescriptionPlural|getGalleryObjectDescription)\s*\()"
        R"(|\b(sprintf|snprintf|fprintf)\s*\([^;()]*,\s*)"
        R"((translate|getObjectDescription|getToolDescription|getGalleryObjectDescription)\s*\()");
    int scanned = 0;
    for (const std::string &file : files) {
        std::string content = readFile(file);
        scanned++;
        // Holds positions inside content, so content must still exist when the failure message
        // below quotes the matched call.
        std::smatch found;
        EXPECT_FALSE(std::regex_search(content, found, misuse))
            << file << ": " << (found.empty() ? "" : found.str());
    }
    // A wrong root folder would yield no files and therefore no misuse. Asking for more than ten
    // files keeps such an empty scan from passing.
    EXPECT_GT(scanned, 10);
    // The pattern itself catches the forms it is meant to.
    EXPECT_TRUE(std::regex_search(std::string("autoSprintf( translate(\"x\"), 3)"), misuse));
    // Takes the second branch: "buf, 9" is skipped as the earlier arguments and the text after the
    // next comma is caught.
    EXPECT_TRUE(std::regex_search(std::string("snprintf(buf, 9, translate(\"x\"))"), misuse));
    EXPECT_TRUE(
        std::regex_search(std::string("AppLog::infoF(getObjectDescription(1, 0))"), misuse));
    // The counterexample: formatText() may take a text as its format, and its name does not end in
    // a capital F, so neither branch applies.
    EXPECT_FALSE(std::regex_search(std::string("formatText(translate(\"x\"), {3})"), misuse));
}

TEST(LanguageFileParser, FollowsTheFileGrammar) {
    // The three entries differ in layout: a blank before the quote, no blank at all, and two
    // blanks. The second text also spans a line break, which belongs to the text and must not end
    // the entry.
    auto entries = parseLanguageFile("a \"one\"\nb\"two\nlines\"  c  \"%s x\"");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].first, "b");
    EXPECT_EQ(entries[1].second, "two\nlines");
    EXPECT_EQ(kindsOf(entries[2].second), "s");
}
