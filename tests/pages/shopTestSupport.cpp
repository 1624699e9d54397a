/*
 * Prepares the shell fixture with shipped pictures, tools and paintings, and runs a scripted HTTP
 * server that shop pages can talk to. Each request is split into form fields, recorded, then
 * answered by the function registered for its action. Recorded requests and registered answers
 * share one lock, since the responder and the test both reach them. Login state lives in globals
 * that the fake login fills and the fake logout clears.
 */
#include "shopTestSupport.h"

#include <unistd.h>

#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/tools.h"
#include "ostrakit/util/stringUtils.h"
#include "pages/LiveHousePage.h"
#include "protocol/loginState.h"
#include "protocol/ticketHash.h"
#include "widgets/elementSprites.h"

void ShopTest::SetUp() {
    ShellTest::SetUp();
    LiveHousePage::resetSharedState();
    // The shipped pictures of buttons and frames, so sizes are the real ones.
    for (const char *name : {"buy.tga", "up.tga", "down.tga", "gridView.tga", "more.tga",
                             "frame.tga", "bidMarker.tga"}) {
        std::string from = std::string(SHOP_DATA_DIR "/graphics/") + name;
        std::string to = mDir->path() + "/graphics/" + name;
        ASSERT_EQ(symlink(from.c_str(), to.c_str()), 0) << to;
    }
    // The folder must be set before the tool and gallery loaders run, and TearDown puts back both
    // this global and the signature check for later tests.
    setGameElementsFolder(SHOP_DATA_DIR "/gameElements");
    setElementSignaturesChecked(false);
    attachElementSprites();
    initTools();
    initGalleryObjects();
    ASSERT_TRUE(getToolInRange(300)) << "shipped tools did not load";
    ASSERT_TRUE(isGalleryObjectIDKnown(1)) << "shipped paintings did not load";
    // The shipped texts of the keys whose filling the tests check.
    fakePlatform::translations = {
        {"buyTip", "Buy: %s"},
        {"sellAllTip", "Sell everything for $%d"},
        {"backpackMultipleSellUndoTip", "Undo: sold %d %s"},
        {"backpackSellUndoTip", "Undo: sold %s"},
        {"backpackUndoTip", "Undo: bought %s"},
        {"buyButtonTip", "Buy %s for $%d"},
        {"shortBuyButtonTip", "Buy %s"},
        {"auctionBuySucceed", "Bought %s for $%d"},
    };
}

void ShopTest::TearDown() {
    LiveHousePage::resetSharedState();
    freeGalleryObjects();
    freeTools();
    detachElementSprites();
    setElementSignaturesChecked(true);
    setGameElementsFolder("gameElements");
    ShellTest::TearDown();
}

std::string take(char *inText) {
    // The text is copied before the array is freed; null yields "(null)", and delete[] on null
    // does nothing.
    std::string s = inText == nullptr ? "(null)" : inText;
    delete[] inText;
    return s;
}

namespace {

std::map<std::string, std::string> formFields(const std::string &inText) {
    std::map<std::string, std::string> fields;
    size_t at = 0;
    // For "a=1&b" the first pass stores a as 1 and moves to 4, the second skips "b" for lack of an
    // equals sign and moves to 6, past the size of 5, which ends the loop. A repeated key keeps
    // its last value, and values stay encoded as sent.
    while (at <= inText.size()) {
        size_t end = inText.find('&', at);
        if (end == std::string::npos) end = inText.size();
        std::string pair = inText.substr(at, end - at);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) fields[pair.substr(0, eq)] = pair.substr(eq + 1);
        at = end + 1;
    }
    return fields;
}

}  // namespace

FakeShopServer::FakeShopServer() {
    mServer.setResponder([this](int, const std::string &inRequest) {
        std::string line = inRequest.substr(0, inRequest.find("\r\n"));
        size_t bodyAt = inRequest.find("\r\n\r\n");
        std::string body = bodyAt == std::string::npos ? "" : inRequest.substr(bodyAt + 4);
        std::string form;
        size_t query = line.find('?');
        if (query != std::string::npos) {
            size_t end = line.find(' ', query);
            // In "GET /server.php?action=a HTTP/1.0" the question mark is at 15 and the next space
            // at 24, so 8 characters are taken.
            form = line.substr(query + 1, end - query - 1);
        } else {
            form = body;
        }
        std::map<std::string, std::string> fields = formFields(form);
        std::lock_guard<std::mutex> hold(mLock);
        mRequests.push_back(fields);
        auto found = mAnswers.find(fields["action"]);
        // The answer function runs with mLock held, so it must not call this server's own methods
        // that take the lock. An action with no entry gets "DENIED".
        std::string answer = found != mAnswers.end() ? found->second(fields) : "DENIED";
        return "HTTP/1.0 200 OK\r\n\r\n" + answer;
    });
}

void FakeShopServer::answer(const std::string &inAction, const std::string &inBody) {
    answerWith(inAction, [inBody](std::map<std::string, std::string>) { return inBody; });
}

void FakeShopServer::answerWith(
    const std::string &inAction,
    std::function<std::string(std::map<std::string, std::string>)> inAnswer) {
    std::lock_guard<std::mutex> hold(mLock);
    mAnswers[inAction] = inAnswer;
}

std::vector<std::map<std::string, std::string>> FakeShopServer::requests() {
    std::lock_guard<std::mutex> hold(mLock);
    return mRequests;
}

std::vector<std::string> FakeShopServer::actions() {
    std::vector<std::string> result;
    // requests() returns a copy, so a lookup that adds a missing "action" leaves the record
    // unchanged.
    for (auto &fields : requests()) result.push_back(fields["action"]);
    return result;
}

void fakeLogin(const std::string &inServerURL) {
    delete[] serverURL;
    serverURL = stringDuplicate(inServerURL.c_str());
    delete[] downloadCode;
    downloadCode = stringDuplicate("ABCD-EFGH");
    userID = 7;
    serverSequenceNumber = 100;
    setSharedServerSecret("shop-test-secret");
}

void fakeLogout() {
    delete[] serverURL;
    // Nulling the freed pointers keeps a later login or logout from freeing them twice.
    serverURL = nullptr;
    delete[] downloadCode;
    downloadCode = nullptr;
    userID = -1;
    serverSequenceNumber = -1;
    setSharedServerSecret(nullptr);
}

void usleepShort() { usleep(500); }
