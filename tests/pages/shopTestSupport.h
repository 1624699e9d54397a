// Pieces shared by the shop tests: the shipped tools and paintings loaded
// into the shell test fixture, a root that keeps tips and a click helper.
#ifndef BRICKLORE_SHOP_TEST_SUPPORT_H
#define BRICKLORE_SHOP_TEST_SUPPORT_H

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "loopbackServer.h"

#include "shell/PageComponent.h"
#include "shellTestSupport.h"

// The shell fixture with the shipped tools and paintings loaded (their
// pictures too) and the shop texts translated as the shipped language does
// for the keys the tests read back.
class ShopTest : public ShellTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// A page stand-in that keeps the last tool tip.
class TipRoot : public PageComponent {
  public:
    TipRoot() : PageComponent(0, 0) {}
    void setToolTip(const char *inTip) override { tip = inTip == nullptr ? "(none)" : inTip; }
    std::string tip;
};

// Press and release at a point of inRoot's frame.
template <class T>
void clickAt(T *inRoot, double inX, double inY) {
    inRoot->base_pointerDown((float)inX, (float)inY);
    inRoot->base_pointerUp((float)inX, (float)inY);
}

// A game server on loopback that answers by action (read from the query or
// the POST body) and keeps every request's action and form fields.
class FakeShopServer {
  public:
    FakeShopServer();
    // A fixed answer, or one computed per request from its fields.
    void answer(const std::string &inAction, const std::string &inBody);
    void answerWith(const std::string &inAction,
                    std::function<std::string(std::map<std::string, std::string>)> inAnswer);
    std::string url() {
        return "http://127.0.0.1:" + std::to_string(mServer.port()) + "/server.php";
    }
    // Form fields of each request so far, in arrival order ("action" too).
    std::vector<std::map<std::string, std::string>> requests();
    std::vector<std::string> actions();

  private:
    LoopbackServer mServer;
    std::mutex mLock;
    std::map<std::string, std::function<std::string(std::map<std::string, std::string>)>> mAnswers;
    std::vector<std::map<std::string, std::string>> mRequests;
};

// Logs in as user 7 at inServerURL with a test secret and code.
void fakeLogin(const std::string &inServerURL);
void fakeLogout();

// Half a millisecond, so a loopback answer can arrive between frames.
void usleepShort();

// Steps inPage until inDone holds (or about ten seconds pass); true when
// it held.
template <class T>
bool stepUntil(T *inPage, std::function<bool()> inDone) {
    for (int i = 0; i < 20000 && !inDone(); i++) {
        inPage->base_step();
        usleepShort();
    }
    return inDone();
}

// Takes a new string and frees it.
std::string take(char *inText);

#endif
