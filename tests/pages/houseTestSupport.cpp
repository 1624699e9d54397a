/*
 * Scripts a game server for the house page tests and sets up the state those pages need. For each
 * request the responder parses and records it, waits while its action is held, then picks a
 * scripted body; the test steers this through the same containers, so both sides lock mLock. The
 * fixtures stack: the page fixture adds the server and a logged-in player to the shell fixture,
 * and the elements fixture adds game data, fonts and object tables. Free helpers take requests
 * apart and build the answers and house maps that tests feed to the server.
 */
#include "houseTestSupport.h"

#include <dirent.h>

#include "elements/galleryObjects.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "ostrakit/game/Font.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/LiveHousePage.h"
#include "protocol/loginState.h"
#include "protocol/ticketHash.h"
#include "shell/shellState.h"
#include "widgets/elementSprites.h"

namespace {

const char *testSecret = "house-test-secret";

std::string actionOf(const std::string &inFields) { return fieldOf(inFields, "action"); }

}  // namespace

std::string fieldOf(const std::string &inFields, const std::string &inName) {
    size_t at = 0;
    while (at <= inFields.size()) {
        size_t end = inFields.find('&', at);
        if (end == std::string::npos) end = inFields.size();
        std::string part = inFields.substr(at, end - at);
        // Comparing from the start of the part and with the "=" included keeps "user" from
        // matching "user_id=7". The first of several equal names wins.
        if (part.compare(0, inName.size() + 1, inName + "=") == 0) {
            return part.substr(inName.size() + 1);
        }
        at = end + 1;
    }
    return "";
}

std::string decodedFieldOf(const std::string &inFields, const std::string &inName) {
    std::string raw = fieldOf(inFields, inName), text;
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] == '+') {
            // A "%" needs two characters after it, otherwise it is copied as it stands. For "%41"
            // at index 0 the digits give 'A', and i moves to 2 so that the loop goes on behind
            // them.
            text += ' ';
        } else if (raw[i] == '%' && i + 2 < raw.size()) {
            text += (char)strtol(raw.substr(i + 1, 2).c_str(), nullptr, 16);
            i += 2;
        } else {
            text += raw[i];
        }
    }
    return text;
}

std::vector<std::string> fieldNames(const std::string &inFields) {
    std::vector<std::string> names;
    size_t at = 0;
    // Empty input gives no names, while a part without "=" is kept whole: "a=1&b" gives "a" and
    // "b".
    while (at < inFields.size()) {
        size_t end = inFields.find('&', at);
        if (end == std::string::npos) end = inFields.size();
        std::string part = inFields.substr(at, end - at);
        names.push_back(part.substr(0, part.find('=')));
        at = end + 1;
    }
    return names;
}

HouseFakeServer::HouseFakeServer() : mServer(new LoopbackServer()) {
    mServer->setResponder([this](int, const std::string &inRequest) {
        RecordedRequest record;
        std::string line = inRequest.substr(0, inRequest.find("\r\n"));
        record.method = line.substr(0, line.find(' '));
        if (record.method == "POST") {
            size_t bodyAt = inRequest.find("\r\n\r\n");
            record.fields = bodyAt == std::string::npos ? "" : inRequest.substr(bodyAt + 4);
        } else {
            // In "GET /server.php?action=x HTTP/1.0" the query lies between the first "?" and the
            // last blank of the request line.
            size_t q = line.find('?');
            size_t sp = line.rfind(' ');
            record.fields = q == std::string::npos ? "" : line.substr(q + 1, sp - q - 1);
        }
        record.action = actionOf(record.fields);
        std::string body = "DENIED";
        {
            // Recorded before the wait below, so a test can already count a request whose answer
            // is held.
            std::lock_guard<std::mutex> hold(mLock);
            mRequests.push_back(record);
        }
        // The lock is taken anew for each look, which lets hold() release the action between two
        // looks.
        while (!mStopping) {
            bool held;
            {
                std::lock_guard<std::mutex> hold(mLock);
                held = mHeld[record.action];
            }
            if (!held) break;
            usleep(1000);
        }
        {
            std::lock_guard<std::mutex> hold(mLock);
            auto found = mAnswers.find(record.action);
            if (found != mAnswers.end() && !found->second.empty()) {
                body = found->second.front();
                // The last body is never removed: the script A, B answers A, B, B and so on.
                if (found->second.size() > 1) found->second.pop_front();
            }
        }
        return "HTTP/1.0 200 OK\r\n\r\n" + body;
    });
}

HouseFakeServer::~HouseFakeServer() {
    // Must come before the reset: a responder waiting on a held action leaves its loop only by
    // this flag or by hold().
    mStopping = true;
    mServer.reset();
}

void HouseFakeServer::answer(const std::string &inAction,
                             const std::vector<std::string> &inBodies) {
    std::lock_guard<std::mutex> hold(mLock);
    // Replaces whatever was left of an earlier script for this action; an empty list brings back
    // "DENIED".
    mAnswers[inAction] = std::deque<std::string>(inBodies.begin(), inBodies.end());
}

void HouseFakeServer::hold(const std::string &inAction, bool inHold) {
    std::lock_guard<std::mutex> hold(mLock);
    mHeld[inAction] = inHold;
}

std::vector<RecordedRequest> HouseFakeServer::requests() {
    std::lock_guard<std::mutex> hold(mLock);
    return mRequests;
}

std::vector<std::string> HouseFakeServer::actions() {
    std::vector<std::string> result;
    // requests() locks and returns a copy, so mLock must not be held here: std::mutex cannot be
    // locked twice by one thread.
    for (const RecordedRequest &r : requests()) result.push_back(r.action);
    return result;
}

int HouseFakeServer::count(const std::string &inAction) {
    int n = 0;
    for (const RecordedRequest &r : requests()) n += r.action == inAction;
    return n;
}

void HousePageTest::SetUp() {
    ShellTest::SetUp();
    LiveHousePage::resetSharedState();
    mServer.reset(new HouseFakeServer());
    setSharedServerSecret(testSecret);
    // The string is owned through new[], so the old one is freed before it is replaced. TearDown
    // leaves null, which delete[] accepts at the next SetUp.
    delete[] serverURL;
    serverURL = stringDuplicate((mServer->base() + "/server.php").c_str());
    userID = 7;
    serverSequenceNumber = 100;
    delete[] downloadCode;
    downloadCode = stringDuplicate("ABCD-EFGH");
}

void HousePageTest::TearDown() {
    LiveHousePage::resetSharedState();
    mServer.reset();
    delete[] serverURL;
    serverURL = nullptr;
    delete[] downloadCode;
    downloadCode = nullptr;
    userID = -1;
    serverSequenceNumber = -1;
    setSharedServerSecret(nullptr);
    ShellTest::TearDown();
}

void linkGameData() {
    // The link names are relative, so the working folder must already be the test's own. A failed
    // link fails the test but the others are still tried.
    for (const char *folder : {"gameElements", "languages"}) {
        std::string from = std::string(BRICKLORE_RUN_DIR) + "/" + folder;
        if (symlink(from.c_str(), folder) != 0) {
            ADD_FAILURE() << "cannot link " << from;
        }
    }
    // The elements are signed with the installation's key.
    std::string key = std::string(BRICKLORE_RUN_DIR) + "/settings/signatureKey.ini";
    if (symlink(key.c_str(), "settings/signatureKey.ini") != 0) {
        ADD_FAILURE() << "cannot link " << key;
    }
    // The game's pictures beside the test fonts, which stay.
    std::string pictures = std::string(BRICKLORE_RUN_DIR) + "/graphics";
    DIR *folder = opendir(pictures.c_str());
    if (folder == nullptr) {
        ADD_FAILURE() << "no " << pictures;
        return;
    }
    while (struct dirent *entry = readdir(folder)) {
        std::string name = entry->d_name;
        // Skips "." and ".." with the other dot names. Linking a font over an existing file would
        // fail, as symlink() does not overwrite.
        if (name[0] == '.' || name.compare(0, 5, "font_") == 0) continue;
        std::string to = "graphics/" + name;
        if (symlink((pictures + "/" + name).c_str(), to.c_str()) != 0) {
            ADD_FAILURE() << "cannot link " << name;
        }
    }
    closedir(folder);
}

void HouseElementsTest::SetUp() {
    HousePageTest::SetUp();
    // Comes before the fonts and the init calls, which load from the linked folder.
    linkGameData();
    numbersFontFixed = new Font("font_8_16.tga", 1, 4, true, 1.0, 5);
    tinyFont = new Font("font_4_8.tga", 1, 2, false, 1.0, 0);
    attachElementSprites();
    initHouseObjects();
    initTools();
    initGalleryObjects();
    initHouseTransitions();
}

void HouseElementsTest::TearDown() {
    freeHouseObjects();
    freeHouseTransitions();
    freeTools();
    freeGalleryObjects();
    detachElementSprites();
    delete numbersFontFixed;
    delete tinyFont;
    numbersFontFixed = tinyFont = nullptr;
    HousePageTest::TearDown();
}

std::string checkoutAnswer(const std::string &inMap, const std::string &inVault,
                           const std::string &inBackpack, const std::string &inGallery,
                           const std::string &inPrices, int inMoney, int inMustSelfTest, int inSeed,
                           const std::string &inWife, const std::string &inSon,
                           const std::string &inDaughter, int inPayments, int inYouPaid,
                           int inWifePaid, int inTapes) {
    // Blanks separate the tokens, so no argument may be empty or contain one; "#" stands in for an
    // empty list.
    return inMap + " " + inVault + " " + inBackpack + " " + inGallery + " " + inPrices + " " +
           std::to_string(inMoney) + " " + std::to_string(inMustSelfTest) + " " +
           std::to_string(inSeed) + " " + inWife + " " + inSon + " " + inDaughter + " " +
           std::to_string(inPayments) + " " + std::to_string(inYouPaid) + " " +
           std::to_string(inWifePaid) + " " + std::to_string(inTapes) + " OK";
}

// The string must come from new[], and the caller's pointer is dead afterwards.
std::string taken(char *inString) {
    std::string result = inString != nullptr ? inString : "(null)";
    delete[] inString;
    return result;
}

std::string newHouse(std::vector<std::pair<int, std::string>> inExtra) {
    const int d = 13;
    // Cells are numbered x + y * d. With d = 13 the start is 13 * 6 = 78, the left end of row 6,
    // and the vault is 11 + 78 = 89, just inside the right wall of that row.
    const int start = d * (d / 2);
    const int vault = (d - 2) + (d / 2) * d;
    std::vector<std::string> cells(d * d, "0");
    for (int y = 0; y < d; y++) {
        for (int x = 0; x < d; x++) {
            if (x == 0 || y == 0 || x == d - 1 || y == d - 1) cells[x + y * d] = "1";
        }
    }
    // Opens the outer wall that the loop has just put at cell 78.
    cells[start] = "0";
    cells[vault] = "999";
    cells[vault + d] = "20";
    cells[vault - d] = "21";
    cells[vault + d - 1] = "22";
    // Applied last, so an extra cell can replace a wall or the vault. Indexes are not checked and
    // must lie in 0 to 168.
    for (auto &c : inExtra) cells[c.first] = c.second;
    std::string text;
    for (int i = 0; i < d * d; i++) text += (i ? "#" : "") + cells[i];
    return text;
}
